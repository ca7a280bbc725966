"""Score tables as teachers' spreadsheets export them, with variants injected.

build_set(seed) makes one set of one to four tables: the same pupils recur
across the tables as in a real school, with titles, headers, blank lines and
the code styles real schools use. Zero or more variants are injected, each of
one or more kinds from KINDS: mistakes that change what the report shows, and
habits of real exports that change nothing a person sees.

Every table keeps, beside the bytes written, what the generator meant to
write: each row's cells as a spreadsheet shows them (Cell.text) and whether
the row is a pupil. The reading model works from that truth only; it never
parses the bytes.
"""

import random
from dataclasses import dataclass, field

import workbooks

# ---------------------------------------------------------------- data ---

FAMILY = [("佐藤", "サトウ"), ("鈴木", "スズキ"), ("高橋", "タカハシ"), ("田中", "タナカ"),
          ("伊藤", "イトウ"), ("渡辺", "ワタナベ"), ("山本", "ヤマモト"), ("中村", "ナカムラ"),
          ("小林", "コバヤシ"), ("加藤", "カトウ"), ("吉田", "ヨシダ"), ("山田", "ヤマダ"),
          ("佐々木", "ササキ"), ("山口", "ヤマグチ"), ("松本", "マツモト"), ("井上", "イノウエ"),
          ("木村", "キムラ"), ("林", "ハヤシ"), ("斎藤", "サイトウ"), ("清水", "シミズ"),
          ("山崎", "ヤマザキ"), ("森", "モリ"), ("池田", "イケダ"), ("橋本", "ハシモト"),
          ("阿部", "アベ"), ("石川", "イシカワ"), ("中島", "ナカジマ"), ("小川", "オガワ"),
          ("前田", "マエダ"), ("岡田", "オカダ"), ("長谷川", "ハセガワ"), ("藤田", "フジタ"),
          ("後藤", "ゴトウ"), ("近藤", "コンドウ"), ("村上", "ムラカミ"), ("遠藤", "エンドウ"),
          ("青木", "アオキ"), ("坂本", "サカモト"), ("野村", "ノムラ"), ("髙橋", "タカハシ"),
          ("山﨑", "ヤマザキ")]
GIVEN = [("陽菜", "ヒナ"), ("結衣", "ユイ"), ("葵", "アオイ"), ("凛", "リン"), ("芽依", "メイ"),
         ("陽翔", "ハルト"), ("蓮", "レン"), ("悠真", "ユウマ"), ("湊", "ミナト"), ("大翔", "ヒロト"),
         ("颯", "ハヤテ"), ("結愛", "ユア"), ("さくら", "サクラ"), ("美咲", "ミサキ"),
         ("太郎", "タロウ"), ("一郎", "イチロウ"), ("健太", "ケンタ"), ("翔太", "ショウタ"),
         ("拓海", "タクミ"), ("花子", "ハナコ"), ("愛", "アイ"), ("優奈", "ユウナ"),
         ("大輝", "ダイキ"), ("颯太", "ソウタ"), ("樹", "イツキ"), ("陸", "リク"),
         ("心春", "コハル"), ("ひなた", "ヒナタ"), ("莉子", "リコ"), ("海斗", "カイト")]
# An international class: ASCII names only. Some begin like header words
# (No, ID), as real names do.
ROMAJI_FAMILY = ["Sato", "Suzuki", "Takahashi", "Tanaka", "Ito", "Watanabe", "Nakamura",
                 "Kobayashi", "Nomura", "Noda", "Ida", "Smith", "Garcia", "Kim", "Nguyen",
                 "Mueller", "Silva", "Chen"]
ROMAJI_GIVEN = ["Hina", "Yui", "Ren", "Haruto", "Minato", "Sakura", "Emma", "Liam", "Daniel",
                "Mei", "Lucas", "Sofia", "Noah", "Aiko"]
TEACHERS = ["佐藤", "鈴木", "田中", "渡辺", "伊藤", "中村"]
# Names over 24 bytes, and pairs that are equal in their first 24 bytes.
LONG_NAMES = ["マクシミリアン・シュナイダー", "アレクサンドラ・ペトロヴァ", "クリスティーナ・ロドリゲス",
              "長谷川健太郎（はせがわけんたろう）", "佐藤 Maria Fernanda Lopez",
              "ガブリエル・オリヴェイラ・サントス"]
COLLIDING_NAMES = [("マクシミリアン・シュナイダー", "マクシミリアン・シュナイデル"),
                   ("マリア・フェルナンダ・ロペス", "マリア・フェルナンダ・ロハス"),
                   ("ガブリエル・オリヴェイラ・サントス", "ガブリエル・オリヴェイラ・ソウザ")]
LONG_CODES = ["2008年05月26日", "佐々木健太郎先生", "3年A組出席番号12", "H20.05.26生まれ"]
SUBJECTS = ["kokugo", "sugaku", "eigo", "rika", "shakai", "ongaku"]
TITLES = ["期末考査 国語 成績一覧", "成績一覧表", "前期中間考査　結果", "小テスト 得点表"]
NUMBERED_TITLES = ["令和6年度 2学期 期末考査", "2024年度 実力テスト", "第3回 定期考査 数学",
                   "3年1組 英語 小テスト"]
HEADERS = [("受験番号", "氏名", None, "得点"), ("番号", "氏名", None, "点数"),
           ("受験番号", "名前", None, "得点"), ("No", "氏名", None, "得点"),
           ("出席番号", "生徒名", None, "成績")]
CODE_HEADERS = {"class": ["組", "クラス", "学級"], "birthday": ["生年月日", "誕生日"],
                "teacher": ["担任", "担任名"], "same": ["記号", "個別記号"], "empty": ["個別記号"]}
ROMAJI_HEADER = ("No", "Name", "Class", "Score")
REMARKS = ["", "", "遅刻", "部活動の大会で欠席が多い。保護者と面談済み（１０月）", "追試験", "再試対象"]

FULLWIDTH_DIGITS = str.maketrans("0123456789.-", "０１２３４５６７８９．－")
HALFWIDTH_KANA = dict(zip(
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォッャュョー・",
    "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｯｬｭｮｰ･"))
VOICED = "ガギグゲゴザジズゼゾダヂヅデドバビブベボ"
SEMI_VOICED = "パピプペポ"


def halfwidth(katakana):
    """Katakana as half-width katakana, voiced marks as separate characters."""
    out = []
    for ch in katakana:
        if ch in VOICED:
            out.append(HALFWIDTH_KANA[chr(ord(ch) - 1)] + "ﾞ")
        elif ch in SEMI_VOICED:
            out.append(HALFWIDTH_KANA[chr(ord(ch) - 2)] + "ﾟ")
        else:
            out.append(HALFWIDTH_KANA.get(ch, ch))
    return "".join(out)


def fullwidth_ascii(text):
    return "".join(chr(ord(c) + 0xFEE0) if "!" <= c <= "~" else c for c in text)


def number_text(value):
    """A score as a spreadsheet writes it: 82, 82.5, 82.25."""
    if value == int(value):
        return str(int(value))
    return ("%.2f" % value).rstrip("0")


# --------------------------------------------------------------- model ---

@dataclass
class Cell:
    text: str            # what the spreadsheet shows in the cell
    pre: str = ""        # blanks written before it, which nobody sees
    post: str = ""       # blanks written after it
    quoted: bool = False


@dataclass(eq=False)
class Row:
    cells: list
    role: str            # pupil, header, title, blank, footer, heading, note
    pupil: object = None
    nopad: bool = False  # written with only its own cells (missing trailing cells)
    line: int = 0        # file line where the row begins, once written
    span: int = 1        # file lines it takes

    def texts(self):
        return [c.text for c in self.cells]


@dataclass(eq=False)
class Pupil:
    name: str
    kana: str
    code: str
    group: int
    number: int = 0      # place in the roster, from 1
    gender: str = "男"

    @property
    def student_id(self):
        """A school-wide number: the year of entry, then the place."""
        return "2024%04d" % (self.number + 100)


@dataclass(eq=False)
class Table:
    name: str
    columns: list                  # roles in file order: exam name code score index remark
    rows: list = field(default_factory=list)
    encoding: str = "cp932"        # cp932 (as Windows writes it), cp932-script, utf-8, utf-8-sig,
                                   # utf-16-le, utf-16-be, each of these two with -bom
    format: str = "csv"            # csv, or the workbook a spreadsheet saves: xlsx, ods, xls
    line_end: str = "\r\n"
    separator: str = ","
    pad_to: int = 0                # cells per row as a spreadsheet pads them (0: no padding)
    ctrl_z: str = ""               # "", "after_end", "no_end"
    blank_after_separator: bool = False
    data: bytes = b""

    def cell(self, row, role):
        """The row's cell of a column; a cell the row lacks (missing
        trailing cells) stays missing: what is set on it is not written."""
        if role not in self.columns:
            return Cell("")  # a column the table does not have
        index = self.columns.index(role)
        return row.cells[index] if index < len(row.cells) else Cell("")

    def intended(self):
        """The columns a person means, by role (see ROLE_OF)."""
        roles = {}
        for i, column in enumerate(self.columns):
            role = ROLE_OF.get(column, column)
            if role in ("exam", "name", "code", "score"):
                roles.setdefault(role, i)
        return roles

    def pupil_rows(self):
        return [r for r in self.rows if r.role == "pupil"]


@dataclass(eq=False)
class Variant:
    kinds: tuple
    table: object = None    # the Table it is in (None: the run as a whole)
    rows: list = field(default_factory=list)  # rows it changed
    whole_table: bool = False
    run: bool = False
    places: set = field(default_factory=set)   # (letter index, line) or (letter, "*") or ("-", "*")


@dataclass
class TableSet:
    seed: int
    letters: list          # a Table per letter answered, A first (two letters may share one)
    answers: list          # what is typed for each letter
    files: dict            # file name -> bytes, every file in the folder
    variants: list


# --------------------------------------------------------------- kinds ---

@dataclass
class Kind:
    sort: str        # "differs": changes the report; "same": changes nothing a person sees
    fixable: bool    # the check's --fix removes it without a judgement
    weight: float
    describe: str


KINDS = {
    # mistakes that change the report
    "exam_fullwidth": Kind("differs", True, 3, "exam number in full-width digits"),
    "exam_empty": Kind("differs", False, 2, "empty exam number"),
    "exam_zero": Kind("differs", False, 1, "exam number 0"),
    "absent_word": Kind("differs", False, 3, "absence word or dash as the score"),
    "score_empty": Kind("differs", False, 2, "empty score"),
    "missing_cells": Kind("differs", False, 2, "row with missing trailing cells"),
    "name_linebreak": Kind("differs", False, 2, "line break inside a quoted name"),
    "name_leading_blank": Kind("differs", True, 3, "leading blank on a name in one table"),
    "blank_after_comma": Kind("differs", True, 2, "a blank after every comma in one table"),
    "trailing_ideographic": Kind("differs", True, 3, "trailing U+3000 on a name or code"),
    "minus_ime": Kind("differs", True, 3, "score -1 typed with ー － −"),
    "columns_reordered": Kind("differs", True, 2, "columns in another order under a header"),
    "pandas_index": Kind("differs", True, 1, "an index column first (script export)"),
    "utf8": Kind("differs", True, 3, "UTF-8 table with Japanese names"),
    "utf8_not_cp932": Kind("differs", False, 1, "UTF-8 name with a character outside CP932"),
    "quote_text_cells": Kind("differs", True, 2, "quotes around every text cell"),
    "quoted_comma": Kind("differs", False, 2, "a comma inside a quoted name"),
    "long_name": Kind("differs", False, 2, "name over 24 bytes"),
    "long_code": Kind("differs", False, 2, "code over 10 bytes"),
    "cut_collision": Kind("differs", False, 2, "two names equal after the cut"),
    "fullwidth_code": Kind("differs", False, 2, "code in full-width letters in one table"),
    "duplicate_pupil": Kind("differs", False, 3, "the same pupil twice in one table"),
    "five_records": Kind("differs", False, 1, "five records of one pupil"),
    "over_capacity": Kind("differs", False, 0.15, "over 5000 records"),
    "tab_separated": Kind("differs", True, 1, "tab-separated table"),
    "title_number": Kind("differs", False, 2, "title line with a number"),
    "class_heading": Kind("differs", False, 2, "class heading such as 1組,,,"),
    "header_digit_exam": Kind("differs", False, 1, "header whose exam-number cell holds a digit"),
    "note_line_number": Kind("differs", False, 1, "note line with a number"),
    "score_over": Kind("differs", False, 1, "scores over 999.99"),
    "exam_over_7": Kind("differs", False, 1, "exam numbers over 7 digits"),
    "exam_prefixed": Kind("differs", False, 1, "exam number with a letter (S20119)"),
    "exponent": Kind("differs", True, 2, "score with an exponent (1.00E+02)"),
    "score_fullwidth": Kind("differs", True, 3, "score in full-width digits"),
    "same_file_twice": Kind("differs", False, 1, "the same file given for two tables"),
    "a_without_dot": Kind("differs", False, 0.5, "table A named without a dot"),
    "report_as_table": Kind("differs", False, 0.3, "the report's name given as a table"),
    "script_cp932": Kind("differs", False, 1, "CP932 of a script: NEC-selected codes for 髙 﨑"),
    "name_deleted": Kind("differs", False, 1, "a row whose name was deleted, its number kept"),
    "roster_attendance": Kind("differs", False, 1.5, "roster 出席番号,学籍番号,氏名,フリガナ,出席有無 (no score)"),
    "roster_student_id": Kind("differs", False, 1.5, "roster 番号,学籍番号,氏名,得点 (letters in the ID)"),
    "name_first": Kind("differs", True, 1.5, "name first: 氏名,学籍番号,性別,得点"),
    "subject_columns": Kind("differs", False, 1.5, "a score column per subject: 名前,国語,数学,英語"),
    "three_cells_subject": Kind("differs", False, 1, "three cells, one line per subject: 学生番号,科目番号,点数"),
    "three_cells_roster": Kind("differs", False, 1, "three cells, no score: name,student_id,gender"),
    "headerless_reordered": Kind("differs", False, 1.5, "no header, columns in another order"),
    "titles_unknown_reordered": Kind("differs", False, 1.5,
                                     "header words a short list lacks, columns in another order"),
    "utf16": Kind("differs", True, 2, "UTF-16 (LE or BE, with or without BOM; tabs or commas)"),
    "workbook": Kind("differs", False, 1.5, "a workbook given as a table (.xlsx, .ods, .xls)"),
    "stats_export": Kind("differs", False, 1, "statistics export: titles, legend, footnotes, \"126,167\", …"),
    "big_table": Kind("differs", False, 0.25, "thousands of lines of a statistics export given by mistake"),
    "namesakes": Kind("differs", False, 2, "two pupils of one name and code, other exam numbers"),
    "long_quoted_name": Kind("differs", False, 1.5, "a quoted name over 24 bytes"),
    "score_word": Kind("differs", False, 1.5, "a word in a score cell that is no absence word"),
    # habits of exports that change nothing a person sees
    "exam_float": Kind("same", True, 2, "exam numbers written 20119.0"),
    "quoted_numbers": Kind("same", True, 2, "quotes around numbers only"),
    "score_unit": Kind("same", True, 2, "score with a unit (80点)"),
    "plus_sign": Kind("same", True, 1, "score with a plus sign"),
    "score_fullwidth_zero": Kind("same", True, 1, "score ０"),
    "utf8_ascii": Kind("same", True, 2, "UTF-8 table whose pupils are ASCII"),
    "header_score_digit": Kind("same", True, 2, "header score cell 得点(100点満点)"),
    "footer_rows": Kind("same", True, 2, "footer rows (受験者数, 平均)"),
    "halfwidth_kana": Kind("same", True, 2, "half-width katakana names in CP932"),
    "ctrl_z_end": Kind("same", True, 2, "Ctrl-Z at the end of the file"),
    "code_cut_ideographic": Kind("same", True, 1, "code cut that drops only a trailing U+3000"),
    "name_leading_blank_single": Kind("same", True, 2, "leading blank on a pupil in one table"),
    "lf_line_ends": Kind("same", True, 1, "LF line ends"),
    "cr_line_ends": Kind("same", True, 1, "CR line ends"),
    "remarks_column": Kind("same", True, 1, "a remarks column after the score"),
    "long_decimals": Kind("differs", False, 1, "computed score with more decimals than the report's two"),
    "second_header_row": Kind("same", True, 1, "a second header row (,,,100 under 得点)"),
    "exam_leading_zeros": Kind("same", True, 1, "exam numbers with a leading zero (01023)"),
    "titles_unknown": Kind("same", True, 2, "header words a short list lacks, tallyweave's order"),
}

# Kinds that rebuild a table's columns or rows: applied first, at most one
# per table.
LAYOUT_KINDS = {"columns_reordered", "pandas_index", "roster_attendance", "roster_student_id",
                "name_first", "subject_columns", "three_cells_subject", "three_cells_roster",
                "headerless_reordered", "titles_unknown_reordered", "titles_unknown", "stats_export",
                "big_table"}
# Columns a person reads in another role than the generator's name for them.
ROLE_OF = {"sid": "code", "gender": "code"}
# Kinds whose effect is on the whole run rather than on lines.
RUN_KINDS = {"same_file_twice", "a_without_dot", "report_as_table", "over_capacity",
             "five_records"}
# Table-wide kinds of which a table takes at most one from each group.
EXCLUSIVE = [{"utf8", "utf8_not_cp932", "utf8_ascii", "halfwidth_kana", "script_cp932", "utf16", "workbook"},
             {"tab_separated", "blank_after_comma", "quote_text_cells", "quoted_numbers", "workbook"},
             {"lf_line_ends", "cr_line_ends", "utf16", "workbook"},
             {"exam_float", "exam_leading_zeros", "exam_over_7"}, LAYOUT_KINDS]


# ------------------------------------------------------------- builder ---

class Builder:
    def __init__(self, seed):
        self.seed = seed
        self.rng = random.Random(seed)
        self.tables = []
        self.variants = []
        self.touched = set()      # ids of rows a line variant changed
        self.table_kinds = {}     # id(table) -> table-wide kinds applied
        self.romaji = False       # an international class: ASCII names
        self.roster = []

    # -- the roster and the tables -------------------------------------

    def make_roster(self, size, romaji):
        rng = self.rng
        style = rng.choice(["class", "class", "birthday", "teacher", "same", "empty"])
        if romaji:
            style = "class"
        if size > 100:
            style = "birthday"  # a whole year group: names repeat, birthdays tell them apart
        self.code_style = style
        self.name_gap = rng.choice(["", "", " ", "　"])
        groups = max(1, size // 30)
        roster, seen = [], set()
        classes = rng.choice([["3A", "3B", "3C", "3D"], ["3-1", "3-2", "3-3"]]
                             + ([] if romaji else [["1組", "2組", "3組"]]))
        for i in range(size):
            group = min(i * groups // size, len(classes) - 1)
            for _ in range(1000):
                if romaji:
                    name = rng.choice(ROMAJI_FAMILY) + " " + rng.choice(ROMAJI_GIVEN)
                    kana = name
                else:
                    (fam, fkana), (giv, gkana) = rng.choice(FAMILY), rng.choice(GIVEN)
                    name, kana = fam + self.name_gap + giv, fkana + " " + gkana
                code = self.code_for(style, classes[group])
                if (name, code) not in seen:
                    break
            if (name, code) in seen:
                continue  # no new pupil to be found: a smaller roster
            seen.add((name, code))
            roster.append(Pupil(name, kana, code, group, len(roster) + 1, rng.choice("男女")))
        return roster

    def code_for(self, style, klass):
        rng = self.rng
        if style == "class":
            return klass
        if style == "birthday":
            y, m, d = rng.choice([2007, 2008]), rng.randint(1, 12), rng.randint(1, 28)
            return rng.choice(["%d/%02d/%02d" % (y, m, d), "%d/%d/%d" % (y, m, d), "%d.%d.%d" % (y, m, d)])
        if style == "teacher":
            return rng.choice(TEACHERS)
        if style == "same":
            return "*"
        return ""

    def score(self):
        rng = self.rng
        r = rng.random()
        base = min(100.0, max(0.0, rng.gauss(68, 17)))
        if r < 0.75:
            return float(round(base))
        if r < 0.93:
            return round(base * 2) / 2
        return round(base, 2)

    def make_table(self, index, roster, subject, big):
        rng = self.rng
        suffix = rng.choice([".csv", ".csv", ".csv", "_2gakki.csv", "-kimatsu.csv"])
        table = Table(subject + suffix, ["exam", "name", "code", "score"])
        excel = rng.random() < 0.6
        if excel:
            table.pad_to = 4
        if rng.random() < 0.4 and not big:
            title = Row([Cell(rng.choice(TITLES))], "title")
            table.rows += [title, Row([], "blank")] if rng.random() < 0.5 else [title]
        if rng.random() < 0.85:
            table.rows.append(self.header_row())
        number = rng.choice([10000, 20000, 30000, 40000, 50000]) + 1000 * index + 101
        blank_between = rng.random() < 0.3
        group = 0
        for pupil in roster:
            present = rng.random() < (0.999 if big else 0.92)
            if pupil.group != group:
                group = pupil.group
                if blank_between and not big:
                    table.rows.append(Row([], "blank"))
            number += 1 if rng.random() < 0.9 else 2
            if not present:
                continue
            score = self.score()
            score_text = number_text(score)
            if rng.random() < 0.04:
                score_text = "-1"
            self.add_pupil(table, pupil, str(number), score_text)
        return table

    def header_row(self):
        rng = self.rng
        if self.romaji:
            return Row([Cell(w) for w in ROMAJI_HEADER], "header")
        exam, name, _, score = rng.choice(HEADERS)
        code = rng.choice(CODE_HEADERS[self.code_style])
        return Row([Cell(exam), Cell(name), Cell(code), Cell(score)], "header")

    def add_pupil(self, table, pupil, exam_text, score_text, at=None):
        values = {"exam": exam_text, "name": pupil.name, "code": pupil.code, "score": score_text}
        row = Row([Cell(values.get(role, "")) for role in table.columns], "pupil", pupil)
        if at is None:
            table.rows.append(row)
        else:
            table.rows.insert(at, row)
        return row

    # -- helpers for variants ------------------------------------------

    def tables_of(self, pupil):
        return [t for t in self.tables if any(r.pupil is pupil for r in t.pupil_rows())]

    def rows_of(self, pupil):
        return [r for t in self.tables for r in t.pupil_rows() if r.pupil is pupil]

    def pick_row(self, table=None, tables_seen=None, needs=()):
        """An untouched pupil row, in the table given (else any), of a pupil
        in at least two tables (tables_seen="multi") or one only ("single"),
        in a table that has the columns `needs` (a variant of a score in a
        roster would change nothing a person reads)."""
        seen_in = {}
        for t in self.tables:
            for row in t.pupil_rows():
                seen_in.setdefault(id(row.pupil), set()).add(id(t))
        candidates = []
        for t in ([table] if table else self.tables):
            if not all(role in t.columns for role in needs):
                continue
            for row in t.pupil_rows():
                if id(row) in self.touched:
                    continue
                if tables_seen and (tables_seen == "multi") != (len(seen_in[id(row.pupil)]) >= 2):
                    continue
                candidates.append((t, row))
        if not candidates:
            return None, None
        t, row = self.rng.choice(candidates)
        self.touched.add(id(row))
        return t, row

    def pick_table(self, kind):
        """A table that can take the table-wide kind, or None."""
        options = [t for t in self.tables
                   if not any(kind in g and self.table_kinds.get(id(t), set()) & g for g in EXCLUSIVE)]
        if not options:
            return None
        table = self.rng.choice(options)
        self.table_kinds.setdefault(id(table), set()).add(kind)
        return table

    def line_variant(self, kinds, table, rows):
        v = Variant(tuple(kinds), table, list(rows))
        self.variants.append(v)
        return v

    def table_variant(self, kinds, table):
        v = Variant(tuple(kinds), table, whole_table=True)
        self.variants.append(v)
        return v


# Each apply function changes the tables and records a Variant, or returns
# None when the set offers no place for the kind.

def apply_exam_fullwidth(b):
    t, row = b.pick_row(needs=("exam", "score"))
    if not row:
        return None
    cell = t.cell(row, "exam")
    cell.text = cell.text.translate(FULLWIDTH_DIGITS)
    kinds = ["exam_fullwidth"]
    if b.rng.random() < 0.4:
        t.cell(row, "score").text = "欠席"
        kinds.append("absent_word")
    return b.line_variant(kinds, t, [row])


def apply_exam_empty(b):
    t, row = b.pick_row(needs=("exam", "score"))
    if not row:
        return None
    t.cell(row, "exam").text = ""
    kinds = ["exam_empty"]
    if b.rng.random() < 0.5:
        t.cell(row, "score").text = "欠席"
        kinds.append("absent_word")
    return b.line_variant(kinds, t, [row])


def apply_exam_zero(b):
    t, row = b.pick_row(needs=("exam",))
    if not row:
        return None
    t.cell(row, "exam").text = "0"
    return b.line_variant(["exam_zero"], t, [row])


def apply_absent_word(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    t.cell(row, "score").text = b.rng.choice(["欠席", "欠", "欠試", "未受験", "病欠", "公欠",
                                              "-", "－", "ー", "−", "‐", "―"])
    return b.line_variant(["absent_word"], t, [row])


def apply_score_empty(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    t.cell(row, "score").text = ""
    return b.line_variant(["score_empty"], t, [row])


def apply_missing_cells(b):
    t, row = b.pick_row()
    if not row or t.columns[:2] != ["exam", "name"]:
        return None
    keep = b.rng.choice([2, 3])
    # A spreadsheet shows the missing cells as empty ones.
    for cell in row.cells[keep:]:
        cell.text = ""
    row.cells = row.cells[:keep] + ([Cell("")] if keep == 2 and b.rng.random() < 0.5 else [])
    row.nopad = True
    kinds = ["missing_cells"]
    if b.rng.random() < 0.5:
        cell = row.cells[0]
        cell.text = cell.text.translate(FULLWIDTH_DIGITS)
        kinds.append("exam_fullwidth")
    return b.line_variant(kinds, t, [row])


def apply_name_linebreak(b):
    t, row = b.pick_row(needs=("name",))
    if not row:
        return None
    cell = t.cell(row, "name")
    cell.text += "\n" + b.rng.choice(["（転入生）", "（" + row.pupil.kana + "）", "※再試"])
    cell.quoted = True
    return b.line_variant(["name_linebreak"], t, [row])


def apply_name_leading_blank(b):
    t, row = b.pick_row(tables_seen="multi", needs=("name",))
    if not row:
        return None
    t.cell(row, "name").pre = " "
    return b.line_variant(["name_leading_blank"], t, [row])


def apply_name_leading_blank_single(b):
    t, row = b.pick_row(tables_seen="single", needs=("name",))
    if not row:
        return None
    t.cell(row, "name").pre = " "
    return b.line_variant(["name_leading_blank_single"], t, [row])


def apply_trailing_ideographic(b):
    t, row = b.pick_row(tables_seen="multi")
    if not row:
        t, row = b.pick_row()
    if not row:
        return None
    role = "code" if row.pupil.code and b.rng.random() < 0.4 else "name"
    t.cell(row, role).post = "　"
    return b.line_variant(["trailing_ideographic"], t, [row])


def apply_minus_ime(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    t.cell(row, "score").text = b.rng.choice("ー－−") + b.rng.choice(["1", "1", "１"])
    return b.line_variant(["minus_ime"], t, [row])


def apply_columns_reordered(b):
    t = b.pick_table("columns_reordered")
    if not t or t.columns != ["exam", "name", "code", "score"]:
        return None
    order = b.rng.choice([["exam", "code", "name", "score"], ["exam", "name", "score", "code"],
                          ["name", "exam", "code", "score"]])
    words = {"exam": "番号", "name": "氏名", "code": b.rng.choice(CODE_HEADERS[b.code_style]),
             "score": "得点"}
    reorder_columns(t, order, words)
    return b.table_variant(["columns_reordered"], t)


def reorder_columns(t, order, words):
    old = t.columns
    for row in t.rows:
        if row.role == "pupil":
            by_role = dict(zip(old, row.cells))
            row.cells = [by_role.get(role, Cell(str(i))) for i, role in enumerate(order)]
    t.rows = [r for r in t.rows if r.role != "header"]
    t.rows.insert(0, Row([Cell(words.get(role, "")) for role in order], "header"))
    t.columns = order


def apply_pandas_index(b):
    t = b.pick_table("pandas_index")
    if not t or t.columns != ["exam", "name", "code", "score"]:
        return None
    # A script's export: header and data rows only, the row index first.
    t.rows = [r for r in t.rows if r.role == "pupil"]
    order = ["index", "exam", "name", "code", "score"]
    reorder_columns(t, order, {"exam": "受験番号", "name": "氏名", "code": "個別記号", "score": "得点"})
    for i, row in enumerate(t.pupil_rows()):
        row.cells[0].text = str(i)
    t.pad_to = 0
    return b.table_variant(["pandas_index"], t)


def apply_utf8(b):
    t = b.pick_table("utf8")
    if not t:
        return None
    t.encoding = b.rng.choice(["utf-8", "utf-8-sig"])
    return b.table_variant(["utf8"], t)


def apply_utf8_not_cp932(b):
    t = b.pick_table("utf8_not_cp932")
    if not t:
        return None
    rows = [r for r in t.pupil_rows() if id(r) not in b.touched]
    if not rows:
        return None
    row = b.rng.choice(rows)
    b.touched.add(id(row))
    # The CP932 tables say 吉田; the UTF-8 export keeps the 𠮷 (tsuchi-yoshi)
    # the family writes, which has no CP932 form.
    given = b.rng.choice(GIVEN)[0]
    if set_pupil_everywhere(b, row.pupil, name="吉田" + b.name_gap + given) is None:
        return None
    t.cell(row, "name").text = "𠮷田" + b.name_gap + given
    t.encoding = b.rng.choice(["utf-8", "utf-8-sig"])
    v = b.table_variant(["utf8_not_cp932", "utf8"], t)
    v.rows = [row]
    return v


def apply_quote_text_cells(b):
    t = b.pick_table("quote_text_cells")
    if not t:
        return None
    for row in t.rows:
        for role, cell in zip(t.columns if row.role == "pupil" else [None] * len(row.cells), row.cells):
            if cell.text and role not in ("exam", "score", "index"):
                cell.quoted = True
    return b.table_variant(["quote_text_cells"], t)


def apply_quoted_comma(b):
    t, row = b.pick_row(needs=("name",))
    if not row or t.separator != ",":
        return None  # a comma would make a tab-separated table comma-separated
    cell = t.cell(row, "name")
    family = row.pupil.name.split(" ")[0] if " " in row.pupil.name else row.pupil.name[:2]
    given = row.pupil.name[len(family):].strip(" 　")
    cell.text = family + b.rng.choice([",", ", "]) + given
    cell.quoted = True
    return b.line_variant(["quoted_comma"], t, [row])


def set_pupil_everywhere(b, pupil, name=None, code=None):
    """Renames a pupil in every table; None, and nothing changed, where
    another pupil has that name and code already."""
    key = (pupil.name if name is None else name, pupil.code if code is None else code)
    if any((p.name, p.code) == key for p in b.roster if p is not pupil):
        return None
    rows = b.rows_of(pupil)
    for t in b.tables:
        for row in t.pupil_rows():
            if row.pupil is pupil:
                if name is not None:
                    t.cell(row, "name").text = name
                if code is not None:
                    t.cell(row, "code").text = code
    if name is not None:
        pupil.name = name
    if code is not None:
        pupil.code = code
    return rows


def apply_long_name(b):
    t, row = b.pick_row()
    if not row:
        return None
    rows = set_pupil_everywhere(b, row.pupil, name=b.rng.choice(LONG_NAMES))
    return rows and b.line_variant(["long_name"], t, rows)


def apply_long_code(b):
    t, row = b.pick_row()
    if not row:
        return None
    rows = set_pupil_everywhere(b, row.pupil, code=b.rng.choice(LONG_CODES))
    return rows and b.line_variant(["long_code"], t, rows)


def apply_cut_collision(b):
    t1, row1 = b.pick_row()
    t2, row2 = b.pick_row()
    if not row1 or not row2 or row1.pupil is row2.pupil:
        return None
    first, second = b.rng.choice(COLLIDING_NAMES)
    if any((p.name, p.code) in ((first, row1.pupil.code), (second, row1.pupil.code)) for p in b.roster):
        return None
    rows = set_pupil_everywhere(b, row1.pupil, name=first)
    rows += set_pupil_everywhere(b, row2.pupil, name=second, code=row1.pupil.code)
    return b.line_variant(["cut_collision"], t1, rows)


def apply_fullwidth_code(b):
    t, row = b.pick_row(tables_seen="multi", needs=("code",))
    if not row or not row.pupil.code or not row.pupil.code.isascii():
        return None
    t.cell(row, "code").text = fullwidth_ascii(row.pupil.code)
    return b.line_variant(["fullwidth_code"], t, [row])


def apply_duplicate_pupil(b):
    t, row = b.pick_row()
    if not row:
        return None
    copy = copy_row(t, row, at=t.rows.index(row) + b.rng.choice([1, 1, 3, 8]))
    if b.rng.random() < 0.5:
        t.cell(copy, "score").text = number_text(b.score())
    b.touched.add(id(copy))
    return b.line_variant(["duplicate_pupil"], t, [row, copy])


def copy_row(t, row, at):
    # A copy is written as the original is: a cell quoted because it holds
    # a comma stays quoted, or the copy would show other cells.
    copy = Row([Cell(c.text, quoted=c.quoted) for c in row.cells], "pupil", row.pupil,
               row.nopad)
    t.rows.insert(min(at, len(t.rows)), copy)
    return copy


def apply_five_records(b):
    t, row = b.pick_row()
    if not row:
        return None
    rows = b.rows_of(row.pupil)
    added = []
    while len(rows) + len(added) < 5:
        table = b.rng.choice(b.tables_of(row.pupil))
        original = next(r for r in table.pupil_rows() if r.pupil is row.pupil)
        copy = copy_row(table, original, at=table.rows.index(original) + 1)
        table.cell(copy, "score").text = number_text(b.score())
        b.touched.add(id(copy))
        added.append(copy)
    for r in rows:
        b.touched.add(id(r))
    return b.line_variant(["five_records"], t, rows + added)


def insert_top(t, row):
    """Before the header (or at the very top), where titles stand."""
    t.rows.insert(0, row)


def apply_title_number(b):
    t = b.rng.choice(b.tables)
    row = Row([Cell(b.rng.choice(NUMBERED_TITLES))], "title")
    row.nopad = t.pad_to == 0 or b.rng.random() < 0.4
    insert_top(t, row)
    return b.line_variant(["title_number"], t, [row])


def apply_class_heading(b):
    t = b.rng.choice(b.tables)
    pupils = t.pupil_rows()
    if not pupils:
        return None
    first = pupils[0]
    heading = Row([Cell(first.pupil.code if b.code_style == "class" and first.pupil.code
                        else b.rng.choice(["1組", "3年A組", "2組"]))], "heading")
    heading.nopad = t.pad_to == 0 and b.rng.random() < 0.5
    if not heading.nopad:
        heading.cells += [Cell("")] * (len(t.columns) - 1)
    t.rows.insert(t.rows.index(first), heading)
    return b.line_variant(["class_heading"], t, [heading])


def apply_header_digit_exam(b):
    t = b.rng.choice(b.tables)
    headers = [r for r in t.rows if r.role == "header"]
    if not headers or t.columns[0] != "exam":
        return None
    headers[0].cells[0].text = b.rng.choice(["受験番号(5桁)", "No.(1-40)", "番号（半角5桁）"])
    return b.line_variant(["header_digit_exam"], t, [headers[0]])


def apply_note_line_number(b):
    t = b.rng.choice(b.tables)
    row = Row([Cell(b.rng.choice(["※欠席者の得点は-1としています", "※2名は追試験", "※100点満点"]))], "note")
    row.nopad = t.pad_to == 0 or b.rng.random() < 0.5
    t.rows.append(row)
    return b.line_variant(["note_line_number"], t, [row])


def apply_score_over(b):
    t = b.pick_table("score_over")
    if not t:
        return None
    for row in t.pupil_rows():
        cell = t.cell(row, "score")
        if id(row) not in b.touched:
            cell.text = str(b.rng.randint(600, 1200))
    return b.table_variant(["score_over"], t)


def apply_exam_over_7(b):
    t = b.pick_table("exam_over_7")
    if not t:
        return None
    start = b.rng.choice([20240101, 120240001])
    for i, row in enumerate(t.pupil_rows()):
        if id(row) not in b.touched:
            t.cell(row, "exam").text = str(start + i)
    return b.table_variant(["exam_over_7"], t)


def apply_exam_prefixed(b):
    t, row = b.pick_row(needs=("exam",))
    if not row:
        return None
    cell = t.cell(row, "exam")
    if not cell.text.isdigit():
        return None
    cell.text = b.rng.choice(["S", "A", "No."]) + cell.text
    return b.line_variant(["exam_prefixed"], t, [row])


def apply_exponent(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    value = b.rng.choice([100.0, 100.0, 85.0, 92.5])
    t.cell(row, "score").text = "%.2E" % value
    return b.line_variant(["exponent"], t, [row])


def apply_score_fullwidth(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    cell = t.cell(row, "score")
    if not cell.text or cell.text == "0":
        cell.text = "75"
    cell.text = cell.text.translate(FULLWIDTH_DIGITS)
    return b.line_variant(["score_fullwidth"], t, [row])


def apply_exam_float(b):
    t = b.pick_table("exam_float")
    if not t:
        return None
    for row in t.pupil_rows():
        cell = t.cell(row, "exam")
        if cell.text.isdigit():
            cell.text += ".0"
    return b.table_variant(["exam_float"], t)


def apply_quoted_numbers(b):
    t = b.pick_table("quoted_numbers")
    if not t:
        return None
    for row in t.pupil_rows():
        for role in ("exam", "score"):
            t.cell(row, role).quoted = True
    return b.table_variant(["quoted_numbers"], t)


def apply_score_unit(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    cell = t.cell(row, "score")
    if not cell.text or cell.text.startswith("-"):
        cell.text = "80"
    cell.text += "点"
    return b.line_variant(["score_unit"], t, [row])


def apply_plus_sign(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    cell = t.cell(row, "score")
    if not cell.text or cell.text.startswith("-"):
        cell.text = "5"
    cell.text = "+" + cell.text
    return b.line_variant(["plus_sign"], t, [row])


def apply_score_fullwidth_zero(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    t.cell(row, "score").text = "０"
    return b.line_variant(["score_fullwidth_zero"], t, [row])


def apply_header_score_digit(b):
    t = b.rng.choice(b.tables)
    headers = [r for r in t.rows if r.role == "header"]
    if not headers or "score" not in t.columns:
        return None
    t.cell(headers[0], "score").text = b.rng.choice(["得点(100点満点)", "点数（100点）", "得点 100"])
    return b.line_variant(["header_score_digit"], t, [headers[0]])


def apply_footer_rows(b):
    t = b.rng.choice(b.tables)
    if t.columns != ["exam", "name", "code", "score"]:
        return None
    pupils = t.pupil_rows()
    scores = [float(t.cell(p, "score").text) for p in pupils if is_plain(t.cell(p, "score").text)]
    mean = sum(scores) / max(1, len(scores))
    rows = [Row([Cell(""), Cell(""), Cell("受験者数"), Cell(str(len(pupils)))], "footer"),
            Row([Cell(""), Cell("平均"), Cell(""), Cell("%.1f" % mean)], "footer")]
    if b.rng.random() < 0.5:
        rows.append(Row([Cell(""), Cell("最高点"), Cell(""), Cell("100")], "footer"))
    t.rows += rows
    return b.line_variant(["footer_rows"], t, rows)


def is_plain(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def apply_halfwidth_kana(b):
    if b.romaji:
        return None
    t = b.pick_table("halfwidth_kana")
    if not t or t.encoding != "cp932":
        return None
    # 高橋太郎 and 髙橋太郎 are one name in kana: no such pairs.
    keys = [(r.pupil.kana, r.pupil.code) for r in t.pupil_rows()]
    if len(set(keys)) < len(keys):
        return None
    for row in t.pupil_rows():
        if id(row) not in b.touched:
            t.cell(row, "name").text = halfwidth(row.pupil.kana)
    return b.table_variant(["halfwidth_kana"], t)


def apply_ctrl_z_end(b):
    t = b.pick_table("ctrl_z_end")
    if not t:
        return None
    t.ctrl_z = b.rng.choice(["after_end", "no_end", "no_end"])
    return b.table_variant(["ctrl_z_end"], t)


def apply_code_cut_ideographic(b):
    t, row = b.pick_row(needs=("code",))
    if not row:
        return None
    code = row.pupil.code
    if len(code.encode("cp932")) != 10:
        code = "2008/05/26"
        if set_pupil_everywhere(b, row.pupil, code=code) is None:
            return None
    t.cell(row, "code").post = "　"
    return b.line_variant(["code_cut_ideographic"], t, [row])


def apply_line_ends(kind, end):
    def apply(b):
        t = b.pick_table(kind)
        if not t:
            return None
        t.line_end = end
        return b.table_variant([kind], t)
    return apply


def apply_remarks_column(b):
    t = b.pick_table("remarks_column")
    if not t or t.columns[-1] != "score":
        return None
    t.columns = t.columns + ["remark"]
    for row in t.rows:
        if row.role == "header":
            row.cells.append(Cell("備考"))
        elif row.role == "pupil" and not row.nopad:
            row.cells.append(Cell(b.rng.choice(REMARKS)))
    if t.pad_to:
        t.pad_to = 5
    return b.table_variant(["remarks_column"], t)


def apply_long_decimals(b):
    t, row = b.pick_row(needs=("score",))
    if not row:
        return None
    value = b.rng.randint(30, 95) + b.rng.choice([1, 2]) / 3
    t.cell(row, "score").text = "%.13f" % value
    return b.line_variant(["long_decimals"], t, [row])


def apply_name_deleted(b):
    t, row = b.pick_row(needs=("name",))
    if not row:
        return None
    # A pupil who left: the name is gone, the number and class stay.
    t.cell(row, "name").text = ""
    row.role, row.pupil = "note", None
    return b.line_variant(["name_deleted"], t, [row])


def apply_second_header_row(b):
    t = b.rng.choice(b.tables)
    headers = [r for r in t.rows if r.role == "header"]
    if not headers or "score" not in t.columns:
        return None
    row = Row([Cell("") for _ in t.columns], "header")
    t.cell(row, "score").text = b.rng.choice(["100", "(100点満点)", "満点100"])
    t.rows.insert(t.rows.index(headers[0]) + 1, row)
    return b.line_variant(["second_header_row"], t, [row])


def apply_exam_leading_zeros(b):
    t = b.pick_table("exam_leading_zeros")
    if not t:
        return None
    for row in t.pupil_rows():
        cell = t.cell(row, "exam")
        if cell.text.isdigit():
            cell.text = "0" + cell.text
    return b.table_variant(["exam_leading_zeros"], t)


def apply_script_cp932(b):
    t = b.pick_table("script_cp932")
    if not t or t.encoding != "cp932" or len(b.tables) < 2:
        return None
    t2, row = b.pick_row(t, tables_seen="multi")
    if not row:
        return None
    # A pupil whose name has a kanji of the IBM extensions, in this table
    # (written by a script) and in another (saved by a spreadsheet).
    given = b.rng.choice(GIVEN)[0]
    rows = set_pupil_everywhere(b, row.pupil, name=b.rng.choice(["髙橋", "山﨑"]) + b.name_gap + given)
    if rows is None:
        return None
    t.encoding = "cp932-script"
    v = b.table_variant(["script_cp932"], t)
    v.rows = rows
    return v


def apply_tab_separated(b):
    t = b.pick_table("tab_separated")
    if not t or any("," in c.text for r in t.rows for c in r.cells):
        return None
    t.separator = "\t"
    return b.table_variant(["tab_separated"], t)


def apply_blank_after_comma(b):
    t = b.pick_table("blank_after_comma")
    if not t:
        return None
    t.blank_after_separator = True
    return b.table_variant(["blank_after_comma"], t)


# -- layouts of real rosters and exports -----------------------------------

SUBJECT_KANJI = {"kokugo": "国語", "sugaku": "数学", "eigo": "英語", "rika": "理科", "shakai": "社会",
                 "ongaku": "音楽"}
# Header words as schools write them, in the roles a person reads; many are
# missing from a short list of the common ones.
UNUSUAL_TITLES = {
    "exam": ["出席No.", "受験者番号", "学生番号", "生徒番号", "座席番号", "整理番号", "受験No."],
    "name": ["受験者氏名", "生徒氏名", "お名前", "児童氏名", "なまえ", "学生氏名", "氏　名"],
    "code": {"class": ["くみ", "学級", "年組"], "birthday": ["誕生日", "生年月日"], "teacher": ["担任教員", "担任"],
             "same": ["記号", "個人記号"], "empty": ["個人記号", "記号"]},
    "score": ["素点", "本試験", "{subject}の点", "1回目", "評点", "スコア", "点"],
}


def relayout(b, t, titled, header=True, values=None):
    """Rebuilds a table with the columns `titled` [(column, title)]: its pupil
    rows keep their cells for the columns they had, the others get values
    (column -> function of the row); titles, footers and the old header go."""
    values = values or {}
    old = t.columns
    rows = [Row([Cell(title) for _, title in titled], "header")] if header else []
    for row in t.rows:
        if row.role != "pupil":
            continue
        by_column = dict(zip(old, row.cells))
        cells = []
        for column, _ in titled:
            if column in values:
                cells.append(Cell(values[column](row)))
            else:
                cells.append(by_column.get(column, Cell("")))
        row.cells, row.nopad = cells, False
        rows.append(row)
    t.rows, t.columns = rows, [column for column, _ in titled]
    t.pad_to = len(titled) if t.pad_to else 0


def layout_table(b, kind):
    """A table for a layout kind: one still in tallyweave's columns."""
    t = b.pick_table(kind)
    if not t or t.columns != ["exam", "name", "code", "score"] or t.format != "csv":
        return None
    return t


def attendance_numbers(t):
    numbers = {}
    for i, row in enumerate(t.pupil_rows(), 1):
        numbers[id(row)] = str(i)
    return lambda row: numbers[id(row)]


def apply_roster_attendance(b):
    t = layout_table(b, "roster_attendance")
    if not t or b.romaji:
        return None
    kana = lambda row: row.pupil.kana.replace(" ", "\u3000")
    relayout(b, t, [("exam", "出席番号"), ("sid", "学籍番号"), ("name", "氏名"), ("kana", "フリガナ"),
                    ("present", "出席有無")],
             values={"exam": attendance_numbers(t), "sid": lambda row: row.pupil.student_id,
                     "kana": kana, "present": lambda row: b.rng.choice(["○", "○", "○", "出", "遅"])})
    return b.table_variant(["roster_attendance"], t)


def apply_roster_student_id(b):
    t = layout_table(b, "roster_student_id")
    if not t:
        return None
    relayout(b, t, [("exam", "番号"), ("sid", "学籍番号"), ("name", "氏名"), ("score", "得点")],
             values={"exam": attendance_numbers(t), "sid": lambda row: "j%05d" % (14000 + row.pupil.number)})
    return b.table_variant(["roster_student_id"], t)


def apply_name_first(b):
    t = layout_table(b, "name_first")
    if not t:
        return None
    # A number of seven digits, which the report's exam number column shows
    # (an eight-digit school number would be a finding of its own).
    relayout(b, t, [("name", "氏名"), ("exam", "学籍番号"), ("gender", "性別"), ("score", "得点")],
             values={"exam": lambda row: row.pupil.student_id[1:], "gender": lambda row: row.pupil.gender})
    return b.table_variant(["name_first"], t)


def apply_subject_columns(b):
    t = layout_table(b, "subject_columns")
    if not t:
        return None
    subjects = b.rng.sample(["国語", "数学", "英語", "理科", "社会"], b.rng.choice([2, 3, 3, 4]))
    titled = ([("exam", "番号")] if b.rng.random() < 0.4 else []) + [("name", "名前")]
    titled += [("subject:" + s, s) for s in subjects]
    values = {"exam": attendance_numbers(t)}
    for s in subjects:
        values["subject:" + s] = lambda row: number_text(b.score())
    relayout(b, t, titled, values=values)
    return b.table_variant(["subject_columns"], t)


def apply_three_cells_subject(b):
    t = layout_table(b, "three_cells_subject")
    if not t:
        return None
    codes = b.rng.sample(range(11, 40), 2)
    relayout(b, t, [("exam", "学生番号"), ("subjcode", "科目番号"), ("score", "点数")],
             values={"exam": lambda row: str(row.pupil.number), "subjcode": lambda row: str(codes[0])})
    # One line per pupil and subject: a second subject below the first.
    for row in list(t.pupil_rows()):
        copy = copy_row(t, row, at=len(t.rows))
        copy.cells[1].text = str(codes[1])
        copy.cells[2].text = number_text(b.score())
        b.touched.add(id(copy))
    t.pad_to = 0
    return b.table_variant(["three_cells_subject"], t)


def apply_three_cells_roster(b):
    t = layout_table(b, "three_cells_roster")
    if not t:
        return None
    relayout(b, t, [("name", "name"), ("exam", "student_id"), ("gender", "gender")],
             values={"exam": lambda row: row.pupil.student_id,
                     "gender": lambda row: {"男": "M", "女": "F"}[row.pupil.gender]})
    t.pad_to = 0
    return b.table_variant(["three_cells_roster"], t)


def unusual_titles(b, t):
    subject = SUBJECT_KANJI.get(t.name.split(".")[0].split("_")[0].split("-")[0], "国語")
    return {"exam": b.rng.choice(UNUSUAL_TITLES["exam"]), "name": b.rng.choice(UNUSUAL_TITLES["name"]),
            "code": b.rng.choice(UNUSUAL_TITLES["code"][b.code_style]),
            "score": b.rng.choice(UNUSUAL_TITLES["score"]).format(subject=subject)}


def apply_titles_unknown(b):
    t = layout_table(b, "titles_unknown")
    if not t or b.romaji:
        return None
    titles = unusual_titles(b, t)
    headers = [r for r in t.rows if r.role == "header"]
    header = Row([Cell(titles[role]) for role in t.columns], "header")
    if headers:
        t.rows[t.rows.index(headers[0])] = header
    else:
        t.rows.insert(0, header)
    return b.table_variant(["titles_unknown"], t)


def apply_titles_unknown_reordered(b):
    t = layout_table(b, "titles_unknown_reordered")
    if not t or b.romaji:
        return None
    order = b.rng.choice([["name", "exam", "code", "score"], ["exam", "code", "name", "score"],
                          ["code", "exam", "name", "score"], ["exam", "name", "score", "code"]])
    titles = unusual_titles(b, t)
    relayout(b, t, [(role, titles[role]) for role in order])
    return b.table_variant(["titles_unknown_reordered"], t)


def apply_headerless_reordered(b):
    t = layout_table(b, "headerless_reordered")
    if not t or b.code_style == "teacher":
        return None  # a teacher's name beside a pupil's: no telling them apart by contents
    order = b.rng.choice([["name", "exam", "code", "score"], ["name", "code", "exam", "score"],
                          ["exam", "score", "name", "code"], ["code", "name", "exam", "score"]])
    relayout(b, t, [(role, "") for role in order], header=False)
    return b.table_variant(["headerless_reordered"], t)


REGION_PARTS = ("北南東西中上下新大小本高若青白朝夕松杉竹", "山川野原田崎浜島沢森谷岡宮里浦", "市町村区")


def region_names(rng, count):
    names = [a + m + s for a in REGION_PARTS[0] for m in REGION_PARTS[1] for s in REGION_PARTS[2]]
    rng.shuffle(names)
    return ["全国"] + names[:count - 1]


def stats_rows(b, t, regions):
    """A statistics office's table: title and unit above the titles, one row
    per region and sex, thousands separators in quotes, marks for no value,
    notes below."""
    rng = b.rng
    column = rng.choice(["2019年", "2020年", "令和2年", "1回目", "総数"])
    rows = [Row([Cell(rng.choice(["人口推計（10月1日現在）", "表1 男女別人口", "第3表 調査結果"]))], "title"),
            Row([Cell(rng.choice(["単位：人", "（単位：人）", "単位：千人"]))], "title"),
            Row([Cell("番号"), Cell(rng.choice(["全国・都道府県", "都道府県", "地域"])), Cell("男女別"),
                 Cell(column)], "header")]
    number = 0
    for region in regions:
        for sex in ("男女計", "男", "女"):
            number += 1
            r = rng.random()
            if r < 0.08:
                value = rng.choice(["-", "－", "…"])
            elif r < 0.6:
                value = "{:,}".format(rng.randint(1000, 9999999))
            else:
                value = str(rng.randint(1, 999))
            pupil = Pupil(region, "", sex, 0, number)
            cell = Cell(value, quoted="," in value)
            rows.append(Row([Cell(str(number)), Cell(region), Cell(sex), cell], "pupil", pupil))
    rows.append(Row([Cell(rng.choice(["注：単位未満を四捨五入したため、計と内訳は一致しない。",
                                      "注1) 「-」は該当数値なし、「…」は不詳", "※ 数値は速報値"])),
                     ], "note"))
    for row in rows:
        row.nopad = t.pad_to == 0 and row.role != "pupil"
    t.rows, t.columns = rows, ["exam", "name", "code", "score"]


def apply_stats(kind, regions):
    """A statistics export in place of a table: a short one, or thousands
    of lines given by mistake."""
    def apply(b):
        t = layout_table(b, kind)
        if not t:
            return None
        stats_rows(b, t, region_names(b.rng, b.rng.randint(*regions)))
        return b.table_variant([kind], t)
    return apply


def apply_namesakes(b):
    t, row = b.pick_row(needs=("exam",))
    if not row or t.format != "csv" or "exam" not in t.columns or not t.cell(row, "exam").text.isdigit():
        return None
    # Another pupil of the same name and code: a twin, or a common name in a
    # class that tells pupils apart by something the table does not hold.
    twin = Pupil(row.pupil.name, row.pupil.kana, row.pupil.code, row.pupil.group, 0, row.pupil.gender)
    copy = Row([Cell(c.text, quoted=c.quoted) for c in row.cells], "pupil", twin, row.nopad)
    t.rows.insert(t.rows.index(row) + b.rng.choice([1, 2, 5]), copy)
    exam = t.cell(copy, "exam")
    exam.text = str(int(exam.text) + b.rng.choice([500, 900, 1]))
    t.cell(copy, "score").text = number_text(b.score())
    b.touched.add(id(copy))
    return b.line_variant(["namesakes"], t, [row, copy])


LONG_QUOTED_NAMES = ["大手町ＪＡビル（地階・階層不明）", "山田ＡＢＣ太郎（やまだえーびーしー）",
                     "長谷川・アレクサンドラ・ミハイロヴナ", "佐々木（旧姓：小野寺）　美也子"]


def apply_long_quoted_name(b):
    t, row = b.pick_row(needs=("name",))
    if not row or t.separator != ",":
        return None
    rows = set_pupil_everywhere(b, row.pupil, name=b.rng.choice(LONG_QUOTED_NAMES))
    if not rows:
        return None
    t.cell(row, "name").quoted = True
    return b.line_variant(["long_quoted_name"], t, rows)


def apply_score_word(b):
    t, row = b.pick_row(needs=("score",))
    if not row or "score" not in t.columns:
        return None
    t.cell(row, "score").text = b.rng.choice(["教員", "見学", "転出", row.pupil.kana.split(" ")[0] or "ヤマダ"])
    return b.line_variant(["score_word"], t, [row])


def apply_utf16(b):
    t = b.pick_table("utf16")
    if not t or t.format != "csv":
        return None
    t.encoding = b.rng.choice(["utf-16-le-bom", "utf-16-le-bom", "utf-16-le-bom", "utf-16-le",
                               "utf-16-be-bom", "utf-16-be"])
    commas = any("," in c.text for r in t.rows for c in r.cells)
    if not commas and (t.separator == "\t" or b.rng.random() < 0.7):
        t.separator = "\t"  # the spreadsheet's Unicode text: tabs, CR LF
    t.line_end = "\r\n"
    return b.table_variant(["utf16"], t)


def apply_workbook(b):
    t = b.pick_table("workbook")
    if not t or t.format != "csv" or t.encoding != "cp932":
        return None
    t.format = b.rng.choice(["xlsx", "xlsx", "ods", "xls"])
    t.name = t.name.rsplit(".", 1)[0] + "." + t.format
    return b.table_variant(["workbook"], t)


APPLY = {name[len("apply_"):]: fn for name, fn in globals().items()
         if name.startswith("apply_") and name not in ("apply_line_ends", "apply_stats")}
APPLY["stats_export"] = apply_stats("stats_export", (6, 20))
APPLY["big_table"] = apply_stats("big_table", (400, 900))
APPLY["lf_line_ends"] = apply_line_ends("lf_line_ends", "\n")
APPLY["cr_line_ends"] = apply_line_ends("cr_line_ends", "\r")
# Decided before or after the tables are built (see build_set).
SET_KINDS = {"utf8_ascii", "over_capacity", "same_file_twice", "a_without_dot", "report_as_table"}
assert set(APPLY) | SET_KINDS == set(KINDS), set(KINDS) ^ (set(APPLY) | SET_KINDS)


# ------------------------------------------------------------- writing ---

def render_row(table, row):
    cells = list(row.cells)
    if table.pad_to and not row.nopad and len(cells) < table.pad_to:
        cells += [Cell("")] * (table.pad_to - len(cells))
    out = []
    for i, cell in enumerate(cells):
        # A blank before a cell is part of it: inside its quotes, where a
        # spreadsheet writes it (outside, the quote would be a character).
        blank = " " if i and table.blank_after_separator else ""
        text = blank + cell.pre + cell.text + cell.post
        if cell.quoted:
            text = '"' + text.replace('"', '""') + '"'
        out.append(text)
    return table.separator.join(out)


def write_table(table):
    """The table's bytes; sets each row's line and span."""
    parts, line = [], 1
    for i, row in enumerate(table.rows):
        text = render_row(table, row)
        row.line, row.span = line, 1 + text.count("\n")
        line += row.span
        last = i == len(table.rows) - 1
        end = "" if last and table.ctrl_z == "no_end" else table.line_end
        parts.append(text + end)
    text = "".join(parts) + ("\x1a" if table.ctrl_z else "")
    if table.format != "csv":
        table.data = workbooks.WRITERS[table.format]([row.texts() for row in table.rows])
    else:
        table.data = encode(text, table.encoding)
    return table.data


def ibm_forms():
    """Characters of the IBM extensions, with their codes there (FA40 to
    FC4B). Windows writes these; Python's codec writes the NEC-selected
    codes (ED40 to EEFC) of the same characters."""
    forms = {}
    for code in range(0xFA40, 0xFC4C):
        try:
            forms.setdefault(code.to_bytes(2, "big").decode("cp932"), code.to_bytes(2, "big"))
        except UnicodeDecodeError:
            pass
    return forms


IBM_FORMS = ibm_forms()


def encode(text, encoding):
    if encoding.startswith("utf-16"):
        order = "le" if "-le" in encoding else "be"
        bom = {"le": b"\xff\xfe", "be": b"\xfe\xff"}[order] if encoding.endswith("-bom") else b""
        return bom + text.encode("utf-16-" + order)
    if encoding == "cp932-script":
        return text.encode("cp932")
    if encoding == "cp932-lossy":
        return text.encode("cp932", errors="replace")  # what a save as Shift_JIS keeps
    if encoding != "cp932":
        return text.encode(encoding)
    if not any(c in IBM_FORMS for c in text):
        return text.encode("cp932")
    out = bytearray()
    for c in text:
        code = c.encode("cp932")
        out += IBM_FORMS[c] if code[0] in (0xED, 0xEE) else code
    return bytes(out)


# ----------------------------------------------------------------- sets ---

def choose_kinds(rng, force=None):
    """The kinds of a set, at random by weight; force puts one in first."""
    count = rng.choices([0, 1, 2, 3, 4], [20, 38, 25, 12, 5])[0]
    names = list(KINDS)
    weights = [KINDS[k].weight for k in names]
    chosen = [force] if force else []
    count = max(count, len(chosen))
    while len(chosen) < count:
        kind = rng.choices(names, weights)[0]
        if kind not in chosen:
            chosen.append(kind)
    return chosen


def build_set(seed, force=None):
    """One set of tables; force names a kind it must hold (tried with the
    seeds after this one until a set can take it)."""
    for attempt in range(50):
        ts = build_one(seed + 7919 * attempt, force)
        if not force or any(force in v.kinds for v in ts.variants):
            ts.seed = seed
            return ts
    raise RuntimeError("no set takes the kind %s" % force)


def build_one(seed, force=None):
    b = Builder(seed)
    rng = b.rng
    kinds = choose_kinds(rng, force)
    b.romaji = "utf8_ascii" in kinds
    big = "over_capacity" in kinds
    n_tables = rng.choices([1, 2, 3, 4], [1, 4, 3, 2])[0]
    if big:
        n_tables = rng.choice([2, 4])
    if "same_file_twice" in kinds:
        n_tables = max(n_tables, 2)
    size = (5200 // n_tables + 20) if big else rng.randint(12, 42)
    roster = b.roster = b.make_roster(size, b.romaji)
    # The same file given twice: one table fewer to make.
    distinct = n_tables - ("same_file_twice" in kinds)
    subjects = rng.sample(SUBJECTS, distinct)
    b.tables = [b.make_table(i, roster, subjects[i], big) for i in range(distinct)]
    if big:
        b.variants.append(Variant(("over_capacity",), run=True))
    if b.romaji:
        apply_utf8_ascii(b)
    # Kinds that rebuild a table's columns first, so that no later variant
    # is lost with the rows they drop.
    first = LAYOUT_KINDS | {"remarks_column"}
    for kind in sorted(kinds, key=lambda k: k not in first):
        if kind not in SET_KINDS:
            APPLY[kind](b)
    letters = list(b.tables)
    answers = [t.name for t in letters]
    files = {}
    for t in b.tables:
        files[t.name] = write_table(t)
    if "same_file_twice" in kinds:
        i = rng.randrange(distinct)
        j = rng.randint(i + 1, distinct)
        letters.insert(j, letters[i])
        answers.insert(j, rng.choice([letters[i].name, "./" + letters[i].name]))
        b.variants.append(Variant(("same_file_twice",), run=True))
    if "a_without_dot" in kinds:
        old = letters[0].name
        new = old.split(".")[0].replace("-", "_") + rng.choice(["", "_csv"])
        letters[0].name = new
        files[new] = files.pop(old)
        answers = [a.replace(old, new) for a in answers]
        b.variants.append(Variant(("a_without_dot",), run=True))
    elif "report_as_table" in kinds and len(letters) < 4:
        report = answers[0].split(".")[0] + ".TBL.csv"
        files[report] = old_report()
        letters.append(Table(report, ["exam", "name", "code", "score"]))
        answers.append(report)
        b.variants.append(Variant(("report_as_table",), letters[-1], whole_table=True, run=True))
    ts = TableSet(seed, letters, answers, files, b.variants)
    assign_places(ts)
    return ts


def apply_utf8_ascii(b):
    for t in b.tables:
        if b.rng.random() < 0.6 or t is b.tables[0]:
            t.encoding = b.rng.choice(["utf-8-sig", "utf-8-sig", "utf-8"])
            b.table_kinds.setdefault(id(t), set()).add("utf8_ascii")
            b.table_variant(["utf8_ascii"], t)


def old_report():
    """A report an earlier run left, as it looks on disk."""
    lines = [" TALLYWEAVE [ 151127 ]", " DATE : 03/08/21 14:55:02", "", "",
             "NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数",
             "   1,山田太郎,3A,  20119, 82.50,  31003, 70.00,      0,  0.00,      0,  0.00,2"]
    return "".join(l + "\r\n" for l in lines).encode("cp932")


def assign_places(ts):
    """Each variant's places, per letter: the lines of the rows it changed,
    the whole table, or the run."""
    for v in ts.variants:
        if v.run:
            v.places.add(("-", "*"))
        for k, table in enumerate(ts.letters):
            if table is not v.table:
                continue
            if v.whole_table:
                v.places.add((k, "*"))
        for row in v.rows:
            for k, table in enumerate(ts.letters):
                if any(r is row for r in table.rows):
                    v.places |= {(k, line) for line in range(row.line, row.line + row.span)}


def describe(ts):
    """The set in words, for a person looking at kept files."""
    out = ["seed %d" % ts.seed]
    for k, (t, answer) in enumerate(zip(ts.letters, ts.answers)):
        out.append("table %s: %s (%s, %s)" % ("ABCD"[k], answer, t.encoding,
                                             {"\r\n": "CR LF", "\n": "LF", "\r": "CR"}[t.line_end]))
    for v in ts.variants:
        places = sorted(("ABCD"[p[0]] if p[0] != "-" else "-") + ":" + str(p[1]) for p in v.places)
        out.append("variant %s at %s" % ("+".join(v.kinds), " ".join(places)))
    return "\n".join(out) + "\n"
