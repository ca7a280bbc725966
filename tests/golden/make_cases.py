#!/usr/bin/env python3
"""Writes the golden end-to-end cases under cases/.

Each case is described here in readable UTF-8: the tables, what the user
types, and what the program must leave behind, worked out by hand from the
program's documented behaviour. This script turns them into the exact bytes
(code page 932 via Python's own codec, CR LF line ends) that run_case.cmake
compares with the real program's output. Run it after changing a case and
commit the files it writes.
"""
import pathlib
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent
CASES = HERE / "cases"
CRLF = b"\r\n"
DATE = b"Mon Dec 14 09:30:00 2026      "  # masked when compared


def sj(text):
    return text.encode("cp932")


def line(text=""):
    return (sj(text) if isinstance(text, str) else text) + CRLF


def i(value, width):
    text = str(value)
    return text.rjust(width) if len(text) <= width else "*" * width


def f62(value):
    single = struct.unpack("f", struct.pack("f", value))[0]
    text = "%.2f" % single
    return text.rjust(6) if len(text) <= 6 else "******"


def table(*lines):
    return b"".join(line(l) for l in lines)


# --- console texts -------------------------------------------------------

BANNER = b"".join([
    line(), line(), line(" " + "=" * 50),
    line("  A, B, C, D 最大４つの成績を統合します [ 151127 ]"),
    line(" " + "=" * 50),
    line("  ◆ 入力データは csv形式 で"),
    line(" " * 7 + "受験番号, 氏名, 個別記号, 得点"),
    line(" " * 4 + "が必要です。"),
    line("  ◆ 統合には氏名と個別記号をindexに用います。受験番号は用いません。"),
    line("  ◆ 個別記号とは、10文字以下のクラス名、生年月日、担任名などで"),
    line(" " * 4 + "同姓同名を区別するために用います。いなければ全員同じ文字でも"),
    line(" " * 4 + "大丈夫です。"),
])
PROMPT_A = CRLF + sj(" 試験 A の成績: ")
PROMPT_B = CRLF + sj(" 試験 B の成績 : ")


def prompt_optional(letter):
    return CRLF + line(f" 試験 {letter} の成績 ") + sj("   データがなければリターンしてください : ")


def report_name_line(name):
    return CRLF + line("     > A-B-C-D マージテーブル： " + name)


def count_a(n):
    return CRLF + line("     > A 受験者：" + i(n, 7))


def count_next(letter, n, total):
    return line(f"     > {letter} 受験者：" + i(n, 7)) + line("       延べ受験者：" + i(total, 5))


def grand_total(n):
    return CRLF + CRLF + line(" 　　受験者総数：" + i(n, 7))


def distinct_console(n):
    return line("   真の受験者数：" + i(n, 7) + "  (２つ以上志願しても１名と数える)") + line(" " + "-" * 40)


CLOSING = CRLF * 3 + sj("     よければリターンしてください・・・・・")
PRESS_RETURN = sj(" " * 10 + "リターンしてください")

# --- report texts --------------------------------------------------------


def header(name):
    return (line(" TALLYWEAVE [ 151127 ]") + line(b" DATE : " + DATE) +
            line(" OUTPUT (A のファイル)：" + name) + line(" " + "=" * 62))


def report_count_a(n):
    return CRLF + line(" A 受験者：" + i(n, 7))


def report_file_line(letter, answer):
    return line(f" {letter} のファイル： " + answer[:30].ljust(30))


def report_count(letter, n):
    return line(f" {letter} 受験者：" + i(n, 7))


def summary(total, distinct):
    return (CRLF + CRLF + line("  受験者総数：" + i(total, 7)) + CRLF +
            line(" □ 受験番号 0 は、その方式に登録されていません。") +
            line(" □ 得点 0 は、欠席または 0点のどちらか分かりません。") +
            line(" □ 入力ファイルの欠席者得点を -1 などの負の値とすると区別できます。") + CRLF +
            line(" 真の受験者数：" + i(distinct, 7) + "  (２つ以上志願しても１名と数える)"))


COLUMN_HEADER = CRLF + CRLF + line("NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数")


def row(number, name, code, columns, count):
    """columns: {table letter: (exam number, score)}"""
    text = i(number, 4) + "," + (name.rstrip(" ") or " ") + "," + (code.rstrip(" ") or " ")
    for letter in "ABCD":
        examno, score = columns.get(letter, (0, 0.0))
        text += "," + i(examno, 7) + "," + f62(score)
    return line(text + "," + str(count))


# --- whole runs ----------------------------------------------------------


def finished_console(report_name, counts, distinct):
    """The console of a run that reads tables with `counts` (A first, at
    least A and B), answers the next optional prompt with a blank when
    fewer than four, and finishes."""
    text = BANNER + PROMPT_A + report_name_line(report_name) + count_a(counts[0])
    total = counts[0]
    for letter, n in zip("BCD", counts[1:]):
        total += n
        prompt = PROMPT_B if letter == "B" else prompt_optional(letter)
        text += prompt + count_next(letter, n, total)
    if len(counts) < 4:
        text += prompt_optional("ABCD"[len(counts)])
    return text + grand_total(total) + distinct_console(distinct) + CLOSING


def finished_report(report_name, a_count, later_tables, distinct):
    """The report of such a run up to its column header; `later_tables` are
    the (answer, count) of tables B, C and D as far as they were read."""
    text = header(report_name) + report_count_a(a_count)
    total = a_count
    for letter, (answer, n) in zip("BCD", later_tables):
        total += n
        text += report_file_line(letter, answer) + report_count(letter, n)
    return text + summary(total, distinct) + COLUMN_HEADER


# --- cases ---------------------------------------------------------------


def write_case(name, answers, inputs, status, console, files=None, stderr=None, absent=()):
    case = CASES / name
    shutil.rmtree(case, ignore_errors=True)
    (case / "expected").mkdir(parents=True)
    (case / "answers").write_bytes(answers)
    if inputs:
        (case / "input").mkdir()
        for file_name, data in inputs.items():
            (case / "input" / file_name).write_bytes(data)
    (case / "expected" / "status").write_text(f"{status}\n")
    (case / "expected" / "console").write_bytes(console)
    if stderr is not None:
        (case / "expected" / "stderr").write_bytes(stderr)
    if files:
        (case / "expected" / "files").mkdir()
        for file_name, data in files.items():
            (case / "expected" / "files" / file_name).write_bytes(data)
    if absent:
        (case / "expected" / "absent").write_text("".join(n + "\n" for n in absent))


def two_tables():
    kokugo = table("受験番号,氏名,個別記号,得点",
                   "20119,山田太郎,1986.12.2, 282.0",
                   "22020,佐藤はなこ,1986.8.2, 231",
                   "20121,鈴木一郎,3A,66.7",
                   "")
    sugaku = table("1001,佐藤はなこ,1986.8.2,75.5",
                   "1002,田中次郎,3B,-1",
                   "1003,山田太郎,1986.12.2,90")
    # An old report of the same name, longer than the new one: nothing of
    # it may survive.
    old_report = b"old report line\r\n" * 800
    console = finished_console("kokugo.TBL.csv", [3, 3], 4)
    report = (finished_report("kokugo.TBL.csv", 3, [("sugaku.csv", 3)], 4) +
              row(1, "山田太郎", "1986.12.2", {"A": (20119, 282.0), "B": (1003, 90.0)}, 2) +
              row(2, "佐藤はなこ", "1986.8.2", {"A": (22020, 231.0), "B": (1001, 75.5)}, 2) +
              row(3, "鈴木一郎", "3A", {"A": (20121, 66.7)}, 1) +
              row(4, "田中次郎", "3B", {"B": (1002, -1.0)}, 1))
    write_case("two_tables", b"kokugo.csv\r\nsugaku.csv\r\n\r\n\r\n",
               {"kokugo.csv": kokugo, "sugaku.csv": sugaku, "kokugo.TBL.csv": old_report},
               0, console, {"kokugo.TBL.csv": report})


def four_tables():
    a = table("1,青木,1A,50", "2,伊藤,1A,60", "3, 青木,1A,70", "0.4,上田,,80")
    b = table("11,伊藤,1A,61.25", "12,江藤,1B,1000", "-3,青木,1A,55")
    c = table("21,小野,1C,45.125", "22,伊藤,1A,62")
    d = table("31,伊藤,1A,63", "32,小野,1C,0.005", "12345678,加藤,1D,99.999")
    console = finished_console("a.TBL.csv", [4, 3, 2, 3], 7)
    report = (finished_report("a.TBL.csv", 4, [("b.csv", 3), ("c.csv", 2), ("d.csv", 3)], 7) +
              row(1, "青木", "1A", {"A": (1, 50.0), "B": (-3, 55.0)}, 2) +
              row(2, "伊藤", "1A", {"A": (2, 60.0), "B": (11, 61.25), "C": (22, 62.0),
                                   "D": (31, 63.0)}, 4) +
              row(3, " 青木", "1A", {"A": (3, 70.0)}, 1) +
              row(4, "上田", "", {"A": (0, 80.0)}, 1) +
              row(5, "江藤", "1B", {"B": (12, 1000.0)}, 1) +
              row(6, "小野", "1C", {"C": (21, 45.125), "D": (32, 0.005)}, 2) +
              row(7, "加藤", "1D", {"D": (12345678, 99.999)}, 1))
    write_case("four_tables", b"a.csv\nb.csv\nc.csv\nd.csv\n\n",
               {"a.csv": a, "b.csv": b, "c.csv": c, "d.csv": d}, 0, console,
               {"a.TBL.csv": report})


def no_dot():
    console = (BANNER + PROMPT_A + CRLF +
               line(' Oh No> データファイル名に拡張子を示すドット"."が含まれていません！') +
               line(' OH NO > ドット"."を含む名前に変更してください。') + PRESS_RETURN)
    write_case("no_dot_in_table_a", b"nodot\n\n", {"nodot": table("1,X,1A,10")}, 1, console)


def missing_table_a():
    stderr = (b"At line 1 of file run.cpp (unit = 1, file = '')\n"
              b"Runtime error: File 'missing.csv' does not exist\n")
    write_case("missing_table_a", b"missing.csv\n", None, 2, BANNER + PROMPT_A, stderr=stderr,
               absent=["missing.TBL.csv"])


def format_error():
    a = table("1,X,1A,10", "2,Y,1A,20", "3,Z,B")
    console = (BANNER + PROMPT_A + report_name_line("a.TBL.csv") + CRLF +
               line(" >>エラー: " + i(3, 5) + i(2, 3) + "  " + "3,Z,B".ljust(50)) + CRLF +
               line(" データ形式は次のようにして下さい．") + CRLF +
               line("    受験番号,氏名,生年月日,得点") +
               line("    20119,山田太郎,1986.12.2, 282.0") +
               line("    22020,佐藤はなこ,1986.8.2, 231") + CRLF + PRESS_RETURN)
    write_case("format_error", b"a.csv\n\n", {"a.csv": a}, 1, console,
               {"a.TBL.csv": header("a.TBL.csv")})


def console_input_ends():
    stderr = (b"At line 1 of file run.cpp (unit = 5, file = 'stdin')\n"
              b"Runtime error: End of file\n")
    console = BANNER + PROMPT_A + report_name_line("a.TBL.csv") + count_a(1) + PROMPT_B
    write_case("console_input_ends", b"a.csv\n", {"a.csv": table("1,X,1A,10")}, 2, console,
               {"a.TBL.csv": header("a.TBL.csv") + report_count_a(1)}, stderr=stderr)


def no_accepted_lines():
    # Header lines, empty lines and lines whose first number is zero only.
    empty = table("受験番号,氏名,個別記号,得点", "", "0,零,1A,50", ",空,1A,60")
    long_answer = "a_rather_long_table_file_name_for_d.csv"
    console = finished_console("a.TBL.csv", [0, 0, 0, 0], 0)
    report = finished_report("a.TBL.csv", 0, [("b.csv", 0), ("a.csv", 0), (long_answer, 0)], 0)
    write_case("no_accepted_lines", ("a.csv\nb.csv\na.csv\n" + long_answer + "\n\n").encode(),
               {"a.csv": empty, "b.csv": b"", long_answer: empty}, 0, console,
               {"a.TBL.csv": report})


def main():
    no_accepted_lines()
    two_tables()
    four_tables()
    no_dot()
    missing_table_a()
    format_error()
    console_input_ends()


if __name__ == "__main__":
    main()
