#!/usr/bin/env python3
"""Writes four tables that fill the record store (5000 records) for one case.

    make_capacity_tables.py CASE DIR

CASE is one of
    distinct        5000 examinees, each in one table (1250 per table)
    four_each       1250 examinees, each in all four tables
    one_four_times  one examinee in all four tables, 4996 others once each

DIR receives a.csv, b.csv, c.csv and d.csv (Shift_JIS, CR LF, a header line
first, as a spreadsheet saves them) and `answers`, the console input of a
whole run over them. The output depends on CASE alone.
"""
import os
import sys

RECORDS = 5000
TABLES = "abcd"
PER_TABLE = RECORDS // len(TABLES)

FAMILY = ["山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "加藤",
          "吉田", "山口", "松本", "井上", "木村", "林", "斎藤", "清水", "山崎", "森"]
GIVEN = ["太郎", "花子", "一郎", "はなこ", "健", "美咲", "翔太", "陽菜", "大輔", "さくら",
         "誠", "愛", "拓也", "結衣", "亮", "彩"]


def examinee(key):
    """Name and individual code of examinee `key`; distinct keys differ."""
    name = FAMILY[key % len(FAMILY)] + GIVEN[key // len(FAMILY) % len(GIVEN)]
    # A date of birth tells apart the examinees that share a name.
    serial = key // (len(FAMILY) * len(GIVEN))
    code = "%d.%d.%d" % (1990 + serial % 10, 1 + key % 12, 1 + serial // 10 % 28)
    return name, code


def line(examno, key, score_seed):
    name, code = examinee(key)
    score = "%d.%d" % (score_seed * 37 % 300, score_seed % 10)
    return "%d,%s,%s, %s\r\n" % (examno, name, code, score)


def keys_of(case, table):
    """The examinee keys of the records of `table` (0 to 3), in file order."""
    if case == "distinct":
        return [table * PER_TABLE + i for i in range(PER_TABLE)]
    if case == "four_each":
        return list(range(PER_TABLE))
    if case == "one_four_times":
        return [0] + [1 + table * (PER_TABLE - 1) + i for i in range(PER_TABLE - 1)]
    raise SystemExit("unknown case: " + case)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    case, directory = sys.argv[1], sys.argv[2]
    os.makedirs(directory, exist_ok=True)
    for table, letter in enumerate(TABLES):
        rows = ["受験番号,氏名,生年月日,得点\r\n"]
        for at, key in enumerate(keys_of(case, table)):
            rows.append(line(20000 + table * PER_TABLE + at, key, table * PER_TABLE + at))
        with open(os.path.join(directory, letter + ".csv"), "wb") as out:
            out.write("".join(rows).encode("cp932"))
    with open(os.path.join(directory, "answers"), "wb") as out:
        # Tables A to D, then the Return the closing prompt waits for.
        out.write(b"a.csv\nb.csv\nc.csv\nd.csv\n\n")


if __name__ == "__main__":
    main()
