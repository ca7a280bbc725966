#!/usr/bin/env python3
"""The corpus judged by the differential's machinery.

    python3 tests/corpus/corpus.py --tallyweave PROGRAM --check PROGRAM [--fix] [CASE...]

For each case under cases/ (README.md): reads its tables as a spreadsheet
shows them, checks that the differential's person reads in them what the
case says a teacher reads, runs tallyweave and tallyweave-check on them and
counts misses, alarms and (with --fix) fix failures exactly as the
differential does. Exits with 1 on any of them, or when the person's reading
and the case differ.
"""

import argparse
import os
import pathlib
import shutil
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "differential"))

import causes  # noqa: E402
import differential  # noqa: E402
import generator  # noqa: E402
import reading  # noqa: E402

LETTERS = "ABCD"


# ------------------------------------------------------------ reading files ---

def decode(data):
    """The text a spreadsheet shows, and the encoding it was saved in."""
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le"), "utf-16-le-bom"
    if data.startswith(b"\xfe\xff"):
        return data[2:].decode("utf-16-be"), "utf-16-be-bom"
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8"), "utf-8-sig"
    if len(data) > 1 and data.count(b"\0") * 3 > len(data):
        # ASCII characters put their zero byte first in big-endian order.
        order = "be" if data[0::2].count(0) > data[1::2].count(0) else "le"
        return data.decode("utf-16-" + order), "utf-16-" + order
    try:
        decoded = data.decode("utf-8")
        if not decoded.isascii():
            return decoded, "utf-8"
    except UnicodeDecodeError:
        pass
    return data.decode("cp932"), "cp932"


def split_cells(text, sep):
    """Rows as a spreadsheet reads them: (first line, lines taken, cells),
    each cell a (text, quoted) pair; a quoted cell may hold the separator
    and line breaks."""
    rows, cells, cell, quoted, in_quotes, line, first = [], [], [], False, False, 1, 1
    i = 0
    while i < len(text):
        c = text[i]
        if in_quotes:
            if c == '"' and text[i + 1:i + 2] == '"':
                cell.append('"')
                i += 1
            elif c == '"':
                in_quotes = False
            else:
                if c == "\n" or c == "\r" and text[i + 1:i + 2] != "\n":
                    line += 1
                cell.append(c)
        elif c == '"' and not cell:
            in_quotes = quoted = True
        elif c == sep:
            cells.append(("".join(cell), quoted))
            cell, quoted = [], False
        elif c in "\r\n":
            if c == "\r" and text[i + 1:i + 2] == "\n":
                i += 1
            cells.append(("".join(cell), quoted))
            rows.append((first, line - first + 1, cells if cells != [("", False)] else []))
            cells, cell, quoted = [], [], False
            line += 1
            first = line
        else:
            cell.append(c)
        i += 1
    if cell or cells:
        cells.append(("".join(cell), quoted))
        rows.append((first, line - first + 1, cells))
    return rows


def table_of(name, data):
    """A generator Table holding what a spreadsheet shows of a file."""
    if data.startswith(b"PK\x03\x04") or data.startswith(bytes.fromhex("D0CF11E0A1B11AE1")):
        form = name.rsplit(".", 1)[-1] if name.rsplit(".", 1)[-1] in ("xlsx", "ods", "xls") else "xlsx"
        return generator.Table(name, [], format=form, data=data)
    text, encoding = decode(data.rstrip(b"\x1a"))
    first = text.split("\n", 1)[0]
    sep = "\t" if "\t" in first and "," not in first else ","
    end = "\r\n" if "\r\n" in text else "\n" if "\n" in text else "\r"
    t = generator.Table(name, [], encoding=encoding, separator=sep, line_end=end, data=data)
    for line, span, cells in split_cells(text, sep):
        row = generator.Row([generator.Cell(c, quoted=q) for c, q in cells], "other")
        row.line, row.span, row.nopad = line, span, True
        t.rows.append(row)
    if data.endswith(b"\x1a"):
        t.ctrl_z = "after_end" if data[:-1].endswith(end.encode("ascii")) else "no_end"
    return t


# ------------------------------------------------------------------ cases ---

def show(value):
    if value is None:
        return "-"
    if value == reading.SEVERAL:
        return "*"
    if isinstance(value, float):
        return "%d" % value if value == int(value) else repr(value)
    return value


class Case:
    def __init__(self, folder):
        self.name, self.folder = folder.name, folder
        self.answers, self.kinds, self.expect, self.workbooks = [], [], {}, set()
        for raw in (folder / "case.txt").read_text("utf-8").splitlines():
            if not raw.strip() or raw.startswith("#"):
                continue
            if raw.startswith("answers:"):
                self.answers = raw.split(":", 1)[1].split()
            elif raw.startswith("kind "):
                self.kinds.append(raw.split()[1:3])
            elif raw.startswith("workbook "):
                self.workbooks.add(LETTERS.index(raw.split()[1]))
            else:
                where, *values = [v.strip() for v in raw.replace("\\n", "\n").split("|")]
                letter, line = where.split(":")
                self.expect.setdefault(LETTERS.index(letter), {})[int(line)] = tuple(values)

    def table_set(self):
        files = {p.name: p.read_bytes() for p in self.folder.iterdir() if p.name != "case.txt"}
        tables = {}
        letters = []
        for k, answer in enumerate(self.answers):
            name = os.path.normpath(answer)
            if name not in tables:
                tables[name] = table_of(name, files[name])
                for row in tables[name].rows:
                    if row.line in self.expect.get(k, {}):
                        row.role = "pupil"
            letters.append(tables[name])
        variants = []
        for where, kind in self.kinds:
            if kind not in generator.KINDS:
                raise ValueError("%s: no kind %s" % (self.name, kind))
            v = generator.Variant((kind,))
            if where == "-":
                v.run = True
                v.places.add(("-", "*"))
            elif ":" in where:
                letter, line = where.split(":")
                v.places.add((LETTERS.index(letter), int(line)))
            else:
                v.places.add((LETTERS.index(where), "*"))
            variants.append(v)
        return generator.TableSet(0, letters, list(self.answers), files, variants)

    def reading_differs(self, readings, ts):
        """Where the person's reading and the case's differ."""
        found = []
        for k, rd in enumerate(readings):
            if causes.format_of(ts.letters[k]) == "workbook":
                if k not in self.workbooks:
                    found.append("%s: a workbook the case does not call one" % LETTERS[k])
                continue
            read = {p.line: (show(p.exam), p.name, p.code, show(p.score)) for p in rd.pupils}
            meant = self.expect.get(k, {})
            for line in sorted(set(read) | set(meant)):
                if read.get(line) != meant.get(line):
                    found.append("%s:%d the person reads %s, the case says %s" % (
                        LETTERS[k], line, " | ".join(read[line]) if line in read else "no pupil",
                        " | ".join(meant[line]) if line in meant else "no pupil"))
        return found


def judge_case(case, opts):
    """The case's counts (as the differential's SetResult) and its events."""
    ts = case.table_set()
    result = differential.SetResult(0, {case.name}, name=case.name)
    result.count(result.kinds, "sets")
    folder = pathlib.Path(tempfile.mkdtemp(prefix="corpus-"))
    try:
        truth = [[differential.Line(r.line, r.span, r.texts(), r.role) for r in t.rows] for t in ts.letters]
        differential.write_files(folder / "tables", ts.files)
        check = differential.run_check(opts, folder / "tables", ts.answers)
        judgement = differential.judge_with_causes(opts, ts, truth, ts.files, ts.answers, folder)
        for what in case.reading_differs(judgement.readings, ts)[:5]:
            result.count(result.kinds, "model")
            result.events.append(("model", "%s: %s" % (case.name, what)))
        differential.score(ts, check, judgement, result)
        if opts.fix:
            differential.fix_property(opts, ts, truth, folder, judgement, result)
        if opts.keep:
            keep = pathlib.Path(opts.keep) / case.name
            keep.mkdir(parents=True, exist_ok=True)
            (keep / "case.txt").write_text(differential.explain(check, judgement), "utf-8")
    finally:
        if opts.keep:
            shutil.copytree(folder, pathlib.Path(opts.keep) / case.name, dirs_exist_ok=True)
        shutil.rmtree(folder, ignore_errors=True)
    return result


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tallyweave", required=True)
    parser.add_argument("--check", required=True)
    parser.add_argument("--fix", action="store_true", help="also judge the check's --fix")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--keep", help="leave each case's runs in this folder")
    parser.add_argument("--show", type=int, default=3, help="events printed per case and class (0: all)")
    parser.add_argument("cases", nargs="*", help="case names (all when none)")
    opts = parser.parse_args(argv)
    opts.tallyweave, opts.check = os.path.abspath(opts.tallyweave), os.path.abspath(opts.check)
    folders = sorted(p for p in (HERE / "cases").iterdir() if p.is_dir())
    if opts.cases:
        folders = [f for f in folders if f.name in opts.cases]
    totals, failed = {}, []
    events = []
    for folder in folders:
        result = judge_case(Case(folder), opts)
        totals[folder.name] = result.overall
        events += result.events
        if any(result.overall[c] for c in differential.FAILING):
            failed.append(folder.name)
    differential.print_table(totals, sys.stdout)
    shown = {}
    for cls, text in events:
        key = (text.split(":")[0], cls)
        shown[key] = shown.get(key, 0) + 1
        if not opts.show or shown[key] <= opts.show:
            print("%s: %s" % (cls, text.replace("\0", "\\0")))
    hidden = sum(max(0, n - opts.show) for n in shown.values()) if opts.show else 0
    if hidden:
        print("(and %d more; --show 0 shows all)" % hidden)
    print("\ncorpus: %d passed, %d failed" % (len(folders) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
