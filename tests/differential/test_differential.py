"""Tests of the differential itself: the person's reading, the report's
parsing, the matching of places, and whole runs of tallyweave on tables that
show each rule (TALLYWEAVE names the program; without it those are skipped).
"""

import argparse
import io
import os
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import causes  # noqa: E402
import differential  # noqa: E402
import generator  # noqa: E402
import reading  # noqa: E402
import report  # noqa: E402
from generator import Cell, Row, Table  # noqa: E402


class Rows:
    """Rows of visible cells for read_table, one per line."""

    def __init__(self, *lines, role="pupil"):
        self.rows = [differential.Line(i + 1, 1, line.split(","), role) for i, line in enumerate(lines)]


class NumberReading(unittest.TestCase):
    def test_cells(self):
        cases = [("80", 80.0), ("80点", 80.0), ("+5", 5.0), ("０", 0.0), ("８５．５", 85.5),
                 ("ー1", -1.0), ("－１", -1.0), ("−1", -1.0), ("1.00E+02", 100.0), ("1e2", 100.0),
                 ("20119.0", 20119.0), ('"64"', 64.0), (" 72\u3000", 72.0), ("126,167", 126167.0),
                 ('"1,234,567"', 1234567.0),
                 ("", None), ("欠席", None), ("欠", None), ("欠試", None), ("未受験", None), ("病欠", None),
                 ("公欠", None), ("－", None), ("-", None), ("ー", None), ("−", None), ("‐", None), ("―", None),
                 ("…", None),
                 ("A123", "A123"), ("80/100", "80/100"), ("1.2.3", "1.2.3"), ("20 119", "20 119"),
                 ("教員", "教員"), ("ヤマダ", "ヤマダ"), ("12,34", "12,34")]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(reading.read_number(text), expected)


def layout_of(*lines):
    return reading.find_layout([line.split(",") for line in lines])


class Columns(unittest.TestCase):
    """The columns a person reads: by the titles' meaning, else by contents."""

    def test_titles(self):
        cases = [  # titles, a data row, (exam, name, code, score), certain
            ("受験番号,氏名,個別記号,得点(100点満点)", "20119,山田,3A,80", (0, 1, 2, 3), True),
            ("番号,なまえ,くみ,1回目", "1,山田,1組,80", (0, 1, 2, 3), True),
            ("出席No.,受験者氏名,年組,素点", "1,山田,3-1,80", (0, 1, 2, 3), True),
            ("No,Name,Class,Score", "1,Sato Hina,3A,80", (0, 1, 2, 3), True),
            ("番号,組,氏名,得点", "30101,3A,山田,80", (0, 2, 1, 3), True),
            (",受験番号,氏名,個別記号,得点", "0,20119,山田,3A,80", (1, 2, 3, 4), True),
            ("氏名,学籍番号,性別,得点", "田中 陽介,20240101,男,80", (1, 0, 2, 3), True),
            ("お名前,生徒番号,誕生日,国語の点", "田中,20240101,2008/5/26,80", (1, 0, 2, 3), True),
            # Two numbers that could be the exam number: the class list's is,
            # the school's tells pupils apart.
            ("番号,学籍番号,氏名,得点", "1,j14104,山田太郎,80", (0, 2, 1, 3), False),
            ("出席番号,学籍番号,氏名,フリガナ,出席有無", "1,20240101,木更津　太郎,キサラヅ　タロウ,○",
             (0, 2, 1, None), False),
            ("学生番号,科目番号,点数", "1,16,87", (0, None, None, 2), False),
            ("name,student_id,gender", "Sato Hina,1234,F", (1, 0, 2, None), False),
            ("番号,全国・都道府県,男女別,2019年", "1,全国,男女計,126167", (0, 1, 2, 3), True),
            # No title a person knows for the name: the column of text is it.
            ("受験番号,記入欄,組,得点", "20119,山田,3A,80", (0, 1, 2, 3), False),
        ]
        for titles, row, roles, certain in cases:
            with self.subTest(titles=titles):
                layout = layout_of(titles, row, row)
                self.assertEqual(tuple(layout.roles[r] for r in reading.ROLES), roles)
                self.assertEqual(layout.certain, certain)

    def test_a_score_column_per_subject(self):
        layout = layout_of("名前,国語,数学,英語", "田中,80,70,60")
        self.assertEqual([t for _, t in layout.subjects], ["国語", "数学", "英語"])
        self.assertEqual(layout.lacks, {"exam", "code", "score"})
        self.assertFalse(layout.is_tallyweaves())

    def test_contents(self):
        cases = [  # rows with no titles, (exam, name, code, score)
            (["20119,山田太郎,3A,80", "20120,佐藤花子,3B,75"], (0, 1, 2, 3)),
            (["山田太郎,20119,3A,80", "佐藤花子,20120,3B,75", "鈴木一郎,20121,3A,75"], (1, 0, 2, 3)),
            (["20119,80,山田太郎,2008/05/26", "20120,75,佐藤花子,2008/1/2", "20121,75,林陸,2007/12/2"],
             (0, 2, 3, 1)),
            (["3A,山田太郎,20119,80", "3B,佐藤花子,20120,75", "3A,林陸,20121,75"], (2, 1, 0, 3)),
        ]
        for rows, roles in cases:
            with self.subTest(rows=rows[0]):
                layout = layout_of(*rows)
                self.assertEqual(tuple(layout.roles[r] for r in reading.ROLES), roles)


class WhichRowsArePupils(unittest.TestCase):
    def test_rows(self):
        cases = [  # (line, a pupil?)
            ("20119,山田太郎,3A,82", True), ("２１００２,田中陽菜,", True), (",藤田悠真,,欠席", True),
            (",藤田悠真,,―", True), ("20119,Nomura Ken,3A,82", True), ("20119,Ida Mei,3A,82", True),
            (",,受験者数,28", False), (",平均,,65.3", False), ("20119,平均点,,65", False),
            ("1組,,,", False), ("令和6年度 2学期 期末考査,,,", False), (",,,", False),
            ("受験番号(5桁),氏名,個別記号,得点", False), (",山田太郎,3A,", False), (",,,100", False)]
        for line, pupil in cases:
            with self.subTest(line=line):
                self.assertEqual(reading.is_pupil(line.split(","), reading.Layout(dict(reading.DEFAULT))), pupil)

    def test_pupils_are_read_through_the_header(self):
        rd = reading.read_table(1, Rows("番号,組,氏名,得点", "30101,3A,山田太郎,ー1").rows)
        self.assertEqual(rd.pupils, [reading.Pupil(1, 2, "山田太郎", "3A", 30101.0, -1.0)])

    def test_pupils_without_names_are_each_their_own(self):
        rd = reading.read_table(0, Rows("学生番号,科目番号,点数", "1,16,87", "1,17,80").rows)
        self.assertEqual(len({p.identity for p in rd.pupils}), 2)


class Causes(unittest.TestCase):
    def test_what_covers_a_place(self):
        place = differential.Place(0, 7, "x", causes=frozenset({"columns"}), also=frozenset({"encoding"}))
        own = differential.Place(0, 8, "x")
        nothing = differential.Place(0, 9, "x", causes=frozenset(), also=frozenset({"tabs", "columns"}))
        cases = [  # findings' places, caught: (place, own, nothing)
            ([(0, 7, "score")], (True, False, False)), ([(0, 0, "columns")], (True, False, True)),
            ([(0, 0, "encoding")], (False, False, False)), ([(0, 0, "score")], (False, False, False)),
            ([(1, 0, "columns")], (False, False, False)), ([(0, 8, "whatever")], (False, True, False)),
            ([(0, 0, "tabs")], (False, False, True))]
        for finding, expected in cases:
            with self.subTest(finding=finding):
                got = tuple(causes.caught(p, [finding]) for p in (place, own, nothing))
                self.assertEqual(got, expected)

    def test_a_finding_naming_a_cause_the_place_has_is_no_alarm(self):
        place = differential.Place(0, 7, "x", causes=frozenset({"columns"}), also=frozenset({"encoding"}))
        index = causes.PlaceIndex([place])
        self.assertTrue(index.covers_any([(0, 0, "encoding")]))
        self.assertFalse(index.covers_any([(0, 0, "tabs")]))
        self.assertFalse(index.covers_any([(0, 6, "score")]))

    def test_the_remedy_puts_the_columns_in_tallyweaves_order(self):
        t = Table("a.csv", ["name", "exam", "code", "score"], encoding="utf-8")
        t.rows = [Row([Cell("氏名"), Cell("学籍番号"), Cell("性別"), Cell("得点")], "header"),
                  Row([Cell("山田"), Cell("20240101"), Cell("男"), Cell("80")], "pupil")]
        generator.write_table(t)
        rd = reading.read_table(0, [differential.Line(r.line, r.span, r.texts(), r.role) for r in t.rows])
        self.assertEqual(causes.aspects_of(t, rd), ({"encoding", "columns"}, set()))
        self.assertEqual(causes.remedy(t, rd), "学籍番号,氏名,性別,得点\r\n20240101,山田,男,80\r\n".encode("cp932"))
        self.assertEqual(causes.remedy(t, rd, keep=("columns",)).decode("cp932").splitlines()[1], "山田,20240101,男,80")


class ReportParsing(unittest.TestCase):
    def test_rows_after_the_column_header(self):
        data = ("header\r\nNO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数\r\n"
                "   1, 佐藤颯,鈴木,  10001, 96.00,*******,******,      0,  0.00,      0, -1.00,2\r\n"
                "   2, , ,      3,  0.00,      0,  0.00,      0,  0.00,      0,  0.00,1\r\n").encode("cp932")
        first, second = report.parse_rows(data)
        self.assertEqual((first.name, first.code, first.count), ("佐藤颯", "鈴木", 2))
        self.assertEqual(first.columns, [(10001, 96.0), (None, None), (0, 0.0), (0, -1.0)])
        self.assertEqual((second.name, second.code, second.columns[0]), ("", "", (3, 0.0)))
        self.assertIsNone(report.parse_rows(b"no rows\r\n"))

    def test_format_stop_names_the_line_and_table(self):
        console = b"\r\n" + report.FORMAT_STOP + b"    6  2  " + b"1,A,B".ljust(50) + b"\r\n"
        rep = (" A 受験者：      5\r\n B のファイル： b.csv\r\n").encode("cp932")
        stop = report.parse_stop(1, console, b"", rep)
        self.assertEqual((stop.why, stop.table, stop.line_text.rstrip()), ("format", 1, b"1,A,B"))


def pupil(table, line, name, exam=20119.0, score=80.0, code="3A"):
    return reading.Pupil(table, line, name, code, exam, score)


def row(name, columns, code="3A"):
    cols = columns + [(0, 0.0)] * (4 - len(columns))
    return report.ReportRow(0, name, code, cols, sum(c != (0, 0.0) for c in cols), b"")


def reads(*tables):
    return [reading.TableReading(pupils=list(p), others=list(o)) for p, o in tables]


class Places(unittest.TestCase):
    def keys(self, readings, rows):
        return sorted(differential.compare(readings, rows))

    def test_a_pupil_shown_as_read_differs_nowhere(self):
        readings = reads(([pupil(0, 2, "山田")], []), ([pupil(1, 3, "山田", 30101.0, 64.0)], []))
        self.assertEqual(self.keys(readings, [row("山田", [(20119, 80.0), (30101, 64.0)])]), [])

    def test_every_line_of_a_pupil_split_over_rows_differs(self):
        readings = reads(([pupil(0, 2, "佐藤颯")], []), ([pupil(1, 5, "佐藤颯")], []))
        rows = [row("佐藤颯", [(20119, 80.0)]), row("佐藤颯", [(0, 0.0), (20119, 80.0)])]
        self.assertEqual(self.keys(readings, rows), [(0, 2), (1, 5)])

    def test_values_duplicates_and_missing_pupils(self):
        readings = reads(([pupil(0, 2, "a", score=-1.0), pupil(0, 3, "b", score=None),
                           pupil(0, 4, "c"), pupil(0, 5, "c"), pupil(0, 6, "d", exam=20119.5),
                           pupil(0, 7, "e")], []),)
        rows = [row("a", [(20119, 1.0)]), row("b", [(20119, 0.0)]), row("c", [(20119, 80.0)]),
                row("d", [(20120, 80.0)])]
        self.assertEqual(self.keys(readings, rows), [(0, 2), (0, 3), (0, 4), (0, 5), (0, 6), (0, 7)])

    def test_rows_nobody_expects_are_put_down_to_their_line(self):
        # A class heading stored as a record (not the header above it, which
        # begins with a lone dot), and two pupils cut to one name.
        others = [(1, ["No.(1-40)", "名前", "個別記号", "得点"]), (2, ["1組", "", "", ""])]
        readings = reads(([pupil(0, 3, "マクシミリアン・シュナイダー", 101.0)], others),
                         ([pupil(1, 4, "マクシミリアン・シュナイデル", 201.0)], []))
        rows = [row("", [(1, 0.0)], code=""), row("マクシミリアン・シュナイ", [(101, 80.0), (201, 80.0)])]
        self.assertEqual(self.keys(readings, rows), [(0, 2), (0, 3), (1, 4)])
        rows = [row("?", [(0, 0.0), (999, 1.0)])]
        self.assertIn((1, 0), self.keys(readings[:1] + [reading.TableReading()], rows))


class MovedValues(unittest.TestCase):
    def test_a_score_padded_into_the_code(self):
        rd = reading.read_table(0, Rows("学生番号,科目番号,点数", "1,16,87", "2,16,55").rows)
        padded = [row("16", [(1, 0.0)], code="87"), row("16", [(2, 0.0)], code="55")]
        self.assertEqual(len(differential.moved_values(rd, padded, 0)), 2)
        self.assertEqual(differential.moved_values(rd, [row("", [(1, 87.0)], code="")], 0), [])


class Scoring(unittest.TestCase):
    def score(self, places, findings, stops=0, complete=True):
        ts = generator.TableSet(1, [], [], {}, [])
        judgement = differential.Judgement({p.key(): p for p in places}, complete)
        judgement.readings = [reading.TableReading() for _ in range(4)]
        result = differential.SetResult(1, {"k"})
        check = differential.CheckResult(1 if findings else 0, findings, stops)
        differential.score(ts, check, judgement, result)
        return result.overall

    def test_misses_and_alarms(self):
        line = differential.line_place(0, 7, "x")
        cases = [  # findings, caught, misses, alarms
            ({1: [(0, 7, "k")]}, 1, 0, 0), ({1: [(0, 0, "columns")]}, 0, 1, 1),
            ({1: [(0, 8, "k")]}, 0, 1, 1), ({1: [(1, 7, "k"), (0, 7, "k")]}, 1, 0, 0),
            ({1: [(0, 7, "k")], 2: [("-", 0, "k")]}, 1, 0, 1), ({}, 0, 1, 0)]
        for findings, caught, misses, alarms in cases:
            with self.subTest(findings=findings):
                counts = self.score([line], findings)
                got = counts["caught"], counts["misses"], counts["alarms"]
                self.assertEqual(got, (caught, misses, alarms))

    def test_a_stop_is_caught_only_when_predicted(self):
        stop = differential.Place(0, 3, "stops", frozenset({("-", None)}), stop=True)
        self.assertEqual(self.score([stop], {1: [("-", 0, "k")]}, stops=1)["caught"], 1)
        self.assertEqual(self.score([stop], {1: [(0, 3, "k")]}, stops=0)["misses"], 1)
        self.assertEqual(self.score([], {}, stops=1)["alarms"], 1)

    def test_findings_after_an_unlocated_stop_are_not_judged(self):
        counts = self.score([], {1: [(0, 5, "k")]}, complete=False)
        self.assertEqual((counts["alarms"], counts["unjudged"]), (0, 1))


def table(name, lines, encoding="cp932", line_end="\r\n"):
    t = Table(name, ["exam", "name", "code", "score"], encoding=encoding, line_end=line_end)
    for text in lines:
        cells = [Cell(c.strip(" \u3000"), pre=c[:len(c) - len(c.lstrip(" "))],
                      post=c[len(c.rstrip(" \u3000")):]) for c in text.split(",")]
        layout = reading.Layout(dict(reading.DEFAULT))
        t.rows.append(Row(cells, "pupil" if reading.is_pupil([c.text for c in cells], layout) else "other"))
    return t


@unittest.skipUnless(os.environ.get("TALLYWEAVE"), "TALLYWEAVE names no program")
class WholeRuns(unittest.TestCase):
    """tallyweave on small tables: the places found are those a person sees."""

    def places(self, *tables, answers=None):
        files = {t.name: generator.write_table(t) for t in tables}
        ts = generator.TableSet(1, list(tables), answers or [t.name for t in tables], files, [])
        opts = argparse.Namespace(tallyweave=os.path.abspath(os.environ["TALLYWEAVE"]), timeout=30)
        with tempfile.TemporaryDirectory() as folder:
            truth = differential.truth_of(ts)
            judgement = differential.judge(opts, ts, truth, files, ts.answers, Path(folder))
        return sorted(differential.label(*key) for key in judgement.places)

    def test_mistakes_are_found_at_their_lines(self):
        a = table("a.csv", ["受験番号,氏名,個別記号,得点", "10001,佐藤颯,鈴木,96", "２００３,池田蓮,2008/05/26,欠席",
                            ",藤田悠真,,欠席", "２１００２,田中陽菜,", "20005,高橋一郎,3A,ー1",
                            "20006,伊藤葵,3A\u3000,70", "20007,山本凛,3A,70"])
        b = table("b.csv", ["31002, 佐藤颯,鈴木,-1", "31003,伊藤葵,3A,71", "31004,山本凛,3A,－1"])
        self.assertEqual(self.places(a, b), ["A:2", "A:3", "A:4", "A:5", "A:6", "A:7", "B:1", "B:2", "B:3"])

    def test_exports_that_read_the_same_give_no_place(self):
        a = table("a.csv", ["受験番号,氏名,個別記号,得点(100点満点)", "20119.0,鈴木ひなた,3D,80点",
                            "20120,ﾔｽﾐｶ ﾊｼ,2008/05/26\u3000\u3000,+5", "20121,山田,3A,０", ",,受験者数,3",
                            ",平均,,65.3"])
        a.ctrl_z = "no_end"
        b = table("b.csv", ["No,Name,Class,Score", "101002,Suzuki Hina,3D,64"], encoding="utf-8-sig",
                  line_end="\n")
        b.rows[1].cells[0].quoted = b.rows[1].cells[3].quoted = True
        self.assertEqual(self.places(a, b), [])

    def test_stops_are_placed_and_the_rest_still_judged(self):
        a = table("a.csv", ["2024年度 実力テスト", "20001,山田,3A,80", "20002,佐藤,3A", "20003,鈴木,3A,８０"])
        self.assertEqual(self.places(a, table("b.csv", [])), ["A:1", "A:3", "A:4"])
        self.assertEqual(self.places(a, a, answers=["a.csv", "./a.csv"])[0], "-")


@unittest.skipUnless(os.environ.get("TALLYWEAVE"), "TALLYWEAVE names no program")
class SubjectCopies(unittest.TestCase):
    """A copy per subject of a table with a score column per subject shows
    that subject's scores, or fails the fix."""

    def failures(self, copy_name, score_of):
        t = table("seiseki.csv", ["番号,名前,国語,数学", "1,田中,80,70", "2,山田,55,欠", "3,佐藤,90,88"])
        ts = generator.TableSet(1, [t], ["seiseki.csv"], {"seiseki.csv": generator.write_table(t)}, [])
        rd = reading.read_table(0, differential.truth_of(ts)[0])
        opts = argparse.Namespace(tallyweave=os.path.abspath(os.environ["TALLYWEAVE"]), timeout=30)
        lines = ["%d,%s,,%s" % (p.exam, p.name, score_of(rd.subject_scores[p.line])) for p in rd.pupils]
        failed = []
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            differential.write_files(folder, dict(ts.files, **{copy_name: "\r\n".join(lines).encode("cp932")}))
            differential.subject_copies(opts, ts, differential.Judgement({}, True, readings=[rd]), folder,
                                        ts.answers, lambda what, kinds=None: failed.append(what))
        return failed

    def test_copies(self):
        math = lambda scores: "" if scores["数学"] is None else "%d" % scores["数学"]
        self.assertEqual(self.failures("seiseki.数学.fixed.csv", math), [])
        self.assertEqual(len(self.failures("seiseki.国語.fixed.csv", math)), 3)
        self.assertIn("names no subject", self.failures("seiseki.1.fixed.csv", math)[0])


class Generator(unittest.TestCase):
    def test_a_seed_gives_the_same_set(self):
        for seed in (3, 4444):
            first, second = generator.build_set(seed), generator.build_set(seed)
            self.assertEqual((first.files, first.answers), (second.files, second.answers))

    def test_every_kind_can_be_made(self):
        for i, kind in enumerate(generator.KINDS):
            with self.subTest(kind=kind):
                ts = generator.build_set(100 + i, force=kind)
                self.assertIn(kind, {k for v in ts.variants for k in v.kinds})

    def test_formats_a_spreadsheet_saves(self):
        found = {}
        for seed in range(40):
            ts = generator.build_set(seed, force=["workbook", "utf16"][seed % 2])
            for t in ts.letters:
                found.setdefault(t.format if t.format != "csv" else t.encoding, t.data)
        for form in ("xlsx", "ods"):
            with zipfile.ZipFile(io.BytesIO(found[form])) as z:
                self.assertIsNone(z.testzip())
        self.assertEqual(zipfile.ZipFile(io.BytesIO(found["ods"])).namelist()[0], "mimetype")
        self.assertTrue(found["xls"].startswith(bytes.fromhex("D0CF11E0A1B11AE1")))
        self.assertTrue(found["utf-16-le-bom"].startswith(b"\xff\xfe"))
        self.assertTrue(found["utf-16-be-bom"].startswith(b"\xfe\xff"))


if __name__ == "__main__":
    unittest.main()
