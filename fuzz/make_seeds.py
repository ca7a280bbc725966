#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora (fuzz/corpus/<target>/seed-*).

The targets read their inputs through FuzzedDataProvider: integers and
booleans are taken from the end of the input, strings from the front. The
Encoder below makes inputs in that form, so that each seed says in plain
words which scenario it starts the fuzzer from. The calls mirror the order
in which each target consumes its input; keep them in step with the targets.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Encoder:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the target consumes them

    def int(self, lo, hi, value):
        span = hi - lo
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        offset = value - lo
        assert 0 <= offset <= span
        # The first byte taken from the end is the most significant.
        for i in range(count):
            self.back.append((offset >> (8 * (count - 1 - i))) & 0xFF)

    def bool(self, value):
        self.back.append(1 if value else 0)

    def uint32(self, value):
        self.int(0, 0xFFFFFFFF, value)

    def string(self, data, max_length):
        data = data if isinstance(data, bytes) else data.encode("cp932")
        assert len(data) <= max_length
        self.front += data.replace(b"\\", b"\\\\")
        if len(data) < max_length:
            self.front += b"\\n"  # a backslash and another byte end the string

    def remaining(self, data):
        self.front += data

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, data):
    directory = os.path.join(HERE, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "seed-" + name), "wb") as out:
        out.write(data)


# --- table_fuzz ---------------------------------------------------------------

def table_seed(table, repeats=1, storage=None, sizes=(), error_at=None, extra_start=0):
    e = Encoder()
    e.bool(storage is None)
    if storage is not None:
        e.int(1, 100, storage)
    e.int(0, 4, len(sizes))
    for size in sizes:
        e.int(1, 200, size)
    e.int(0, 7, 0 if error_at is not None else 1)
    e.int(0, 0xFFFF, error_at or 0)
    e.int(-2, 82, extra_start)
    e.int(0, 15, 0 if repeats > 1 else 1)
    if repeats > 1:
        e.int(1, 5200, repeats)
    e.remaining(table)
    return e.bytes()


def sjis(text):
    return text.encode("cp932")


def table_seeds():
    worked = sjis("受験番号,氏名,生年月日,得点\r\n20119,山田太郎,1986.12.2, 282.0\r\n"
                  "22020,佐藤はなこ,1986.8.2, 231\r\n")
    write("table_fuzz", "worked", table_seed(worked))
    write("table_fuzz", "worked-choppy", table_seed(worked, storage=7, sizes=(1, 3, 80)))
    write("table_fuzz", "numbers", table_seed(
        b"1,a,b,66.7\n2,a,b,123456789\n3,a,b,.5\n4,a,b,-\n5,a,b,--5\n6,a,b,1e5\n"
        b"7,a,b,0.000000000000000000000000000001\n8,a,b,99999999999999999999999999999999999999999\n"
        b"20119.5,a,b,1\n-2.5,a,b,1\n0.4,a,b,1\n3000000000,a,b,1\n1,2,3,4,5,6,7,8,9,10,11,12\n",
        extra_start=25))
    write("table_fuzz", "line-ends", table_seed(
        b"1,a,b,1\r2,a,b,2\r\n\r\n3,a,b,3\n" + b"x" * 79 + b"9\r4,a,b,4\n" + b"5,a,b," + b"7" * 100 + b"\r"
        + b"6,a,b,6", storage=13, sizes=(5, 81)))
    write("table_fuzz", "read-error", table_seed(b"1,a,b,1\r\n2,a,b,2\r\n" * 3, error_at=20))
    write("table_fuzz", "malformed", table_seed(b"1,a,b,1\r\n1,A,B\r\n"))
    write("table_fuzz", "capacity", table_seed(b"1,a,b,1\n", repeats=5001))
    write("table_fuzz", "bytes", table_seed(bytes(range(256)) + b"\r\n\x00\x1a1,\x00,\xff,\x1a2\r\n"))


# --- fields_fuzz --------------------------------------------------------------

def float_bits(value):
    import struct
    return struct.unpack("<I", struct.pack("<f", value))[0]


def fields_seeds():
    e = Encoder()
    e.bool(False)
    for value in (282.0, 73.5, 0.5, 0.0, -0.0, -0.004, -0.006, -99.99, -100.0, 0.125, 82.375,
                  2.675, 12.345, 999.995, 1000.0, float("nan"), float("inf"), float("-inf"),
                  1e-45, 3.4e38):
        e.uint32(float_bits(value))
    write("fields_fuzz", "row-fields", e.bytes())

    # The merged-row statement: i4,1h,,a,1h,,a,4(1h,,i7,1h,f6.2),1h,,i1
    e = Encoder()
    e.bool(True)
    items = [("I", 4, 12), ("H", ","), ("A", sjis("山田太郎")), ("H", ","), ("A", b"3A")]
    for _ in range(4):
        items += [("H", ","), ("I", 7, 20119), ("H", ","), ("F", 6, 2, 282.0)]
    items += [("H", ","), ("I", 1, 2)]
    items = items[:24]
    e.int(0, 24, len(items))
    for i, item in enumerate(items):
        if i > 0:
            e.bool(True)
        kind = item[0]
        if kind == "H":
            e.int(0, 8, 1)
            e.string(item[1], 20)
            e.bool(True)
        elif kind == "I":
            e.int(0, 8, 5)
            e.int(1, 15, item[1])
            e.int(-2**31, 2**31 - 1, item[2])
            e.bool(True)
        elif kind == "F":
            e.int(0, 8, 6)
            e.int(1, 15, item[1])
            e.int(0, min(9, item[1] - 1), item[2])
            e.uint32(float_bits(item[3]))
            e.bool(True)
        elif kind == "A":
            e.int(0, 8, 7)
            e.string(item[1], 300)
            e.bool(True)
    write("fields_fuzz", "merged-row", e.bytes())

    # A prompt: '/', a text, nX before the end, '$', and an A10 of a long name.
    e = Encoder()
    e.bool(True)
    e.int(0, 24, 6)
    e.int(0, 8, 3)  # /
    e.bool(False); e.int(0, 8, 0); e.string(sjis(" 試験 A の成績: it''s"), 40)
    e.bool(True); e.int(0, 8, 2); e.int(1, 60, 2); e.bool(True)  # 2x
    e.bool(True); e.int(0, 8, 8); e.int(1, 255, 10); e.string(sjis("佐藤はなこ山田太郎"), 300); e.bool(False)
    e.bool(True); e.int(0, 8, 2); e.int(1, 60, 5); e.bool(False)  # 5x at the end
    e.bool(True); e.int(0, 8, 4)  # $
    write("fields_fuzz", "prompt", e.bytes())


# --- run_fuzz -----------------------------------------------------------------

NAMES = ["Aoki", " Aoki", "山田太郎", "佐藤はなこ", "Abcdefghijklmnopqrstuvwxyz", "", "Baba"]
CODES = ["1A", "3A", "", "1986.12.2", "ABCDEFGHIJKL"]
SCORES = ["70", "82.375", "-1", "1000", "0.125", "", "-", "99.995", "1e5", "123456789", "2.675"]
ANSWERS = ["a.csv", "b.csv", "c.csv", "d.csv", "", " c.csv", "a.TBL.csv", "dir.csv", "nodot",
           "a.csv  "]
ENDS = ["\r\n", "\n", "\r"]


def record(e, examno, name, code, score, end=0):
    e.int(0, 9, 4)
    e.int(-3, 30000, examno)
    e.int(0, 6, name)
    e.int(0, 4, code)
    e.int(0, 10, score)
    e.int(0, 7, 1)
    e.int(0, 2, end)


def table(e, lines=(), repeats=1, raw=None):
    """lines: tuples for record(), or "header", "empty", ("malformed", n)."""
    e.int(0, 4, 0 if raw is not None else 1)
    if raw is not None:
        e.string(raw, 3000)
    else:
        e.int(0, 12, len(lines))
        for line in lines:
            if line == "header":
                e.int(0, 9, 0)
                e.int(0, 2, 0)
            elif line == "empty":
                e.int(0, 9, 1)
                e.int(0, 2, 0)
            elif line[0] == "malformed":
                e.int(0, 9, 2)
                e.int(-2, 9, line[1])
                e.int(0, 2, 0)
            else:
                record(e, *line)
    nonempty = raw if raw is not None else lines
    if nonempty:
        e.int(0, 63, 0 if repeats > 1 else 1)
        if repeats > 1:
            e.int(1, 5100, repeats)


def run_seed(tables, answers, old_report=None, read_only=False, refusals=(), read_error=None,
             write_limit=None, cut_fails=False, console_end=None, console_error=None):
    e = Encoder()
    for t in tables + [dict()] * (5 - len(tables)):
        table(e, **t)
    e.int(0, 8, len(answers))
    for i, answer in enumerate(answers):
        e.int(0, 10, ANSWERS.index(answer))
        if i == len(answers) - 1:
            e.bool(True)
        e.int(0, 2, 1)  # LF
    e.int(0, 3, 0 if old_report is not None else 1)
    if old_report is not None:
        e.int(0, 3, old_report)
        e.int(0, 3, 0 if read_only else 1)
    e.int(0, 2, len(refusals))
    for name, code, access in refusals:
        e.int(0, 4, name)
        e.int(0, 6, code)
        e.bool(access is not None)
        if access is not None:
            e.int(0, 2, access)
    e.int(0, 3, 0 if read_error else 1)
    if read_error:
        e.int(0, 3, read_error[0])
        e.int(0, read_error[2], read_error[1])  # (table, offset, table size)
    e.int(0, 3, 0 if write_limit is not None else 1)
    if write_limit is not None:
        e.int(0, 40000, write_limit)
    e.int(0, 7, 0 if cut_fails else 1)
    starts = len(answers) + 1
    e.int(0, 2, 0 if console_end is not None else 1)
    if console_end is not None:
        e.int(0, starts - 1, console_end)
    e.int(0, 5, 0 if console_error is not None else 1)
    if console_error is not None:
        e.int(0, starts - 1, console_error)
    return e.bytes()


def run_seeds():
    a = dict(lines=["header", (101, 0, 0, 0), (102, 2, 3, 1), "empty", (103, 3, 3, 2, 1),
                    (104, 4, 4, 3)])
    b = dict(lines=[(201, 0, 0, 4), (0, 6, 0, 0), (202, 6, 1, 5), (203, 1, 0, 6, 2)])
    c = dict(lines=[(301, 2, 3, 7), (302, 6, 1, 8)])
    d = dict(lines=[(401, 0, 0, 9), (-3, 5, 2, 10)])
    write("run_fuzz", "four-tables",
          run_seed([a, b, c, d], ["a.csv", "b.csv", "c.csv", "d.csv", ""]))
    write("run_fuzz", "two-tables", run_seed([a, b], ["a.csv", "b.csv", "", ""]))
    five = dict(lines=[(i, 0, 0, 0) for i in range(1, 6)])
    write("run_fuzz", "five-records", run_seed([five], ["a.csv", "a.csv", "", ""]))
    write("run_fuzz", "malformed",
          run_seed([a, dict(lines=[(201, 0, 0, 0), ("malformed", 1)])], ["a.csv", "b.csv", ""]))
    write("run_fuzz", "capacity",
          run_seed([dict(lines=[(7, 0, 0, 0), (8, 6, 1, 0)], repeats=2600)], ["a.csv", "a.csv", ""]))
    write("run_fuzz", "no-dot", run_seed([a], ["nodot", ""]))
    write("run_fuzz", "report-as-table", run_seed([a, b], ["a.csv", "a.TBL.csv"]))
    write("run_fuzz", "directory", run_seed([a], ["a.csv", "dir.csv"]))
    write("run_fuzz", "faults",
          run_seed([a, b, c], ["a.csv", "b.csv", "c.csv", "", ""], old_report=2,
                   refusals=[(3, 1, None)], read_error=(2, 10, 40), write_limit=300,
                   console_end=4))
    write("run_fuzz", "read-only-report",
          run_seed([a, b], ["a.csv", "b.csv", "", ""], old_report=1, read_only=True))
    write("run_fuzz", "full-disk", run_seed([a, b, c, d], ["a.csv", "b.csv", "c.csv", "d.csv", ""],
                                            write_limit=1000, cut_fails=True, old_report=0))


def check_seeds():
    """check_fuzz: a byte for the number of tables, then the tables, each
    pair of them parted by two NUL bytes."""
    def tables(*texts):
        return b"\0\0".join(sjis(text) for text in texts)

    header = "受験番号,氏名,生年月日,得点\r\n"
    write("check_fuzz", "clean", bytes([0]) + tables(
        header + "20119,山田太郎,1986.12.2, 82.5\r\n22020,佐藤はなこ,1986.8.2,-1\r\n",
        header + "30001,山田太郎,1986.12.2,90\r\n"))
    write("check_fuzz", "findings", bytes([2]) + tables(
        header + '1,"山田,太郎",3A,欠席\r\n,佐藤,3A,70\r\n20119.5,山田太郎左衛門之助右衛門一,'
        "2015.04.01-1,1e2\r\n",
        "1,X山田太郎左衛門之助右衛門,3A,８０\n1,X山田太郎左衛門之助右衛門,3A,100000\n",
        "２０１１９,鈴木,3A,60\r\n3,鈴木,3A," + " " * 70 + "82.5\r\n",
        "4,鈴木,3A,1\r\n4,鈴木,3A,2\r\n") + "2,UTF-8,3A,80\n".encode())
    write("check_fuzz", "stops", bytes([1]) + tables(
        "1,山田,3A,80\r\n2,佐藤 70\r\n", "3,鈴木,3A,60\r\n", "4,鈴木,3A,60\r\n"))


if __name__ == "__main__":
    table_seeds()
    fields_seeds()
    run_seeds()
    check_seeds()
    sys.exit(0)
