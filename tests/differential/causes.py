"""Why a place differs: the table-wide causes, and which findings cover them.

A table can differ as a whole for reasons a person fixes once for the table:
it is a workbook, it is saved as UTF-16 or as UTF-8 with Japanese text, it
is tab-separated, or its columns are not tallyweave's (another order, other
columns, fewer than four, a score column per subject). These are the
table's *aspects*. A line that differs because of an aspect is covered by a
finding for the whole table (line 0) of a kind that names that cause; a line
that differs for a reason of its own needs a finding at that line.

Which lines differ because of which aspect is decided by running tallyweave
on the table as the person would save it (the *remedy*: Shift_JIS, commas,
tallyweave's four columns), and, for a table with several aspects, on
remedies that keep one aspect each: an aspect is a cause of a line when
keeping it alone still makes the line differ.
"""

import copy

import generator

# The check's whole-table kinds and the causes each one names. Any other
# kind is a kind of lines: it covers the lines it is placed at.
KIND_CAUSES = {
    "workbook": {"workbook"},
    "encoding": {"encoding", "utf16"},
    "tabs": {"tabs"},
    "columns": {"columns"},
    "subjects": {"subjects"},
    "table-name": {"table-name"},
    "same-file": {"same-file"},
}
# Aspects tallyweave is not run on: a workbook differs as a whole, a UTF-16
# table at every pupil's line (its names are full of NUL bytes).
FORMATS = ("workbook", "utf16")
LINE = "line"   # the cause of a difference a line has of its own


def format_of(table):
    if table.format != "csv":
        return "workbook"
    if table.encoding.startswith("utf-16"):
        return "utf16"
    return None


def aspects_of(table, rd):
    """The table-wide causes of a table (a generator Table) as the person
    reads it (rd), and the ones it has that name no cause (also)."""
    found, also = set(), set()
    form = format_of(table)
    if form == "workbook":
        return {"workbook"}, set()
    if form == "utf16":
        found.add("utf16")
        if table.separator == "\t":
            also.add("tabs")  # converting a UTF-16 save mends its tabs too
    else:
        if table.encoding.startswith("utf-8") and any(not c.isascii() for r in table.rows for c in r.texts()):
            found.add("encoding")
        if table.separator == "\t":
            found.add("tabs")
    if rd.pupils and rd.layout.subjects:
        found.add("subjects")
        also.add("columns")
    elif rd.pupils and not rd.layout.is_tallyweaves():
        found.add("columns")
    return found, also


def stand_in_exam(line):
    """An exam number for a pupil of a table that has none: any number
    lets tallyweave keep the line; the comparison leaves it out."""
    return str(90000 + line)


def remedy(table, rd, keep=()):
    """The table's bytes as a person would save it for tallyweave, keeping
    the aspects named in keep; b"" for a table with no names (no saving
    lets tallyweave tell its pupils apart)."""
    t = copy.deepcopy(table)
    roles, lacks = rd.layout.roles, rd.layout.lacks
    if not ({"columns", "subjects"} & set(keep)) and not rd.layout.is_tallyweaves():
        if "name" in lacks:
            return b""
        pupils = {p.line for p in rd.pupils}
        for row in t.rows:
            def cell(role):
                i = roles.get(role)
                if role == "score" and rd.layout.subjects:
                    return generator.Cell("")
                return row.cells[i] if i is not None and i < len(row.cells) else generator.Cell("")
            exam = cell("exam")
            if roles.get("exam") is None and row.line in pupils:
                exam = generator.Cell(stand_in_exam(row.line))
            row.cells = [exam, cell("name"), cell("code"), cell("score")] if row.cells else []
        t.pad_to = 4 if t.pad_to else 0
    if not ({"encoding", "utf16"} & set(keep)) and not t.encoding.startswith("cp932"):
        t.encoding = "cp932-lossy"
    if "tabs" not in keep and "utf16" not in keep:
        t.separator = ","
    t.format = "csv"
    return generator.write_table(t)


class PlaceIndex:
    """Places by table and line, to tell fast whether a finding covers any."""

    def __init__(self, places):
        self.at, self.in_table, self.accepting = {}, {}, []
        for p in places:
            self.at.setdefault((p.where, p.line), []).append(p)
            self.in_table.setdefault(p.where, []).append(p)
            if p.accept:
                self.accepting.append(p)

    def covers_any(self, finding):
        for w, l, k in finding:
            near = self.at.get((w, l), []) + self.accepting
            if l == 0 and k in KIND_CAUSES:
                near += self.in_table.get(w, [])
            if any(covers(p, w, l, k) for p in near):
                return True
        return False


def covers(place, where, line, kind):
    if (where, line) in place.accept or (where, None) in place.accept:
        return True
    if where != place.where:
        return False
    if place.line == 0:
        return line == 0 and bool(KIND_CAUSES.get(kind, set()) & (place.causes | place.also))
    if line == place.line:
        return True
    return line == 0 and bool(KIND_CAUSES.get(kind, set()) & (place.causes | place.also))


def caught(place, findings):
    """Whether the findings together cover a place: a finding at its line
    (or one its accept names) covers it whole; findings for the whole table
    cover it when they name every cause it needs."""
    places = [p for f in findings for p in f]
    if any((w, l) in place.accept or (w, None) in place.accept for w, l, _ in places):
        return True
    if place.line and any(w == place.where and l == place.line for w, l, _ in places):
        return True
    named = set()
    for w, l, k in places:
        if w == place.where and l == 0:
            named |= KIND_CAUSES.get(k, set())
    if "encoding" in place.causes and "encoding" in named:
        named.add("tabs")  # saving as a Shift_JIS CSV mends the line's tabs too
    if LINE in place.causes:
        return False
    if place.causes:
        return place.causes <= named
    return bool(place.also & named)
