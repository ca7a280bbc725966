#!/usr/bin/env python3
"""tallyweave-check measured from outside, against tallyweave and a person.

For each generated set of tables (generator.py) this runs the real
tallyweave, decides where its report differs from what a person reads
(reading.py), runs `tallyweave-check --places` on the same files and counts,
per kind of variant, the differing places the check catches, the ones it
misses, and its findings where nothing differs (alarms). With --fix it also
runs the check's fix and tallyweave on the fixed copies. See README.md.
"""

import argparse
import collections
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

import causes
import generator
import reading
import report

LETTERS = "ABCD"
ANY = None  # in an accepted place: any line
NEVER_FIXED = {k for k, kind in generator.KINDS.items() if not kind.fixable}
# How a place says that a person has more than one line in a table.
TWICE_IN_A_TABLE = " times in one table"


# ---------------------------------------------------------- the truth ---

@dataclass
class Line:
    """One row of a table as the generator meant it."""
    line: int
    span: int
    cells: list
    role: str

    def texts(self):
        return self.cells


def truth_of(ts):
    return [[Line(r.line, r.span, r.texts(), r.role) for r in t.rows] for t in ts.letters]


def file_of(answer):
    return os.path.normpath(answer)


# ------------------------------------------------------------- places ---

@dataclass
class Place:
    """A place where the report differs from the person's reading."""
    where: object         # letter index, or "-" for the run as a whole
    line: int             # 0: the whole table or the run
    why: str
    accept: frozenset = frozenset()   # check places that cover it whatever their kind; line ANY: any line
    stop: bool = False
    causes: frozenset = frozenset({causes.LINE})   # what a finding must name to cover it (causes.py)
    also: frozenset = frozenset()     # causes it has that it does not need named
    optional: bool = False            # may be named (no alarm), need not be (no miss)

    def key(self):
        return self.where, self.line

    def covered_by(self, where, line, kind=""):
        return causes.covers(self, where, line, kind)


def line_place(table, line, why):
    return Place(table, line, why)


def label(where, line):
    return "-" if where == "-" else "%s:%d" % (LETTERS[where], line)


# ----------------------------------------------------- report vs person ---

def first_number(text):
    """The first ASCII number in a text, as tallyweave rounds exam numbers."""
    m = re.search(r"-?\d+(?:\.\d+)?", text, re.ASCII)
    return None if not m else rounded(float(m.group()))


def rounded(value):
    return int(value + 0.5) if value >= 0 else -int(-value + 0.5)


def lead_number(cells):
    """The number a row that is no pupil begins with, if any: tallyweave
    takes the first run of digits, dot and minus sign before the first comma
    as the exam number (a lone dot or minus sign is 0: No.(1-40) is passed
    over)."""
    m = re.search(r"[-.0-9]+", cells[0] if cells else "", re.ASCII)
    if not m or not re.match(r"-?\.?\d", m.group()):
        return None  # no digit where the number begins
    return first_number(m.group())


def lines_with_exam(rd, shown):
    """Lines of a table whose exam number (or, for rows that are no pupil,
    leading number) is the one a report row shows."""
    found = []
    for p in rd.pupils:
        value = p.exam if isinstance(p.exam, float) else first_number(p.exam or "")
        if value is None:
            continue
        value = rounded(value)
        if value == shown or shown is None and not -10 ** 6 < value < 10 ** 7:
            found.append((p.line, "pupil"))
    others = []
    for line, cells in rd.others:
        value = lead_number(cells)
        if value and (value == shown or shown is None and not -10 ** 6 < value < 10 ** 7):
            others.append((line, "other"))
    # A line that is no pupil's is where a record no pupil explains comes
    # from, before a pupil who only shares its number.
    return others or found


def show(value):
    if value is None:
        return "no value"
    if isinstance(value, float):
        return "%d" % value if value == int(value) else "%g" % value
    return "「%s」" % value


def compare(readings, rows, lenient=None):
    """The places where the merged rows differ from what a person reads.
    lenient: letter index -> roles its table lacks, which a remedy fills
    with stand-ins and the comparison leaves out."""
    places = {}
    lenient = lenient or {}

    def differ(table, line, why):
        places.setdefault((table, line), line_place(table, line, why))

    expected = reading.expected_rows(readings)
    by_identity = collections.defaultdict(list)
    for row in rows:
        by_identity[(reading.fold(row.name), reading.fold(row.code))].append(row)
    claimed = set()
    for identity, tables in list(expected.items()):
        for t in [t for t in tables if "name" in lenient.get(t, ())]:
            del tables[t]  # a table with no names: the remedy leaves it out
        if not tables:
            continue
        lines = [p for ps in tables.values() for p in ps]
        found = by_identity.get(identity, [])
        for row in found:
            claimed |= {(id(row), t) for t in tables}
        if not found:
            for p in lines:
                differ(p.table, p.line, "no row shows %s / %s" % (p.name, p.code))
            continue
        if len(found) > 1:
            for p in lines:
                differ(p.table, p.line, "%s / %s is split over %d rows" % (p.name, p.code, len(found)))
            continue
        row = found[0]
        for t, ps in tables.items():
            for p in ps:
                exam, score = row.columns[t]
                loose = lenient.get(t, ())
                if len(ps) > 1:
                    differ(t, p.line, ("%s is %d" + TWICE_IN_A_TABLE + "%s; the report keeps one") % (
                        p.name, len(ps), "" if len({p.exam for p in ps}) == 1 else " with other exam numbers"))
                elif not ((reading.shows_exam(exam, p.exam) or "exam" in loose)
                          and (reading.shows_score(score, p.score) or "score" in loose)):
                    differ(t, p.line, "shows %s, %s where the person reads %s, %s" % (
                        "*******" if exam is None else exam, "******" if score is None else score,
                        show(p.exam), show(p.score)))
    for row in rows:
        owners = expected.get((reading.fold(row.name), reading.fold(row.code)), {})
        for t in range(4):
            if not row.has(t) or (id(row), t) in claimed:
                continue
            # A record no pupil of this row explains: from a row that is no
            # pupil, from a pupil whose name or code the report shows
            # otherwise, or another pupil sharing this row.
            for p in (p for ps in owners.values() for p in ps):
                differ(p.table, p.line, "%s shares its row with a record of another line" % p.name)
            sources = lines_with_exam(readings[t], row.columns[t][0]) if t < len(readings) else []
            for line, what in sources:
                differ(t, line, "the report has the row %r from it" % row.raw.decode("cp932", "replace")
                       if what == "other" else "its record is in the row %s / %s" % (row.name, row.code))
            if not sources:
                places.setdefault((t, 0), Place(t, 0, "a row no line explains: %s" % row.raw.decode(
                    "cp932", "replace"), frozenset({(t, ANY)})))
        hidden_records(readings, row, claimed, differ)
    return places


def hidden_records(readings, row, claimed, differ):
    """Rows that are no pupil's, with no name and no code (a title, a class
    heading), become records of one key: a later one of a table hides an
    earlier one, which only the row's count of records shows."""
    shown = [t for t in range(4) if row.has(t)]
    if row.name or row.code or row.count <= len(shown) or any((id(row), t) in claimed for t in shown):
        return
    for t in shown:
        if t >= len(readings):
            continue
        m = readings[t].mapping
        for line, cells in readings[t].others:
            blank = all(reading.cell_at(cells, m[r]) == "" for r in ("name", "code"))
            if blank and lead_number(cells):
                differ(t, line, "the report has the row %r, which holds a record of it"
                       % row.raw.decode("cp932", "replace"))


# -------------------------------------------------------------- running ---

def tallyweave_input(answers):
    lines = list(answers) + ([""] if len(answers) < 4 else []) + [""]
    return "".join(a + "\n" for a in lines).encode("cp932")


def run_tallyweave(opts, folder, answers, files=None):
    if files is not None:
        write_files(folder, files)
    if len(answers) == 1:
        # tallyweave always asks for B: a table with nothing in it.
        (folder / "nashi.csv").write_bytes(b"")
        answers = list(answers) + ["nashi.csv"]
    run = subprocess.run([opts.tallyweave], cwd=folder, input=tallyweave_input(answers),
                         capture_output=True, timeout=opts.timeout)
    name = answers[0].split(".")[0] + ".TBL.csv" if "." in answers[0] else None
    path = folder / name if name else None
    data = path.read_bytes() if path and path.is_file() else b""
    return run.returncode, run.stdout, run.stderr, data


@dataclass
class CheckResult:
    status: int
    findings: dict = field(default_factory=dict)   # n -> [(where, line, kind)]
    stops: int = 0
    answers: dict = field(default_factory=dict)    # letter index -> name to answer
    error: str = ""


def run_check(opts, folder, answers, fix=False):
    args = [opts.check, "--places"] + (["--fix"] if fix else []) + list(answers)
    run = subprocess.run(args, cwd=folder, capture_output=True, timeout=opts.timeout)
    result = CheckResult(run.returncode)
    summary = False
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        cells = line.split("\t")
        try:
            if cells[0] == "summary":
                result.stops, summary = int(cells[2]), True
            elif cells[0] == "answer":
                result.answers[LETTERS.index(cells[1])] = cells[2]
            else:
                where = "-" if cells[1] == "-" else LETTERS.index(cells[1])
                result.findings.setdefault(int(cells[0]), []).append((where, int(cells[2]), cells[3]))
        except (IndexError, ValueError):
            result.error = "unreadable line %r" % line
    if run.returncode not in (0, 1):
        result.error = "exit status %d: %s" % (run.returncode, run.stderr.decode("utf-8", "replace")[-300:])
    elif not summary:
        result.error = "no summary line"
    elif (run.returncode == 1) != bool(result.findings):
        result.error = "exit status %d with %d findings" % (run.returncode, len(result.findings))
    return result


def split_lines(data):
    """Physical lines as an editor counts them: (content, line end)."""
    return re.findall(rb"([^\r\n]*)(\r\n|\n|\r|$)", data)[:-1] or [(b"", b"")]


def empty_line(data, number):
    """The file with one line emptied, its line end kept."""
    lines = split_lines(data)
    if number <= len(lines):
        lines[number - 1] = (b"", lines[number - 1][1])
    return b"".join(c + e for c, e in lines)


@dataclass
class Judgement:
    places: dict                 # (where, line) -> Place
    complete: bool               # a run went to its end
    first_stop: object = None    # how the run on the tables as given stopped
    blanked_tables: set = field(default_factory=set)
    shadow: set = field(default_factory=set)   # (table, line) no longer judged after blanking
    readings: list = None
    rows: list = None            # the merged rows of the run that went to its end
    real_stop: object = None     # how tallyweave stops on the tables as given, workbooks and all


def shown_as_question_mark(c):
    """Whether the console may show this table byte as '?': a control byte
    but the tab, or a C1 byte (which it shows so where it is no part of a
    character)."""
    return c < 0x20 and c != 0x09 or 0x7F <= c <= 0x9F


def echoes(echo, line):
    """Whether the console's echo of table bytes shows these bytes."""
    return len(echo) == len(line) and all(
        e == c or e == ord("?") and shown_as_question_mark(c) for e, c in zip(echo, line))


def locate(stop, files, answers, readings):
    """The place of a stop, and the line to empty before running again
    when the console names it."""
    if stop.why == "format" and stop.table is not None and stop.table < len(answers):
        data = files.get(file_of(answers[stop.table]), b"")
        for number, (content, _) in enumerate(split_lines(data), 1):
            if echoes(stop.line_text.ljust(50), content[:50].ljust(50)):
                accept = frozenset({("-", ANY)})
                return Place(stop.table, number, "the run stops: " + stop.message, accept, True), number
    accept = {("-", ANY)}
    if stop.why in ("format", "overflow", "failure", "no_dot") and stop.table is not None:
        accept.add((stop.table, ANY))
    if stop.why == "failure":
        accept |= {(k, ANY) for k, a in enumerate(answers) if a.endswith(".TBL.csv")}
    if stop.why == "five":
        # The lines that hold the stored name's first bytes, and those of the
        # exam numbers shown.
        name = stop.name10.rstrip(b" ")
        for k, answer in enumerate(answers):
            lines = split_lines(files.get(file_of(answer), b""))
            accept |= {(k, n) for n, (content, _) in enumerate(lines, 1) if len(name) > 1
                       and any(echoes(name, content[at:at + len(name)])
                               for at in range(len(content) - len(name) + 1))}
        accept |= {(t, line) for t, x in stop.exams.items() if t < len(readings)
                   for line, _ in lines_with_exam(readings[t], x)}
    return Place("-", 0, "the run stops: " + stop.message, frozenset(accept), True), None


def static_places(k, table, rd, form):
    """The places of a table tallyweave is not run on: a workbook differs as
    a whole; a UTF-16 table at each pupil's line, and may be named at any
    line (its bytes make records and stops of lines a person sees as none)."""
    if form == "workbook":
        return [Place(k, 0, "a %s workbook given as a table" % table.format, causes=frozenset({"workbook"}))]
    also = frozenset({"tabs"}) if table.separator == "\t" else frozenset()
    places = [Place(k, p.line, "UTF-16: the report shows the bytes of %s" % p.name,
                    causes=frozenset({"utf16"}), also=also) for p in rd.pupils]
    places += [Place(k, line, "UTF-16 bytes", causes=frozenset({"utf16"}), also=also, optional=True)
               for line, _ in rd.others]
    return places


def judge(opts, ts, truth, files, answers, folder, formats=None, lenient=None):
    """Runs tallyweave until its report is complete, each time emptying the
    line of a stop the console names; the places where the report differs.
    formats: letter index -> workbook or utf16 for tables judged without a
    run (see static_places); lenient: see compare."""
    files, truth = dict(files), [list(t) for t in truth]
    formats = formats or {}
    places, stops_in = {}, collections.Counter()
    judgement = Judgement(places, False)
    original = [reading.read_table(k, rows) for k, rows in enumerate(truth)]
    layouts = [rd.layout for rd in original]
    judgement.readings = original
    same = same_file_place(answers)
    if same:
        places[same.key()] = same
    if formats:
        status, console, stderr, rep = run_tallyweave(opts, mkdir(folder / "real"), answers, files)
        judgement.real_stop = report.parse_stop(status, console, stderr, rep)
    for k, form in formats.items():
        for place in static_places(k, ts.letters[k], original[k], form):
            places.setdefault(place.key(), place)
        files[file_of(answers[k])] = b""
        truth[k] = []
    for round_no in range(1, 13):
        rundir = mkdir(folder / ("run%d" % round_no))
        status, console, stderr, rep = run_tallyweave(opts, rundir, answers, files)
        readings = [reading.read_table(k, r, layouts[k]) for k, r in enumerate(truth)]
        stop = report.parse_stop(status, console, stderr, rep)
        if round_no == 1:
            judgement.first_stop = stop
        if stop is None:
            rows = report.parse_rows(rep)
            if rows is None:
                raise RuntimeError("tallyweave ended with status 0 and no merged rows")
            for key, place in compare(readings, rows, lenient).items():
                places.setdefault(key, place)
            judgement.complete, judgement.rows = True, rows
            return judgement
        place, line = locate(stop, files, answers, readings)
        places.setdefault(place.key(), place)
        if line is None:
            return judgement
        t = stop.table
        name = file_of(answers[t])
        sharing = [k for k, a in enumerate(answers) if file_of(a) == name]
        stops_in[t] += 1
        if stops_in[t] > 3:
            # A table that stops on line after line (tab-separated, say):
            # the rest of it is not judged.
            files[name] = b""
            for k in sharing:
                truth[k] = []
            judgement.blanked_tables |= set(sharing)
            continue
        # tallyweave reads file lines: only the line that stopped it goes; the
        # person loses the whole row, so that its other lines are judged as
        # lines of no pupil.
        files[name] = empty_line(files[name], line)
        rows = [r for r in truth[t] if r.line <= line < r.line + r.span]
        blanked = {(row.line, row.span) for row in rows}
        gone = {p.identity for p in original[t].pupils for first, span in blanked
                if first <= p.line < first + span}
        judgement.shadow |= {(p.table, p.line) for rd in original for p in rd.pupils if p.identity in gone}
        for k in sharing:
            if k != t:  # the same file given again stops there too
                places.setdefault((k, line), Place(k, line, "the same file: " + place.why,
                                                   frozenset({("-", ANY)}), True))
        for k in sharing:
            truth[k] = [Line(r.line, r.span, [], "blank") if (r.line, r.span) in blanked else r
                        for r in truth[k]]
    return judgement


def differs_itself(judgement, place, lenient):
    """Whether a place still differs in a run on remedied tables because of
    its own line: not when a row shows its pupil's name, code, exam number
    and score as read, and it is its pupil's only line in the table (the
    person's other lines may differ in that run, for causes of their own)."""
    if place.key() not in judgement.places:
        return False
    k = place.where
    pupils = [p for p in judgement.readings[k].pupils if p.line == place.line]
    if not pupils or judgement.rows is None:
        return True
    p = pupils[0]
    if sum(q.identity == p.identity for q in judgement.readings[k].pupils) > 1:
        return True
    loose = (lenient or {}).get(k, ())
    for row in judgement.rows:
        exam, score = row.columns[k]
        if ((reading.fold(row.name), reading.fold(row.code)) == p.identity
                and (reading.shows_exam(exam, p.exam) or "exam" in loose)
                and (reading.shows_score(score, p.score) or "score" in loose)):
            return False
    return True


def mkdir(folder):
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def formats_of(ts, answers):
    """The letters whose answer is a workbook or a UTF-16 table as given."""
    found = {}
    for k, answer in enumerate(answers):
        form = causes.format_of(ts.letters[k])
        if form and file_of(answer) == file_of(ts.answers[k]):
            found[k] = form
    return found


def judge_with_causes(opts, ts, truth, files, answers, folder):
    """judge, with each place's causes (causes.py): the places of tables with
    table-wide aspects are looked at again on remedied copies."""
    judgement = judge(opts, ts, truth, files, answers, folder, formats_of(ts, answers))
    aspects = {}
    for k, rd in enumerate(judgement.readings):
        found, also = causes.aspects_of(ts.letters[k], rd)
        if found:
            aspects[k] = (found, also)
    if not aspects:
        return judgement
    lenient = {k: judgement.readings[k].layout.lacks for k in aspects}

    def remedied(keep=None):
        copy = dict(files)
        for k in aspects:
            copy[file_of(answers[k])] = causes.remedy(ts.letters[k], judgement.readings[k],
                                                      keep.get(k, ()) if keep else ())
        return copy

    full = judge(opts, ts, truth, remedied(), answers, folder / "remedy", lenient=lenient)
    partial = {}
    for place in judgement.places.values():
        k = place.where
        if (k not in aspects or place.accept - {("-", ANY)} or place.optional
                or place.causes not in ({causes.LINE}, {"utf16"})):
            continue
        found, also = aspects[k]
        place.also = frozenset(found | also)
        if not full.complete:
            place.causes = frozenset(found)
        elif differs_itself(full, place, lenient):
            place.causes = frozenset({causes.LINE})  # it differs for a reason of its own too
        elif len(found) == 1:
            place.causes = frozenset(found)
        else:
            needed = set()
            for aspect in sorted(found):
                if (k, aspect) not in partial:
                    keep = {k: (aspect,)}
                    forms = {k: aspect} if aspect in causes.FORMATS else None
                    partial[(k, aspect)] = judge(opts, ts, truth, remedied(keep), answers,
                                                 folder / ("keep-%d-%s" % (k, aspect)), forms, lenient)
                kept = partial[(k, aspect)]
                if not kept.complete or differs_itself(kept, place, lenient):
                    needed.add(aspect)
            place.causes = frozenset(needed)
    return judgement


def same_file_place(answers):
    """The same file given for two tables: a place of its own, whatever
    the report shows."""
    names = [file_of(a) for a in answers]
    for j, name in enumerate(names):
        if name in names[:j]:
            i = names.index(name)
            return Place("-", 0, "%s is given for %s and %s" % (name, LETTERS[i], LETTERS[j]),
                         frozenset({("-", ANY), (i, 0), (j, 0)}))
    return None


def write_files(folder, files):
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


# ------------------------------------------------------------- kinds ---

def touching(ts, where, line):
    """Variants at a place: on its line, on its whole table, or on the run."""
    found = []
    for v in ts.variants:
        if where == "-":
            hit = ("-", "*") in v.places
        elif line == 0:
            hit = any(p[0] == where for p in v.places) or ("-", "*") in v.places
        else:
            hit = (where, line) in v.places or (where, "*") in v.places
        if hit:
            found.append(v)
    return found


def changing(variants):
    return {k for v in variants for k in v.kinds if generator.KINDS[k].sort == "differs"}


def kinds_of_place(ts, place, readings, whole_person=False):
    """The kinds to which a differing place is put down: those of the
    variants at it that change the report; else those at other lines of the
    same pupil (with whole_person, both); else any at it; else "base" (the
    generator's plain tables)."""
    at = touching(ts, place.where, place.line)
    if place.where == "-" and not at:
        # A stop of the run: the variants at the lines it names.
        at = [v for v in ts.variants if any(v in touching(ts, w, l) for w, l in place.accept if l)]
    kinds = changing(at)
    if (whole_person or not kinds) and place.where != "-" and place.line:
        people = people_of(readings)
        identity = people["at"].get((place.where, place.line))
        kinds |= changing(v for table, line in people["lines"].get(identity, ())
                          for v in touching(ts, table, line))
    return kinds or {k for v in at for k in v.kinds} or {"base"}


_PEOPLE = {}


def people_of(readings):
    """Who is at each line, and each person's lines, for a list of readings
    (kept while the list lives)."""
    key = id(readings)
    if key not in _PEOPLE or _PEOPLE[key][0] is not readings:
        at, lines = {}, collections.defaultdict(list)
        for rd in readings:
            for p in rd.pupils:
                at[(p.table, p.line)] = p.identity
                lines[p.identity].append((p.table, p.line))
        _PEOPLE.clear()
        _PEOPLE[key] = (readings, {"at": at, "lines": lines})
    return _PEOPLE[key][1]


def kinds_of_finding(ts, places):
    kinds = {k for where, line, _ in places for v in touching(ts, where, line) for k in v.kinds}
    return kinds or {"base"}


# ---------------------------------------------------------------- sets ---

@dataclass
class SetResult:
    seed: int
    kinds: set
    counts: dict = field(default_factory=lambda: collections.defaultdict(collections.Counter))
    overall: collections.Counter = field(default_factory=collections.Counter)  # each event once
    events: list = field(default_factory=list)   # (class, text)
    notes: list = field(default_factory=list)    # (rule, text)
    seconds: float = 0.0
    force: str = None                             # the kind the set was made to hold
    name: str = None                              # what events call the set (default: its seed)

    @property
    def tag(self):
        return self.name or "seed %d%s" % (self.seed, forced(self.force))

    def count(self, kinds, what, n=1):
        for k in kinds:
            self.counts[k][what] += n
        self.overall[what] += n


# Notes where the person's reading and what the generator meant differ: the
# model or the generator is wrong, and the run fails. The others only tell
# where a byte-level rule may mislead.
DISAGREEMENTS = {"R3", "R4"}


def rule_notes(ts, truth, readings):
    notes = []
    for k, t in enumerate(ts.letters):
        for rule, line, what in readings[k].notes:
            notes.append((rule, "%s:%d %s" % (LETTERS[k], line, what)))
        intended = {r: t.intended().get(r) for r in reading.ROLES}
        if readings[k].pupils and readings[k].mapping != intended:
            notes.append(("R3", "%s: columns read as %s, written as %s"
                          % (LETTERS[k], readings[k].mapping, intended)))
        data = ts.files.get(file_of(ts.answers[k]), b"")
        if t.separator == "\t" and b"," in data and t.format == "csv" and not t.encoding.startswith("utf-16"):
            notes.append(("R2", "%s: one comma makes a table with tabs comma-separated" % LETTERS[k]))
        if t.encoding.startswith("cp932") and not data.startswith(b"\xef\xbb\xbf"):
            try:
                if any(ord(c) >= 0x800 for c in data.decode("utf-8")):
                    notes.append(("R1", "%s: CP932 table that the rule reads as UTF-8" % LETTERS[k]))
            except UnicodeDecodeError:
                pass
    return notes


def force_of(opts, index):
    """The kind set index must hold: --kind, or with --each-kind each kind
    in turn."""
    if opts.kind:
        return opts.kind
    if opts.each_kind:
        names = list(generator.KINDS)
        return names[index % len(names)]
    return None


def run_set(args):
    seed, index, opts = args
    started = time.monotonic()
    force = force_of(opts, index)
    try:
        ts = generator.build_set(seed, force)
    except Exception as error:  # a fault of the generator must not hide the others
        result = SetResult(seed, {"(generator)"})
        result.count(result.kinds, "errors")
        result.events.append(("harness error", "seed %d%s: generator: %r" % (seed, forced(force), error)))
        return result
    kinds = {k for v in ts.variants for k in v.kinds} or {"(none)"}
    result = SetResult(seed, kinds, force=force)
    result.count(kinds, "sets")
    keep = Path(opts.keep) / ("seed-%d" % seed) if opts.keep else None
    folder = keep or Path(tempfile.mkdtemp(prefix="differential-"))
    try:
        truth = truth_of(ts)
        write_files(folder / "tables", ts.files)
        check = run_check(opts, folder / "tables", ts.answers)
        judgement = judge_with_causes(opts, ts, truth, ts.files, ts.answers, folder)
        result.notes = rule_notes(ts, truth, judgement.readings)
        for rule, text in result.notes:
            if rule in DISAGREEMENTS:
                result.count(kinds, "model")
                result.events.append(("model " + rule, "seed %d%s: %s" % (seed, forced(force), text)))
        score(ts, check, judgement, result)
        if opts.fix:
            fix_property(opts, ts, truth, folder, judgement, result)
        if keep:
            (keep / "set.txt").write_text(generator.describe(ts) + explain(check, judgement), "utf-8")
    except (subprocess.TimeoutExpired, RuntimeError, OSError, ValueError, AttributeError, KeyError,
            IndexError, TypeError) as error:
        result.events.append(("harness error", "seed %d%s: %r" % (seed, forced(force), error)))
        result.count(kinds, "errors")
    finally:
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
    result.seconds = time.monotonic() - started
    return result


def forced(force):
    return " --kind %s" % force if force else ""


def score(ts, check, judgement, result):
    """Misses and alarms of the check on the tables as given."""
    if check.error:
        result.count(result.kinds, "errors")
        result.events.append(("check error", "%s: %s" % (result.tag, check.error)))
        return
    places = judgement.places
    findings = check.findings
    tag = result.tag
    for place in places.values():
        if place.optional:
            continue
        kinds = kinds_of_place(ts, place, judgement.readings)
        result.count(kinds, "places")
        covered = causes.caught(place, findings.values())
        if place.stop and not check.stops:
            covered = False
        if covered:
            result.count(kinds, "caught")
        else:
            result.count(kinds, "misses")
            named = sorted({"%s(%s)" % (label(w, l), k) for f in findings.values() for w, l, k in f
                            if w == place.where and l == 0})
            result.events.append(("miss " + "+".join(sorted(kinds)), "%s: %s %s [needs %s%s]" % (
                tag, label(place.where, place.line), place.why, "+".join(sorted(place.causes)),
                "; named " + " ".join(named) if named else "")))
    index = causes.PlaceIndex(places.values())
    for n, f in sorted(findings.items()):
        if index.covers_any(f):
            continue
        kinds = kinds_of_finding(ts, f)
        where = " ".join("%s(%s)" % (label(w, l), kind) for w, l, kind in f[:8]) + (" …" if len(f) > 8 else "")
        unjudged = not judgement.complete or any(
            w in judgement.blanked_tables or (w, l) in judgement.shadow for w, l, _ in f)
        if unjudged:
            result.count(kinds, "unjudged")
        else:
            result.count(kinds, "alarms")
            result.events.append(("alarm " + "+".join(sorted(kinds)), "%s: finding %d at %s" % (tag, n, where)))
    stops = judgement.first_stop or judgement.real_stop
    if stops is None and check.stops:
        result.count(result.kinds, "alarms")
        result.events.append(("alarm stop", "%s: the check predicts a stop; the run completes" % tag))
    if not [p for p in places.values() if not p.optional] and judgement.complete:
        result.count(result.kinds, "clean")
        if check.status != 0:
            result.count(result.kinds, "clean_nonzero")


def fix_property(opts, ts, truth, folder, judgement, result):
    """--fix: the check on the fixed copies reports only kinds that are never
    fixed, and tallyweave on them gives what a person reads in the originals
    except at places of kinds that are never fixed; and no copy shows a
    value in another role than the person reads it in."""
    fixdir = folder / "fix"
    write_files(fixdir, ts.files)
    fixed = run_check(opts, fixdir, ts.answers, fix=True)
    tag = result.tag

    def fail(what, kinds=None):
        kinds = kinds or result.kinds
        result.count(kinds, "fix_failures")
        result.events.append(("fix failure " + "+".join(sorted(kinds)), "%s: %s" % (tag, what)))

    if fixed.error:
        # A table named like the report that a copy would stand in for: the
        # run would write its report over the table and no longer stop at
        # it, so no copy is written and the check says why (exit status 2).
        if "report_as_table" in result.kinds and not list(fixdir.glob("*.fixed.csv")):
            return
        return fail("check --fix: " + fixed.error)
    answers = []
    written = list(fixdir.glob("*.fixed.csv"))
    for k, answer in enumerate(ts.answers):
        # With no copy written, the check may leave out the answer lines.
        given = fixed.answers.get(k, None if written else answer)
        stem = answer.rsplit(".", 1)[0] if "." in os.path.basename(answer) else answer
        if given not in (answer, stem + ".fixed.csv"):
            return fail("answer for %s is %r (original %r)" % (LETTERS[k], given, answer))
        if not (fixdir / given).is_file():
            return fail("answer for %s names %r, which is not there" % (LETTERS[k], given))
        answers.append(given)
    files = {file_of(a): (fixdir / a).read_bytes() for a in answers}
    for name, data in ts.files.items():
        files.setdefault(name, data)
    after = run_check(opts, fixdir, answers)
    if after.error:
        return fail("check on the fixed copies: " + after.error)
    refixed = judge(opts, ts, truth, files, answers, fixdir, formats_of(ts, answers))
    excused = []  # places that still differ, for kinds that are never fixed
    for place in refixed.places.values():
        if place.optional:
            continue
        kinds = kinds_of_place(ts, place, refixed.readings, whole_person=True)
        # Two lines of one name and code in a table (namesakes the layout
        # brings together, as by a code of 男 and 女) need a judgement.
        if kinds & NEVER_FIXED or TWICE_IN_A_TABLE in place.why:
            excused.append(place)
        else:
            fail("after --fix the report still differs at %s: %s"
                 % (label(place.where, place.line), place.why), kinds)
    for n, f in after.findings.items():
        kinds = kinds_of_finding(ts, f)
        if kinds & NEVER_FIXED or causes.PlaceIndex(excused).covers_any(f):
            continue
        judged = not any(w in refixed.blanked_tables or (w, l) in refixed.shadow for w, l, _ in f)
        if refixed.complete and judged:
            fail("after --fix, finding %d at %s" % (n, " ".join(label(w, l) for w, l, _ in f[:8])), kinds)
    subject_copies(opts, ts, judgement, fixdir, answers, fail)
    for k, answer in enumerate(answers):
        if answer != ts.answers[k] and refixed.rows is not None:
            before = set(moved_values(judgement.readings[k], judgement.rows or [], k))
            for what in moved_values(judgement.readings[k], refixed.rows, k):
                if what not in before:  # moved by the copy, not shown so already
                    fail("the copy %s shows %s" % (answer, what), kinds_of_table(ts, k))


def subject_copies(opts, ts, judgement, fixdir, answers, fail):
    """The copies --fix may write of a table with a score column per
    subject, one per subject, named after it: each, given alone to
    tallyweave, must show every pupil with that subject's score (and the
    exam number, where the table has one). A pupil with no score for the
    subject is left out: no copy can show none."""
    new = sorted(set(p.name for p in fixdir.iterdir() if p.is_file())
                 - set(ts.files) - {file_of(a) for a in answers} - {"nashi.csv"})
    for k, rd in enumerate(judgement.readings):
        if not rd.layout.subjects or file_of(ts.answers[k]) in [file_of(a) for a in ts.answers[:k]]:
            continue
        stem = ts.answers[k].rsplit(".", 1)[0]
        titles = [t for _, t in rd.layout.subjects]
        for name in [n for n in new if n.startswith(stem)]:
            named = [t for t in titles if t in name]
            if not named:
                fail("the copy %s of %s names no subject" % (name, ts.answers[k]), kinds_of_table(ts, k))
                continue
            scores = {p.line: rd.subject_scores[p.line][named[0]] for p in rd.pupils}
            pupils = [reading.Pupil(0, p.line, p.name, p.code, p.exam, scores[p.line]) for p in rd.pupils]
            # Under a plain name: the console's Shift_JIS answer would not
            # name a file named in UTF-8.
            folder = mkdir(fixdir / ("subject-%d-%d" % (k, titles.index(named[0]))))
            status, console, stderr, rep = run_tallyweave(opts, folder, ["subject.csv"],
                                                          {"subject.csv": (fixdir / name).read_bytes()})
            if report.parse_stop(status, console, stderr, rep) is not None:
                fail("tallyweave stops on the copy %s" % name, kinds_of_table(ts, k))
                continue
            shown = compare([reading.TableReading(pupils=pupils)], report.parse_rows(rep) or [],
                            {0: rd.layout.lacks - {"score"}})
            wrong = [p for p in shown.values() if isinstance(scores.get(p.line), float)]
            for place in wrong[:5]:
                fail("the copy %s for %s: line %d %s" % (name, named[0], place.line, place.why),
                     kinds_of_table(ts, k))


def kinds_of_table(ts, k):
    return {kind for v in ts.variants for kind in v.kinds if (k, "*") in v.places} or {"base"}


def moved_values(rd, rows, k):
    """Values a copy moved into another role: a report row showing, as a
    name or code, a pupil's score, or as the score, the exam number of a
    pupil who has no score."""
    found = []
    numbers = {}
    for p in rd.pupils:
        if isinstance(p.exam, float):
            numbers.setdefault(int(p.exam), []).append(p)
    texts = {}
    for p in rd.pupils:
        if isinstance(p.score, float):
            texts.setdefault("%d" % p.score if p.score == int(p.score) else "%g" % p.score, ("score", p))
    names = {p.name for p in rd.pupils} | {p.code for p in rd.pupils}
    for row in rows:
        if not row.has(k):
            continue
        for field_name, shown in (("name", row.name), ("code", row.code)):
            if shown and shown not in names and shown in texts:
                role, p = texts[shown]
                found.append("the %s of line %d (%s) as the %s" % (role, p.line, shown, field_name))
        exam, score = row.columns[k]
        for p in numbers.get(exam, []):
            if (score is not None and not isinstance(p.score, float) and p.score != reading.SEVERAL
                    and abs(score - p.exam) < 0.005 and score != 0):
                found.append("the exam number of line %d as its score" % p.line)
    return found


def explain(check, judgement):
    out = ["", "places where the report differs:"]
    out += ["  %s %s%s [%s%s]" % (label(p.where, p.line), p.why, " (stop)" if p.stop else "",
                                  "+".join(sorted(p.causes)) or "any of " + "+".join(sorted(p.also)),
                                  ", optional" if p.optional else "")
            for p in judgement.places.values()]
    out += ["check: exit %d, stops %d%s"
            % (check.status, check.stops, " ERROR " + check.error if check.error else "")]
    for n, f in sorted(check.findings.items()):
        out.append("  finding %d: %s" % (n, " ".join("%s(%s)" % (label(w, l), k) for w, l, k in f)))
    return "\n".join(out) + "\n"


# ------------------------------------------------------------- totals ---

COLUMNS = ["sets", "places", "caught", "misses", "alarms", "unjudged", "clean", "clean_nonzero",
           "fix_failures", "model", "errors"]
# What fails a run: each is a disagreement between the check and the person
# (model: between the person's reading and what the generator meant).
FAILING = ("misses", "alarms", "clean_nonzero", "fix_failures", "model", "errors")


def print_table(totals, out):
    width = max(len(k) for k in totals) if totals else 10
    out.write("%-*s %s\n" % (width, "kind", " ".join("%8s" % c[:8] for c in COLUMNS)))
    for kind in sorted(totals, key=lambda k: (k == "(all)", k)):
        out.write("%-*s %s\n" % (width, kind, " ".join("%8d" % totals[kind][c] for c in COLUMNS)))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tallyweave", help="the program")
    parser.add_argument("--check", help="tallyweave-check")
    parser.add_argument("--sets", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1, help="seed of the first set; set i has seed+i")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--fix", action="store_true", help="also test the check's --fix")
    parser.add_argument("--keep", help="leave each set's files in this folder")
    parser.add_argument("--time-limit", type=float, default=0,
                        help="stop starting sets after this many seconds")
    parser.add_argument("--timeout", type=float, default=30, help="seconds one program run may take")
    parser.add_argument("--show", type=int, default=5,
                        help="examples printed per class of miss or alarm (0: all)")
    parser.add_argument("--list-kinds", action="store_true", help="print the kinds of variants and stop")
    parser.add_argument("--kind", help="make every set hold this kind")
    parser.add_argument("--each-kind", action="store_true",
                        help="set i holds the i-th kind (--list-kinds), each in turn: every kind is tried")
    opts = parser.parse_args(argv)
    if opts.list_kinds:
        for name, kind in generator.KINDS.items():
            fixed = "-" if kind.sort == "same" else "fixed" if kind.fixable else "never fixed"
            print("%-26s %-7s %-11s %s" % (name, kind.sort, fixed, kind.describe))
        return 0
    if not opts.tallyweave or not opts.check:
        parser.error("--tallyweave and --check name the programs")
    opts.tallyweave, opts.check = os.path.abspath(opts.tallyweave), os.path.abspath(opts.check)

    started = time.monotonic()
    totals = collections.defaultdict(collections.Counter)
    events = collections.defaultdict(list)
    notes = collections.defaultdict(list)
    done = 0
    if opts.kind and opts.kind not in generator.KINDS:
        parser.error("no kind %s (--list-kinds)" % opts.kind)
    jobs = [(opts.seed + i, i, opts) for i in range(opts.sets)]
    with multiprocessing.Pool(max(1, opts.jobs)) as pool:
        for result in pool.imap_unordered(run_set, jobs, chunksize=2):
            done += 1
            for kind, counter in result.counts.items():
                totals[kind].update(counter)
            totals["(all)"].update(result.overall)
            for cls, text in result.events:
                events[cls].append(text.replace("\0", "\\0"))
            for rule, text in result.notes:
                notes[rule].append("seed %d: %s" % (result.seed, text))
            if opts.time_limit and time.monotonic() - started > opts.time_limit:
                pool.terminate()
                break
    seconds = time.monotonic() - started
    out = sys.stdout
    print_table(totals, out)
    for cls in sorted(events):
        items = sorted(events[cls], key=lambda t: int(t.split()[1].rstrip(":")))
        out.write("\n%s: %d\n" % (cls, len(items)))
        for text in items[:opts.show or None]:
            out.write("  %s\n" % text)
    for rule in sorted(notes):
        out.write("\nrule note %s: %d (the model follows the rule)\n" % (rule, len(notes[rule])))
        for text in notes[rule][:opts.show or None]:
            out.write("  %s\n" % text)
    out.write("\n%d sets in %.1f s (%.1f sets/s, %d jobs)\n"
              % (done, seconds, done / max(seconds, 1e-9), opts.jobs))
    bad = sum(totals["(all)"][c] for c in FAILING)
    if done < opts.sets:
        out.write("only %d of %d sets finished%s\n" % (done, opts.sets, " within the time limit" if opts.time_limit
                                                           else ""))
    return 1 if bad or done < opts.sets else 0


if __name__ == "__main__":
    sys.exit(main())
