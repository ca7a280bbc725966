"""What a person reads in a table opened in a spreadsheet, and the report
that person expects.

The input is the text of each cell as the spreadsheet shows it, never the
file's bytes: the encoding, quotes, separators and line ends are already
undone. From those cells this module decides which rows hold the columns'
names, which rows are pupils, and what each pupil's cells say; then which
pupils are the same person and what the merged report should hold.
"""

import re
from dataclasses import dataclass, field

INVISIBLE = " \t\u3000"
HEADER_WORDS = {
    "exam": ["受験番号", "受検番号", "番号", "出席番号", "学籍番号", "整理番号", "No", "ID"],
    "name": ["氏名", "名前", "生徒名", "生徒氏名", "受験者名", "姓名", "Name"],
    "code": ["個別記号", "記号", "組", "クラス", "学級", "年組", "生年月日", "誕生日", "担任", "担任名",
             "Class", "Code"],
    "score": ["得点", "点数", "点", "成績", "Score", "Points"],
}
FOOTER_WORDS = ["平均", "平均点", "合計", "合計点", "計", "総計", "小計", "最高点", "最高", "最低点", "最低",
                "受験者数", "人数", "標準偏差", "中央値"]
ABSENCE_WORDS = {"欠席", "欠", "欠試", "未受験", "未", "病欠", "公欠", "なし", "無"}
DASHES = set("-－ー−‐―")
ROLES = ("exam", "name", "code", "score")
DEFAULT_MAPPING = {"exam": 0, "name": 1, "code": 2, "score": 3}
# Forms a number may be typed in, read as their ASCII forms.
NUMBER_FORMS = str.maketrans("０１２３４５６７８９．－ー−", "0123456789.---")
NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def visible(text):
    """A cell as a person sees it: no blanks at either end."""
    return text.strip(INVISIBLE)


def fold(text):
    """Full-width ASCII forms as ASCII, for telling who is who."""
    return "".join(chr(ord(c) - 0xFEE0) if "\uff01" <= c <= "\uff5e" else c for c in text)


def has_digit(text):
    return any(c.isdigit() and (c.isascii() or "０" <= c <= "９") for c in text)


def is_absence(text):
    text = visible(text)
    return text in ABSENCE_WORDS or (text != "" and set(text) <= DASHES)


def starts_with_word(cell, words):
    cell = visible(cell)
    for word in words:
        if word.isascii():
            if cell.lower().startswith(word.lower()):
                return True
        elif cell.startswith(word):
            return True
    return False


def read_number(text):
    """A number cell: a float, None for no value, or the text itself when
    it holds a digit but is no number (A123, 80/100, 1.2.3)."""
    text = visible(text)
    if text == "" or is_absence(text):
        return None
    plain = text.replace('"', "").translate(NUMBER_FORMS)
    # A unit or note in non-ASCII characters around the number: 80点.
    plain = re.sub(r"^[^\x00-\x7f]+|[^\x00-\x7f]+$", "", plain).strip(INVISIBLE)
    if NUMBER.fullmatch(plain):
        return float(plain)
    return text


@dataclass(frozen=True)
class Pupil:
    table: int       # letter index, A = 0
    line: int
    name: str
    code: str
    exam: object     # float, None or str (see read_number)
    score: object

    @property
    def identity(self):
        return fold(self.name), fold(self.code)


@dataclass
class TableReading:
    pupils: list = field(default_factory=list)
    others: list = field(default_factory=list)   # (line, cells) of rows that are no pupil
    mapping: dict = field(default_factory=lambda: dict(DEFAULT_MAPPING))
    notes: list = field(default_factory=list)    # (rule, line, what) where a rule and the intent differ


def cell_at(cells, index):
    return visible(cells[index]) if index < len(cells) else ""


def header_mapping(cells, mapping):
    """The columns a header row names, or None when the row is no header."""
    if has_digit(cell_at(cells, mapping["exam"])):
        return None
    named = {}
    words = 0
    for i, cell in enumerate(cells):
        for role in ROLES:
            if starts_with_word(cell, HEADER_WORDS[role]):
                words += 1
                named.setdefault(role, i)
                break
    return named if words >= 2 else None


def is_footer(cells, name):
    return any(visible(c) in FOOTER_WORDS for c in cells) or starts_with_word(name, FOOTER_WORDS)


def is_header_word(cell):
    cell = visible(cell).lower()
    return any(cell == w.lower() for words in HEADER_WORDS.values() for w in words)


def is_pupil(cells, mapping):
    # A name cell that is a header word is no pupil; one that only begins
    # with one is (Nomura, Ida), unlike a footer word, which a name cell
    # may not even begin with.
    name = cell_at(cells, mapping["name"])
    if not name or is_footer(cells, name) or is_header_word(name):
        return False
    return any(has_digit(cell_at(cells, mapping[r])) or is_absence(cell_at(cells, mapping[r]))
               for r in ("exam", "score"))


def read_table(index, rows):
    """rows: objects with .line, .texts() (the cells as shown) and .role
    (what the generator meant). Returns the person's TableReading."""
    reading = TableReading()
    for row in rows:
        cells = row.texts()
        named = header_mapping(cells, reading.mapping)
        if named is not None:
            if all(r in named for r in ROLES):
                reading.mapping = named
            reading.others.append((row.line, cells))
            continue
        pupil = is_pupil(cells, reading.mapping)
        if pupil != (row.role == "pupil"):
            reading.notes.append(("R4", row.line, "meant as %s, %s by the rule" %
                                  (row.role, "a pupil" if pupil else "no pupil")))
        if not pupil:
            reading.others.append((row.line, cells))
            continue
        m = reading.mapping
        reading.pupils.append(Pupil(index, row.line, cell_at(cells, m["name"]), cell_at(cells, m["code"]),
                                    read_number(cell_at(cells, m["exam"])),
                                    read_number(cell_at(cells, m["score"]))))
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
    """Whether a score shown (float, or None for asterisks) is the person's,
    to the report's two decimals."""
    return isinstance(score, float) and shown is not None and abs(shown - score) <= 0.005 + 1e-6
