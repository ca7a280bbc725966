#!/usr/bin/env python3
"""Fails the run when a test was skipped for a reason inside the project.

    python3 .ci/skips.py RESULTS.xml...    (ctest's JUnit results)

A test may skip only for a reason outside the project: the processor (its
long double), the system (a file the kernel has or not), the user CI runs
as (root, whom no permission refuses; .ci/unprivileged.sh runs those tests
again as another user). Such a test says so with a line of its output that
begins "outside the project: ". Any other skip (a tool that CI should have
installed, an answer of the code under test) can hide a failure, and fails
here. Every skip is listed with its reason; a results file that is missing
or lists no test fails too.
"""

import sys
import xml.etree.ElementTree as ElementTree

MARK = "outside the project: "


def reason_of(output):
    for line in output.splitlines():
        if MARK in line:
            return line[line.index(MARK):]
    return None


def main(paths):
    hidden = 0
    for path in paths:
        try:
            cases = ElementTree.parse(path).getroot().iter("testcase")
        except (OSError, ElementTree.ParseError) as error:
            print("FAILED %s: no test results (%s)" % (path, error))
            return 1
        count = 0
        for case in cases:
            count += 1
            if case.find("skipped") is None:
                continue
            output = case.findtext("system-out") or ""
            reason = reason_of(output)
            if reason:
                print("skipped %s: %s" % (case.get("name"), reason))
            else:
                hidden += 1
                last = [line for line in output.splitlines() if line.strip()][-3:]
                print("FAILED %s: skipped for a reason inside the project: %s"
                      % (case.get("name"), " / ".join(last) or "(no output)"))
        if count == 0:
            print("FAILED %s: no test ran" % path)
            return 1
    return 1 if hidden else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]) if len(sys.argv) > 1 else 2)
