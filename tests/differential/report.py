"""What a tallyweave run left: its merged rows, or where and why it stopped.

Reads the report file (CP932, CR LF; the merged rows follow the line that
begins with "NO,") and the console, and turns them into plain values: the
name and code a row shows, decoded as a spreadsheet would decode the report,
and the exam number and score of each table's columns.
"""

import re
from dataclasses import dataclass

INVISIBLE = " \t\u3000"
FORMAT_STOP = " >>エラー: ".encode("cp932")
OVERFLOW_STOP = " メモリオーバーです:".encode("cp932")
FIVE_STOP = "  >> ERROR 受験回数: ".encode("cp932")
NO_DOT_STOP = " Oh No> ".encode("cp932")
COUNT_LINE = re.compile(rb"^ [ABCD] " + "受験者：".encode("cp932"))
# The four tables' columns of a row: ",%7d,%6.2f" each, then ",%1d".
TAIL = re.compile(rb"((?:,[ 0-9*-]{7},[ 0-9.*-]{6}){4}),([0-9])$")


def shown_text(raw):
    """A name or code of the report as a person sees it in a spreadsheet."""
    return raw.decode("cp932", errors="replace").strip(INVISIBLE)


@dataclass
class ReportRow:
    number: int
    name: str
    code: str
    columns: list    # per table: (exam number or None for *******, score or None for ******)
    count: int
    raw: bytes

    def has(self, table):
        """Whether the table's columns hold a record (a record of exam 0
        and score 0.00 cannot be told from none)."""
        return self.columns[table] != (0, 0.0)


def parse_number(field, kind):
    field = field.strip()
    if set(field) == {ord("*")}:
        return None
    return kind(field)


def parse_rows(report):
    """The merged rows of a report, or None when it has no "NO," line."""
    lines = report.split(b"\r\n")
    starts = [i for i, line in enumerate(lines) if line.startswith(b"NO,")]
    if not starts:
        return None
    rows = []
    for line in lines[starts[0] + 1:]:
        if not line:
            continue
        tail = TAIL.search(line)
        head = line[:tail.start()]
        number, name, code = head.split(b",", 2)
        fields = tail.group(1).split(b",")[1:]
        columns = [(parse_number(fields[2 * k], int), parse_number(fields[2 * k + 1], float))
                   for k in range(4)]
        rows.append(ReportRow(int(number), shown_text(name), shown_text(code), columns,
                              int(tail.group(2)), line))
    return rows


@dataclass
class Stop:
    why: str            # format, overflow, five, no_dot, failure, other
    table: int = None   # letter index of the table being read, where known
    line_text: bytes = b""   # the line as the format report shows it (50 bytes)
    name10: bytes = b""      # the first 10 bytes of the name in the five-records line
    exams: dict = None       # letter index -> exam number the five-records line shows
    message: str = ""


def tables_finished(report):
    return sum(1 for line in report.split(b"\r\n") if COUNT_LINE.match(line))


def parse_stop(status, console, stderr, report):
    """How the run ended early, or None for a complete run."""
    if status == 0:
        return None
    if FORMAT_STOP in console:
        at = console.index(FORMAT_STOP) + len(FORMAT_STOP)
        line = console[at + 10:at + 60]
        return Stop("format", tables_finished(report), line_text=line,
                    message="format report: " + line.decode("cp932", "replace").rstrip())
    if OVERFLOW_STOP in console:
        return Stop("overflow", tables_finished(report), message="more than 5000 records")
    if FIVE_STOP in console:
        at = console.index(FIVE_STOP)
        line = console[at:console.index(b"\r\n", at) if b"\r\n" in console[at:] else None]
        # Exam numbers in 6 columns each, in the order D, C, A, B.
        numbers = [parse_number(line[24 + 6 * i:30 + 6 * i], int) for i in range(4)]
        exams = {t: x for t, x in zip((3, 2, 0, 1), numbers) if x}
        return Stop("five", name10=line[49:59], exams=exams, message="more than four records of one pupil")
    if NO_DOT_STOP in console:
        return Stop("no_dot", 0, message="no dot in table A's name")
    text = stderr.decode("utf-8", "replace").strip().splitlines()
    return Stop("failure" if status == 2 else "other",
                message=(text[-1] if text else "exit status %d" % status))
