#!/usr/bin/env python3
"""Writes the corpus: realistic tables, after the public conventions of
class rosters, school score lists and statistics exports, each case with
its answers and what a teacher reads in it.

    python3 tests/corpus/make_corpus.py

Each case folder under tests/corpus/cases/ gets the tables (as bytes, in
the encoding and shape the case is about) and case.txt. The tables are made
up here, nothing is copied; what a teacher reads is written out by hand
below (or, for the long tables, from the values the table was made of),
never from the differential's reading, which corpus.py checks against it.
See README.md for the format of case.txt.
"""

import pathlib
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "differential"))

import workbooks  # noqa: E402

CASES = {}


def text(rows, sep=",", end="\r\n"):
    return "".join(sep.join(r) + end for r in rows)


def sjis(rows, sep=",", end="\r\n"):
    return text(rows, sep, end).encode("cp932")


def utf8(rows, bom=False, sep=",", end="\r\n"):
    return (b"\xef\xbb\xbf" if bom else b"") + text(rows, sep, end).encode("utf-8")


def case(name, title, files, answers, expect, kinds=(), notes=()):
    CASES[name] = (title, files, answers, expect, kinds, notes)


def rows_of(lines):
    return [line.split(",") for line in lines]


# --------------------------------------------------------------- the "Why" list of issue 25 ---

case("roster_student_id", "A roster with the school's ID in the second column (a letter in it).",
     {"meibo.csv": sjis(rows_of(["番号,学籍番号,氏名,得点", "1,j14104,山田太郎,80", "2,j14105,佐藤花子,72",
                                 "3,j14107,鈴木一郎,欠席", "4,j14110,高橋美咲,95"]))},
     ["meibo.csv"],
     ["A:2 | 1 | 山田太郎 | j14104 | 80", "A:3 | 2 | 佐藤花子 | j14105 | 72", "A:4 | 3 | 鈴木一郎 | j14107 | -",
      "A:5 | 4 | 高橋美咲 | j14110 | 95"],
     ["A roster_student_id", "A:4 absent_word"])

case("roster_attendance", "A class roster: attendance number, school ID, name, furigana, present; no score.",
     {"shusseki.csv": sjis(rows_of([
         "出席番号,学籍番号,氏名,フリガナ,出席有無", "1,20240101,木更津　太郎,キサラヅ　タロウ,○",
         "2,20240102,青木　葵,アオキ　アオイ,○", "3,20240103,石川　蓮,イシカワ　レン,×",
         "4,20240104,上田　結衣,ウエダ　ユイ,○", "5,20240105,遠藤　湊,エンドウ　ミナト,○"]))},
     ["shusseki.csv"],
     ["A:2 | 1 | 木更津　太郎 | 20240101 | -", "A:3 | 2 | 青木　葵 | 20240102 | -",
      "A:4 | 3 | 石川　蓮 | 20240103 | -", "A:5 | 4 | 上田　結衣 | 20240104 | -",
      "A:6 | 5 | 遠藤　湊 | 20240105 | -"],
     ["A roster_attendance"],
     ["No score column: the teacher expects each pupil with no score, which the report cannot show."])

case("name_first", "Name first, then the school ID, sex and the score.",
     {"kokugo.csv": sjis(rows_of(["氏名,学籍番号,性別,得点", "田中 陽介,56566922,男,78", "山本 凛,56566923,女,91",
                                  "中村 颯,56566924,男,64", "小林 芽依,56566925,女,83"]))},
     ["kokugo.csv"],
     ["A:2 | 56566922 | 田中 陽介 | 男 | 78", "A:3 | 56566923 | 山本 凛 | 女 | 91",
      "A:4 | 56566924 | 中村 颯 | 男 | 64", "A:5 | 56566925 | 小林 芽依 | 女 | 83"],
     ["A name_first", "A exam_over_7"])

case("subject_columns", "A score column per subject, the name first, no exam number.",
     {"seiseki.csv": sjis(rows_of(["名前,国語,数学,英語", "田中,80,70,60", "山田,55,62,71", "佐藤,90,88,欠",
                                   "鈴木,47,53,66"]))},
     ["seiseki.csv"],
     ["A:2 | - | 田中 |  | *", "A:3 | - | 山田 |  | *", "A:4 | - | 佐藤 |  | *", "A:5 | - | 鈴木 |  | *"],
     ["A subject_columns"],
     ["Three scores a line: no report of one score per table shows them; one table per subject would."])

case("three_cells_roster", "A course system's roster in English: name, student ID, gender.",
     {"roster.csv": utf8(rows_of(["name,student_id,gender", "Sato Hina,1001,F", "Kim Ren,1002,M",
                                  "Garcia Sofia,1003,F", "Nguyen Minato,1004,M"]), end="\n")},
     ["roster.csv"],
     ["A:2 | 1001 | Sato Hina | F | -", "A:3 | 1002 | Kim Ren | M | -", "A:4 | 1003 | Garcia Sofia | F | -",
      "A:5 | 1004 | Nguyen Minato | M | -"],
     ["A three_cells_roster"])


def three_cells():
    rows, expect, line = [["学生番号", "科目番号", "点数"]], [], 1
    scores = [87, 64, 72, 91, 55, 78, 60, 83, 49, 95]
    for student in range(1, 41):
        for k, subject in enumerate((16, 17, 21)):
            line += 1
            score = scores[(student * 3 + k) % len(scores)]
            rows.append([str(student), str(subject), str(score)])
            expect.append("A:%d | %d |  |  | %d" % (line, student, score))
    return rows, expect


THREE_ROWS, THREE_EXPECT = three_cells()
case("three_cells_subject", "One line per student and subject: student number, subject number, score.",
     {"tensu.csv": sjis(THREE_ROWS)}, ["tensu.csv"], THREE_EXPECT, ["A three_cells_subject"],
     ["No names: each line stands for itself; no report of names and codes can show them."])

UNICODE_ROWS = rows_of(["受験番号,氏名,組,得点", "30101,佐藤 陽菜,3A,82", "30102,鈴木 蓮,3A,67",
                        "30103,高橋 結衣,3B,欠席", "30104,伊藤 湊,3B,75"])
UNICODE_EXPECT = ["A:2 | 30101 | 佐藤 陽菜 | 3A | 82", "A:3 | 30102 | 鈴木 蓮 | 3A | 67",
                  "A:4 | 30103 | 高橋 結衣 | 3B | -", "A:5 | 30104 | 伊藤 湊 | 3B | 75"]
case("unicode_text", "A spreadsheet's Unicode text: UTF-16 LE with a BOM, tabs, CR LF.",
     {"eigo.txt": b"\xff\xfe" + text(UNICODE_ROWS, sep="\t").encode("utf-16-le")}, ["eigo.txt"],
     UNICODE_EXPECT, ["A utf16", "A:4 absent_word"])

case("utf16_be_commas", "UTF-16 BE without a BOM, commas.",
     {"eigo.csv": text(UNICODE_ROWS).encode("utf-16-be")}, ["eigo.csv"], UNICODE_EXPECT,
     ["A utf16", "A:4 absent_word"])

PLAIN = rows_of(["受験番号,氏名,個別記号,得点", "20101,山田 太郎,3A,72", "20102,佐藤 花子,3A,88",
                 "20103,鈴木 一郎,3B,65"])
PLAIN_EXPECT = ["%s:2 | 20101 | 山田 太郎 | 3A | 72", "%s:3 | 20102 | 佐藤 花子 | 3A | 88",
                "%s:4 | 20103 | 鈴木 一郎 | 3B | 65"]
case("workbook_xlsx", "A workbook given as table A (the file the spreadsheet saves by default).",
     {"kokugo.xlsx": workbooks.xlsx(PLAIN), "sugaku.csv": sjis(PLAIN)}, ["kokugo.xlsx", "sugaku.csv"],
     ["workbook A"] + [e % "B" for e in PLAIN_EXPECT], ["A workbook"])

case("workbook_ods_xls", "An OpenDocument and an old-format workbook given as tables B and C.",
     {"kokugo.csv": sjis(PLAIN), "sugaku.ods": workbooks.ods(PLAIN), "eigo.xls": workbooks.xls(PLAIN)},
     ["kokugo.csv", "sugaku.ods", "eigo.xls"],
     [e % "A" for e in PLAIN_EXPECT] + ["workbook B", "workbook C"], ["B workbook", "C workbook"])

case("namesakes", "Two pupils of one name and one class, told apart by their exam numbers.",
     {"kokugo.csv": sjis(rows_of(["受験番号,氏名,組,得点", "20105,高木 翔太,3A,71", "20106,中島 愛,3A,85",
                                  "20118,高木 翔太,3A,59", "20119,林 陸,3A,77"])),
      "sugaku.csv": sjis(rows_of(["受験番号,氏名,組,得点", "30106,中島 愛,3A,90", "30119,林 陸,3A,62"]))},
     ["kokugo.csv", "sugaku.csv"],
     ["A:2 | 20105 | 高木 翔太 | 3A | 71", "A:3 | 20106 | 中島 愛 | 3A | 85", "A:4 | 20118 | 高木 翔太 | 3A | 59",
      "A:5 | 20119 | 林 陸 | 3A | 77", "B:2 | 30106 | 中島 愛 | 3A | 90", "B:3 | 30119 | 林 陸 | 3A | 62"],
     ["A:2 namesakes", "A:4 namesakes"],
     ["Two people: the report keeps one record of them; deleting a line would delete a pupil."])

case("titles_unknown", "Titles in hiragana and an attempt number, in tallyweave's order: nothing differs.",
     {"shoutest.csv": sjis(rows_of(["番号,なまえ,くみ,1回目", "1,あおき はると,1組,8", "2,いとう さくら,1組,10",
                                    "3,うえの りく,2組,7"]))},
     ["shoutest.csv"],
     ["A:2 | 1 | あおき はると | 1組 | 8", "A:3 | 2 | いとう さくら | 1組 | 10", "A:4 | 3 | うえの りく | 2組 | 7"],
     ["A titles_unknown"])

STATS = ['人口推計（10月1日現在）,,,', '単位：人,,,', '番号,"全国・都道府県","男女別","2019年"',
         '1,全国,男女計,"126,167"', '2,全国,男,"61,411"', '3,全国,女,"64,756"', '4,北山市,男女計,"1,523"',
         '5,北山市,男,-', '6,北山市,女,…', '7,南川町,男女計,812', '8,南川町,男,－', '9,南川町,女,402',
         '注：「-」「－」は該当なし、「…」は不詳。,,,', '資料：架空の推計（練習用）,,,']
case("stats_export", "A statistics office's export: title, unit, quoted titles, thousands separators, marks.",
     {"jinko.csv": "".join(line + "\r\n" for line in STATS).encode("cp932")}, ["jinko.csv"],
     ["A:4 | 1 | 全国 | 男女計 | 126167", "A:5 | 2 | 全国 | 男 | 61411", "A:6 | 3 | 全国 | 女 | 64756",
      "A:7 | 4 | 北山市 | 男女計 | 1523", "A:8 | 5 | 北山市 | 男 | -", "A:9 | 6 | 北山市 | 女 | -",
      "A:10 | 7 | 南川町 | 男女計 | 812", "A:11 | 8 | 南川町 | 男 | -", "A:12 | 9 | 南川町 | 女 | 402"],
     ["A stats_export"])

case("long_quoted_name", "A quoted name over 24 bytes.",
     {"basho.csv": ('受験番号,氏名,組,得点\r\n1,"大手町ＪＡビル（地階・階層不明）",3A,80\r\n'
                    '2,"山田 太郎",3A,75\r\n').encode("cp932")},
     ["basho.csv"],
     ["A:2 | 1 | 大手町ＪＡビル（地階・階層不明） | 3A | 80", "A:3 | 2 | 山田 太郎 | 3A | 75"],
     ["A:2 long_quoted_name", "A quote_text_cells"])

LONG = "20119,山田太郎" + "\u3000" * 14 + ",3A" + "\u3000" * 6 + ",82"
case("utf8_long_line", "UTF-8: a line of 84 bytes (60 in Shift_JIS), the score past byte 80.",
     {"rika.csv": utf8([["受験番号", "氏名", "組", "得点"], LONG.split(","), ["20120", "佐藤花子", "3A", "75"]])},
     ["rika.csv"], ["A:2 | 20119 | 山田太郎 | 3A | 82", "A:3 | 20120 | 佐藤花子 | 3A | 75"], ["A utf8"])


def big_export():
    lines = ["市区町村別人口（練習用の架空データ）,,,", "単位：人,,,", "番号,市区町村,男女別,総数"]
    expect, number = [], 0
    parts = ("北南東西中上下新大小本高若青白朝夕松杉竹", "山川野原田崎浜島沢森谷岡宮里浦")
    names = [a + m + n + "市" for a in parts[0] for m in parts[1] for n in parts[1] if m != n][:1333]
    for name in names:
        for sex in ("男女計", "男", "女"):
            number += 1
            value = (number * 7919) % 250000 + 17
            cell = '"{:,}"'.format(value) if value >= 1000 else str(value)
            lines.append("%d,%s,%s,%s" % (number, name, sex, cell))
            expect.append("A:%d | %d | %s | %s | %d" % (len(lines), number, name, sex, value))
    lines.append("注：数値は練習用,,,")
    return "".join(line + "\r\n" for line in lines).encode("cp932"), expect


BIG, BIG_EXPECT = big_export()
case("big_export", "An export of 4,003 lines given by mistake: the check's output must stay short.",
     {"shichoson.csv": BIG}, ["shichoson.csv"], BIG_EXPECT, ["A big_table"])

case("score_words", "Words in score cells: a teacher, a furigana, an absence.",
     {"ongaku.csv": sjis(rows_of(["受験番号,氏名,組,得点", "40101,佐藤 陽菜,3A,教員", "40102,鈴木 蓮,3A,スズキ",
                                  "40103,高橋 結衣,3A,病欠", "40104,伊藤 湊,3A,88"]))},
     ["ongaku.csv"],
     ["A:2 | 40101 | 佐藤 陽菜 | 3A | 教員", "A:3 | 40102 | 鈴木 蓮 | 3A | スズキ",
      "A:4 | 40103 | 高橋 結衣 | 3A | -", "A:5 | 40104 | 伊藤 湊 | 3A | 88"],
     ["A:2 score_word", "A:3 score_word", "A:4 absent_word"])

case("decimals", "A score with three decimals: the report's two decimals show another number than the cell.",
     {"rate.csv": sjis(rows_of(["受験番号,氏名,組,得点", "1,山田 太郎,3A,0.253", "2,佐藤 花子,3A,0.875"]))},
     ["rate.csv"], ["A:2 | 1 | 山田 太郎 | 3A | 0.253", "A:3 | 2 | 佐藤 花子 | 3A | 0.875"], ["A long_decimals"])

ABSENT = ["欠席", "欠", "欠試", "未受験", "病欠", "公欠", "-", "－", "ー", "−", "‐", "―"]
case("absence_words", "One line per absence word and dash.",
     {"kesseki.csv": sjis([["受験番号", "氏名", "組", "得点"]]
                          + [[str(50101 + i), "生徒%s" % "一二三四五六七八九十壱弐"[i], "3A", w]
                             for i, w in enumerate(ABSENT)])},
     ["kesseki.csv"],
     ["A:%d | %d | 生徒%s | 3A | -" % (i + 2, 50101 + i, "一二三四五六七八九十壱弐"[i]) for i in range(len(ABSENT))],
     ["A:%d absent_word" % (i + 2) for i in range(len(ABSENT))])

HEADER_WORDS = ["受検番号,生徒氏名,学級,素点", "出席No.,お名前,誕生日,本試験", "No.,Name,Class,Score",
                "受験者番号,受験者氏名,個人記号,国語の点"]
case("header_words", "Four tables, four vocabularies of column titles, all in tallyweave's order.",
     {"t%d.csv" % i: sjis([h.split(","), [str(60101 + i), "山田 太郎", "3A", str(70 + i)],
                           [str(60201 + i), "佐藤 花子", "3A", str(80 + i)]]) for i, h in enumerate(HEADER_WORDS)},
     ["t0.csv", "t1.csv", "t2.csv", "t3.csv"],
     ["%s:2 | %d | 山田 太郎 | 3A | %d" % ("ABCD"[i], 60101 + i, 70 + i) for i in range(4)]
     + ["%s:3 | %d | 佐藤 花子 | 3A | %d" % ("ABCD"[i], 60201 + i, 80 + i) for i in range(4)],
     ["%s titles_unknown" % "ABCD"[i] for i in range(4)])

case("excel_clean", "An ordinary Excel export: title, header, classes apart, footer rows: nothing differs.",
     {"kimatsu.csv": sjis(rows_of(["期末考査 国語 成績一覧,,,", "受験番号,氏名,組,得点(100点満点)",
                                   "20101,青木 陽翔,1組,72", "20102,阿部 結愛,1組,65.5", ",,,",
                                   "20201,池田 颯,2組,88", "20202,石川 心春,2組,-1", ",,受験者数,4",
                                   ",平均,,56.1"]))},
     ["kimatsu.csv"],
     ["A:3 | 20101 | 青木 陽翔 | 1組 | 72", "A:4 | 20102 | 阿部 結愛 | 1組 | 65.5",
      "A:6 | 20201 | 池田 颯 | 2組 | 88", "A:7 | 20202 | 石川 心春 | 2組 | -1"],
     ["A footer_rows"])

case("excel_utf8_bom", "Excel's CSV UTF-8: a BOM, CR LF, Japanese names.",
     {"rika.csv": utf8(PLAIN, bom=True), "kokugo.csv": sjis(PLAIN)}, ["kokugo.csv", "rika.csv"],
     [e % "A" for e in PLAIN_EXPECT] + [e % "B" for e in PLAIN_EXPECT], ["B utf8"])

case("sheets_utf8", "A web spreadsheet's download: UTF-8, LF, quotes only where a comma is.",
     {"shakai.csv": utf8(rows_of(["受験番号,氏名,組,得点"]) + [["20101", '"山田, 太郎"', "3A", "70"],
                                                             ["20102", "佐藤 花子", "3A", "81"]], end="\n")},
     ["shakai.csv"], ["A:2 | 20101 | 山田, 太郎 | 3A | 70", "A:3 | 20102 | 佐藤 花子 | 3A | 81"],
     ["A utf8", "A:2 quoted_comma"])

case("pandas_export", "A script's export: the row index first, exam numbers as 20101.0, UTF-8, LF.",
     {"sugaku.csv": utf8(rows_of([",受験番号,氏名,個別記号,得点", "0,20101.0,山田 太郎,3A,72",
                                  "1,20102.0,佐藤 花子,3A,88", "2,20103.0,鈴木 一郎,3B,65"]), end="\n")},
     ["sugaku.csv"], [e % "A" for e in PLAIN_EXPECT], ["A pandas_index", "A utf8", "A exam_float"])

case("tab_separated", "Tabs between the cells, Shift_JIS.",
     {"eigo.txt": sjis(PLAIN, sep="\t")}, ["eigo.txt"], [e % "A" for e in PLAIN_EXPECT], ["A tab_separated"])

case("headerless_reordered", "No titles; the name first, then the exam number, the class and the score.",
     {"kokugo.csv": sjis(rows_of(["山田 太郎,20101,3A,72", "佐藤 花子,20102,3A,88", "鈴木 一郎,20103,3B,65",
                                  "高橋 美咲,20104,3B,91"]))},
     ["kokugo.csv"],
     ["A:1 | 20101 | 山田 太郎 | 3A | 72", "A:2 | 20102 | 佐藤 花子 | 3A | 88", "A:3 | 20103 | 鈴木 一郎 | 3B | 65",
      "A:4 | 20104 | 高橋 美咲 | 3B | 91"],
     ["A headerless_reordered"])

case("titles_unknown_reordered", "Titles a short list lacks, the name first.",
     {"kokugo.csv": sjis(rows_of(["受験者氏名,出席No.,年組,素点", "山田 太郎,1,3-1,72", "佐藤 花子,2,3-1,88",
                                  "鈴木 一郎,3,3-2,65"]))},
     ["kokugo.csv"],
     ["A:2 | 1 | 山田 太郎 | 3-1 | 72", "A:3 | 2 | 佐藤 花子 | 3-1 | 88", "A:4 | 3 | 鈴木 一郎 | 3-2 | 65"],
     ["A titles_unknown_reordered"])

case("ime_digits", "Digits and minus signs typed with the input method on.",
     {"rika.csv": sjis(rows_of(["受験番号,氏名,組,得点", "２０１０１,山田 太郎,3A,72", "20102,佐藤 花子,3A,８５．５",
                                "20103,鈴木 一郎,3B,ー1", "20104,高橋 美咲,3B,－１"]))},
     ["rika.csv"],
     ["A:2 | 20101 | 山田 太郎 | 3A | 72", "A:3 | 20102 | 佐藤 花子 | 3A | 85.5", "A:4 | 20103 | 鈴木 一郎 | 3B | -1",
      "A:5 | 20104 | 高橋 美咲 | 3B | -1"],
     ["A:2 exam_fullwidth", "A:3 score_fullwidth", "A:4 minus_ime", "A:5 minus_ime"])

case("line_break_name", "A line break inside a name cell (Alt+Enter): one cell, two lines of the file.",
     {"kokugo.csv": ('受験番号,氏名,組,得点\r\n20101,"山田 太郎\n（転入生）",3A,72\r\n20102,佐藤 花子,3A,88\r\n'
                     ).encode("cp932")},
     ["kokugo.csv"], ["A:2 | 20101 | 山田 太郎\n（転入生） | 3A | 72", "A:4 | 20102 | 佐藤 花子 | 3A | 88"],
     ["A:2 name_linebreak", "A:3 name_linebreak"])

case("class_headings", "Class headings between the classes and no header.",
     {"eigo.csv": sjis(rows_of(["1組,,,", "20101,山田 太郎,1組,72", "20102,佐藤 花子,1組,88", ",,,", "2組,,,",
                                "20201,鈴木 一郎,2組,65"]))},
     ["eigo.csv"],
     ["A:2 | 20101 | 山田 太郎 | 1組 | 72", "A:3 | 20102 | 佐藤 花子 | 1組 | 88", "A:6 | 20201 | 鈴木 一郎 | 2組 | 65"],
     ["A:1 class_heading", "A:5 class_heading"])

case("same_file_twice", "The same table given for A and B.",
     {"kokugo.csv": sjis(PLAIN)}, ["kokugo.csv", "kokugo.csv"],
     [e % "A" for e in PLAIN_EXPECT] + [e % "B" for e in PLAIN_EXPECT], ["- same_file_twice"])


def write():
    root = HERE / "cases"
    if root.exists():
        shutil.rmtree(root)
    for name, (title, files, answers, expect, kinds, notes) in CASES.items():
        folder = root / name
        folder.mkdir(parents=True)
        for file_name, data in files.items():
            (folder / file_name).write_bytes(data)
        lines = ["# " + title] + ["# " + n for n in notes]
        lines += ["answers: " + " ".join(answers)]
        lines += ["kind " + k for k in kinds]
        lines += ["# what a teacher reads: table:line | exam number | name | code | score"]
        lines += [e.replace("\n", "\\n") for e in expect]
        (folder / "case.txt").write_text("\n".join(lines) + "\n", "utf-8")
    print("%d cases in %s" % (len(CASES), root))


if __name__ == "__main__":
    write()
