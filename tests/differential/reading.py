"""What a person reads in a table opened in a spreadsheet, and the report
that person expects.

The input is the text of each cell as the spreadsheet shows it, never the
file's bytes: the encoding, quotes, separators and line ends are already
undone. From those cells this module decides which columns hold the exam
number, the name, the individual code and the score (by the meaning of the
column titles, else by what the columns hold), which rows are pupils, and
what each pupil's cells say; then who is who and what the merged report
should hold.

The vocabulary below is a Japanese teacher's: the words schools, rosters,
score lists and statistics offices write above their columns. It was written
from those shapes, not from tallyweave-check, so that the two cannot agree
by construction.
"""

import functools
import re
import unicodedata
from dataclasses import dataclass, field

INVISIBLE = " \t\u3000"
ROLES = ("exam", "name", "code", "score")
DEFAULT = {"exam": 0, "name": 1, "code": 2, "score": 3}

# ------------------------------------------------------------ words ---

# Column titles, after normalize_title (NFKC, lower case, no blanks, no
# parenthesised note, no trailing full stop or colon). Numbers that name a
# pupil come in three tiers: the exam's own number, a number in the class
# list, and a school-wide identifier. A person takes the highest tier as
# the exam number.
EXAM_TIERS = [
    {"受験番号", "受検番号", "受験no", "受検no", "受験者番号", "受検者番号", "試験番号", "座席番号",
     "整理番号", "受付番号", "受験票番号", "examno", "exam_no", "examnumber", "exam"},
    {"出席番号", "出席no", "出席簿番号", "出欠番号", "名簿番号", "番号", "no", "nr", "num", "number", "#",
     "№", "連番", "通し番号", "出番"},
    {"学籍番号", "学生番号", "生徒番号", "児童番号", "学生証番号", "学籍no", "学生no", "生徒id", "学生id",
     "児童id", "id", "studentid", "student_id", "studentno", "student_no", "個人番号", "会員番号",
     "登録番号", "管理番号"},
]
NAME_TITLES = {"氏名", "名前", "なまえ", "お名前", "おなまえ", "姓名", "生徒氏名", "生徒名", "児童氏名",
               "児童名", "学生氏名", "学生名", "受験者氏名", "受験者名", "受検者氏名", "受検者名", "参加者名",
               "氏名漢字", "漢字氏名", "name", "fullname", "full_name", "studentname", "student_name",
               "都道府県", "全国・都道府県", "市区町村", "地域", "地域名", "区分"}
# Furigana is how the name reads, not the name.
KANA_TITLES = {"フリガナ", "ふりがな", "カナ", "かな", "よみがな", "ヨミガナ", "よみ", "読み", "読みがな",
               "カナ氏名", "氏名カナ", "氏名かな", "氏名フリガナ", "ふりがな氏名", "フリガナ氏名", "kana",
               "furigana", "reading"}
CODE_TITLES = {"個別記号", "記号", "個人記号", "組", "くみ", "クラス", "くらす", "学級", "年組", "学年",
               "性別", "男女", "男女別", "生年月日", "誕生日", "生まれ", "担任", "担任名", "担任教員",
               "コード", "個人コード", "所属", "学科", "コース", "class", "code", "gender", "sex",
               "birthday", "birthdate", "dob", "homeroom", "grade"}
SCORE_TITLES = {"得点", "点数", "点", "成績", "素点", "本試験", "評点", "結果", "スコア", "試験結果",
                "テスト", "小テスト", "期末", "中間", "実力テスト", "本試", "score", "scores", "points",
                "point", "mark", "marks", "result", "total"}
SUBJECTS = {"国語", "数学", "英語", "理科", "社会", "算数", "音楽", "美術", "体育", "保健体育", "技術",
            "家庭", "技術家庭", "技術・家庭", "現代文", "古典", "言語文化", "現代の国語", "数学i",
            "数学ii", "数学a", "数学b", "英語表現", "コミュニケーション英語", "英語コミュニケーション",
            "物理", "化学", "生物", "地学", "日本史", "世界史", "地理", "公民", "歴史", "情報", "生活",
            "道徳", "書写", "japanese", "math", "mathematics", "english", "science", "socialstudies",
            "kokugo", "sugaku", "eigo", "rika", "shakai"}
# Titles a person knows and takes for no role.
OTHER_TITLES = {"備考", "摘要", "メモ", "注", "出席有無", "出欠", "出席", "出欠席", "欠席日数", "科目",
                "科目名", "科目番号", "科目コード", "教科", "順位", "偏差値", "評価", "評定", "判定",
                "合否", "年齢", "住所", "電話番号", "保護者", "部活動", "remarks", "note", "notes",
                "comment", "rank", "subject", "subject_id", "subjectid"}
YEAR_TITLE = re.compile(r"^(19|20)\d\d年(度)?$|^(令和|平成|昭和)(元|\d+)年(度)?$|^r\d+$|^h\d+$")
ATTEMPT_TITLE = re.compile(r"^(第)?\d+回(目)?$|^\d+学期$|^前期$|^後期$|^[1-9]回目?$")

# Rows that sum up a table: no pupil's.
SUMMARY_WORDS = ["平均", "合計", "総計", "小計", "計", "最高", "最低", "受験者数", "受検者数", "人数",
                 "在籍者数", "欠席者数", "標準偏差", "中央値", "最頻値", "全体", "学年平均",
                 "クラス平均", "平均点", "最高点", "最低点", "average", "mean", "total", "sum",
                 "max", "min"]
# What a teacher writes in a score cell for a pupil who sat no exam.
ABSENCE_WORDS = {"欠席", "欠", "欠試", "欠考", "未受験", "未受検", "不受験", "病欠", "公欠", "忌引",
                 "出停", "出席停止", "事故欠", "未", "なし", "無", "×", "abs", "absent"}
# No value: the dashes of each input method, and a statistics office's
# ellipsis.
NO_VALUE_MARKS = set("-－ー−‐―—–…‥")

NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")
GROUPED = re.compile(r"[+-]?\d{1,3}(,\d{3})+(\.\d+)?")
MINUS_FORMS = str.maketrans("ー−‐―", "----")


def visible(text):
    """A cell as a person sees it: no blanks at either end."""
    return text.strip(INVISIBLE)


def fold(text):
    """Full-width ASCII forms as ASCII, for telling who is who."""
    return "".join(chr(ord(c) - 0xFEE0) if "\uff01" <= c <= "\uff5e" else c for c in text)


def normalize_title(text):
    t = unicodedata.normalize("NFKC", visible(text)).lower()
    t = re.split(r"[(（\[［<＜【]", t, maxsplit=1)[0]
    t = re.sub(r"[\s\u3000]+", "", t)
    return t.rstrip(".:：・")


def has_digit(text):
    return any("0" <= c <= "9" or "０" <= c <= "９" for c in text)


def is_absence(text):
    text = visible(text)
    return text.lower() in ABSENCE_WORDS or (text != "" and set(text) <= NO_VALUE_MARKS)


def read_number(text):
    """A number cell: a float, None for no value (empty, absence word or
    dash), or the text itself when it holds something else (A123, 80/100,
    教員)."""
    text = visible(text)
    if text == "" or is_absence(text):
        return None
    plain = unicodedata.normalize("NFKC", text).translate(MINUS_FORMS).replace('"', "")
    # A unit or note in other characters around the number: 80点, 約80.
    plain = re.sub(r"^[^\x00-\x7f]+|[^\x00-\x7f]+$", "", plain).strip(" ")
    if GROUPED.fullmatch(plain):
        plain = plain.replace(",", "")
    if NUMBER.fullmatch(plain):
        return float(plain)
    return text


def is_plain_number(text):
    """A cell that holds nothing but a number (no unit): for reading a
    column by its contents, where 1組 is a class, not a number."""
    plain = unicodedata.normalize("NFKC", visible(text)).translate(MINUS_FORMS).replace('"', "")
    return bool(NUMBER.fullmatch(plain) or GROUPED.fullmatch(plain))


def starts_with_summary(text):
    t = visible(text).lower()
    return any(t.startswith(w) for w in SUMMARY_WORDS)


# ------------------------------------------------------------ titles ---

def title_sort(cell):
    """What a column title says: exam0..exam2 (by tier), name, kana, code,
    score, subject (a subject, a year or an attempt), other, or None for a
    title the person does not know (or no title). A note after a blank is
    read past (得点 100)."""
    found = sort_of(normalize_title(cell))
    words = re.split(r"[ \u3000]+", visible(cell))
    if found is None and len(words) > 1:
        found = sort_of(normalize_title(words[0]))
    return found


def sort_of(t):
    if not t:
        return None
    if t in KANA_TITLES or "フリガナ" in t or "ふりがな" in t or t.endswith("カナ"):
        return "kana"
    for tier, words in enumerate(EXAM_TIERS):
        if t in words:
            return "exam%d" % tier
    if t in NAME_TITLES:
        return "name"
    if t in CODE_TITLES:
        return "code"
    if t in SCORE_TITLES:
        return "score"
    if YEAR_TITLE.match(t) or ATTEMPT_TITLE.match(t):
        return "subject"
    subject = re.sub(r"(の)?(点数|得点|点|成績|素点)$", "", t)
    if subject in SUBJECTS:
        return "subject"
    if t in OTHER_TITLES:
        return "other"
    return None


def is_title_row(cells):
    """At least two cells a person reads as column titles."""
    sorts = [title_sort(c) for c in cells if visible(c)]
    return sum(s is not None for s in sorts) >= 2 and not any(is_plain_number(c) for c in cells)


def is_unknown_title_row(cells, later):
    """A row of words the person does not know but reads as column titles
    all the same: two or more text cells above rows that hold numbers in
    columns where this row holds words."""
    texts = [i for i, c in enumerate(cells) if visible(c)]
    if len(texts) < 2 or any(is_plain_number(cells[i]) or is_absence(cells[i]) for i in texts):
        return False
    for row in later[:3]:
        numbers = [i for i, c in enumerate(row) if is_plain_number(c)]
        if len([c for c in row if visible(c)]) >= 2 and any(i in texts for i in numbers):
            return True
    return False


# ------------------------------------------------------------ layout ---

@dataclass
class Layout:
    """The columns as a person reads them."""
    roles: dict                      # role -> column index, or None when the table has none
    subjects: list = field(default_factory=list)   # [(index, title)]: a score column per subject
    header: int = None               # index of the title row among the rows, if any
    by: str = "default"              # default, titles, contents
    certain: bool = True             # one column for each role, titles and contents agree

    @property
    def lacks(self):
        lacking = {r for r in ROLES if self.roles.get(r) is None}
        return lacking | ({"score"} if self.subjects else set())

    def is_tallyweaves(self):
        """Whether tallyweave's fixed columns are the ones the person reads."""
        return not self.subjects and all(self.roles.get(r) == DEFAULT[r] for r in ROLES)


def column_contents(rows, index):
    """How a column reads by its contents: empty, number, kana, code or text."""
    cells = [visible(r[index]) for r in rows if index < len(r) and visible(r[index])]
    if not cells:
        return "empty"
    numbers = sum(is_plain_number(c) or is_absence(c) for c in cells)
    if numbers >= 0.7 * len(cells):
        return "number"
    if sum(looks_like_code(c) for c in cells) >= 0.7 * len(cells):
        return "code"
    if all(re.fullmatch(r"[\u30a0-\u30ff\u3040-\u309f\uff66-\uff9f 　]+", c) for c in cells):
        return "kana"
    return "text"


def looks_like_code(text):
    """A class, a birthday, a teacher's mark: short, or digits with marks."""
    t = unicodedata.normalize("NFKC", text)
    return bool(re.fullmatch(r"[0-9A-Za-z\-/.*]{1,10}", t) and not NUMBER.fullmatch(t)
                or re.fullmatch(r"\d+(組|年|年[A-Za-z\d]+組)|[A-Za-z\d]+組|[男女]|[HRSh]\d+\.\d+\.\d+", t))


def integers(rows, index):
    values = [read_number(r[index]) for r in rows if index < len(r)]
    values = [v for v in values if isinstance(v, float)]
    return values and all(v == int(v) for v in values)


def by_contents(rows, columns, roles, fixed=()):
    """Fills the roles still open from columns with no known title."""
    kinds = {i: column_contents(rows, i) for i in columns}
    free = [i for i in columns if i not in roles.values() and i not in fixed]
    numbers = [i for i in free if kinds[i] == "number"]
    if roles.get("exam") is None:
        ints = [i for i in numbers if integers(rows, i)]
        if ints:
            # Of several, the one whose numbers are all different and largest.
            ints.sort(key=lambda i: (-distinct(rows, i), -magnitude(rows, i)))
            roles["exam"] = ints[0]
            numbers.remove(ints[0])
    if roles.get("score") is None and numbers:
        roles["score"] = numbers[0]
    texts = [i for i in free if kinds[i] in ("text", "kana") and i not in roles.values()]
    if roles.get("name") is None:
        plain = [i for i in texts if kinds[i] == "text"] or texts
        if plain:
            roles["name"] = plain[0]
    if roles.get("code") is None:
        rest = [i for i in free if kinds[i] in ("code", "text", "empty") and i not in roles.values()]
        if rest:
            rest.sort(key=lambda i: (kinds[i] != "code", kinds[i] == "empty", i))
            roles["code"] = rest[0]
    return kinds


def distinct(rows, index):
    values = [visible(r[index]) for r in rows if index < len(r) and visible(r[index])]
    return len(set(values)) / max(1, len(values))


def magnitude(rows, index):
    values = [abs(read_number(r[index])) for r in rows if index < len(r)
              and isinstance(read_number(r[index]), float)]
    return sum(values) / max(1, len(values))


def data_rows(all_rows, start):
    """Rows below the titles with two or more cells filled: what the columns
    hold."""
    return [r for r in all_rows[start:] if sum(1 for c in r if visible(c)) >= 2
            and not any(visible(c) in SUMMARY_WORDS for c in r)]


def find_layout(all_rows):
    """The person's columns for a table, given each row's visible cells."""
    header = None
    for i, cells in enumerate(all_rows):
        if any(is_plain_number(c) for c in cells[:1]) and sum(1 for c in cells if visible(c)) >= 2:
            break  # data begins: no title row above it
        if is_title_row(cells) or is_unknown_title_row(cells, [r for r in all_rows[i + 1:i + 4]]):
            header = i
            break
    width = max((len(r) for r in all_rows), default=0)
    columns = list(range(width))
    if header is None:
        rows = data_rows(all_rows, 0)
        kinds = {i: column_contents(rows, i) for i in columns}
        if fits_default(kinds, width):
            return Layout(dict(DEFAULT), by="default")
        roles = {}
        by_contents(rows, columns, roles)
        return Layout({r: roles.get(r) for r in ROLES}, by="contents", certain=False)
    titles = all_rows[header]
    rows = data_rows(all_rows, header + 1)
    sorts = {i: title_sort(titles[i]) if i < len(titles) else None for i in columns}
    roles, doubt = {}, False
    exams = sorted((int(s[4]), i) for i, s in sorts.items() if s and s.startswith("exam"))
    if exams:
        roles["exam"] = exams[0][1]
        doubt |= len(exams) > 1
    for role in ("name", "code", "score"):
        named = [i for i, s in sorts.items() if s == role]
        if named:
            roles[role] = named[0]
            doubt |= len(named) > 1
    subjects = [(i, visible(titles[i])) for i, s in sorts.items() if s == "subject"]
    if roles.get("score") is None and len(subjects) == 1:
        roles["score"] = subjects[0][0]
        subjects = []
    elif roles.get("score") is not None:
        subjects = []
    if roles.get("code") is None and len(exams) > 1:
        # A school-wide number that is not the exam number tells pupils
        # apart: the person takes it as the individual code.
        spare = [i for tier, i in exams[1:] if tier == 2]
        if spare:
            roles["code"] = spare[0]
    unknown = [i for i, s in sorts.items() if s is None]
    named_all = all(roles.get(r) is not None for r in ROLES) and not subjects
    by_contents(rows, unknown, roles, fixed=[i for i, _ in subjects])
    layout = Layout({r: roles.get(r) for r in ROLES}, subjects, header, "titles")
    layout.certain = named_all and not doubt and agrees(rows, layout.roles)
    return layout


def fits_default(kinds, width):
    return (width >= 4 and kinds.get(0) == "number" and kinds.get(1) in ("text", "kana", "code")
            and kinds.get(3) in ("number", "empty"))


def agrees(rows, roles):
    """Whether the columns' contents fit the roles their titles give."""
    exam, score = column_contents(rows, roles["exam"]), column_contents(rows, roles["score"])
    return exam in ("number", "empty") and score in ("number", "empty")


# ------------------------------------------------------------ pupils ---

SEVERAL = "several"   # a score the report cannot show: one per subject


@dataclass(frozen=True)
class Pupil:
    table: int       # letter index, A = 0
    line: int
    name: str
    code: str
    exam: object     # float, None or str (see read_number)
    score: object    # float, None, str, or SEVERAL
    nameless: bool = False

    @functools.cached_property
    def identity(self):
        if self.nameless:
            # No name to tell pupils by: each line stands for itself.
            return "#%d" % self.table, "%d" % self.line
        return fold(self.name), fold(self.code)


@dataclass
class TableReading:
    pupils: list = field(default_factory=list)
    others: list = field(default_factory=list)   # (line, cells) of rows that are no pupil
    layout: Layout = field(default_factory=lambda: Layout(dict(DEFAULT)))
    notes: list = field(default_factory=list)    # (rule, line, what) where the model and the intent differ
    subject_scores: dict = field(default_factory=dict)   # line -> {subject title: score}, per subject

    @property
    def mapping(self):
        return self.layout.roles


def cell_at(cells, index):
    return visible(cells[index]) if index is not None and index < len(cells) else ""


def is_summary(cells, name):
    return any(visible(c) in SUMMARY_WORDS for c in cells) or (name and starts_with_summary(name)
                                                                and not name.isascii())


def holds_value(text):
    return has_digit(text) or is_absence(text)


def is_pupil(cells, layout):
    """A row that stands for a pupil: a name (where the table has names)
    that is no title or summary word, and a digit or an absence mark in its
    exam number or a score."""
    roles = layout.roles
    name = cell_at(cells, roles["name"])
    if roles["name"] is not None:
        if not name or is_summary(cells, name) or title_sort(name) not in (None, "other", "subject"):
            return False
    elif any(starts_with_summary(c) for c in cells if visible(c)) or sum(1 for c in cells if visible(c)) < 2:
        return False  # with no names, a title or a note is a row of one cell
    scores = [roles["score"]] + [i for i, _ in layout.subjects]
    return holds_value(cell_at(cells, roles["exam"])) or any(holds_value(cell_at(cells, i)) for i in scores)


def read_table(index, rows, layout=None):
    """rows: objects with .line, .texts() (the cells as shown) and .role
    (what the generator meant). Returns the person's TableReading; layout
    keeps the columns read before some rows were emptied."""
    cells_of = [row.texts() for row in rows]
    layout = layout or find_layout(cells_of)
    reading = TableReading(layout=layout)
    for i, row in enumerate(rows):
        cells = cells_of[i]
        if i == layout.header:
            reading.others.append((row.line, cells))
            continue
        pupil = is_pupil(cells, layout)
        if pupil != (row.role == "pupil"):
            reading.notes.append(("R4", row.line, "meant as %s, %s by the person's reading" %
                                  (row.role, "a pupil" if pupil else "no pupil")))
        if not pupil:
            reading.others.append((row.line, cells))
            continue
        m = layout.roles
        score = SEVERAL if layout.subjects else read_number(cell_at(cells, m["score"]))
        if layout.subjects:
            reading.subject_scores[row.line] = {t: read_number(cell_at(cells, i)) for i, t in layout.subjects}
        reading.pupils.append(Pupil(index, row.line, cell_at(cells, m["name"]), cell_at(cells, m["code"]),
                                    read_number(cell_at(cells, m["exam"])), score, m["name"] is None))
    return reading


def expected_rows(readings):
    """The report a person expects: for each pupil (by identity), the lines
    that should fill each table's columns."""
    rows = {}
    for reading in readings:
        for p in reading.pupils:
            rows.setdefault(p.identity, {}).setdefault(p.table, []).append(p)
    return rows


def shows_exam(shown, exam):
    """Whether an exam number shown (int, or None for asterisks) is the
    person's number."""
    return (isinstance(exam, float) and shown is not None and exam == int(exam)
            and shown == int(exam))


def shows_score(shown, score):
    """Whether a score shown (float, or None for asterisks) is the person's:
    the report shows two decimals, so a score written with more (0.253, an
    average of 85.3333…) reads otherwise there than in the table."""
    return (isinstance(score, float) and shown is not None and abs(shown - score) <= 0.005 + 1e-6
            and abs(round(score, 2) - score) <= 1e-9 * max(1.0, abs(score)))
