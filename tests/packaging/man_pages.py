#!/usr/bin/env python3
"""The manual pages as man shows them, under a UTF-8 locale and under the
C and POSIX locales (groff's utf8 and ascii devices).

    python3 man_pages.py PAGE...

Under UTF-8 every character of a page's text must come out, the Japanese
texts it quotes included; under the C locale, which cannot show them, the
page must say how to read it whole. In neither may groff warn. Exits 77
(skipped) where groff is missing.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path


def render(page, device):
    """The page formatted for `device`, without bold and underlining, and
    what groff said on standard error."""
    result = subprocess.run(
        ["groff", "-k", "-Kutf-8", "-man", "-T" + device, "-P-cbou", str(page)],
        capture_output=True, env=dict(os.environ, LC_ALL="C"), check=True)
    return result.stdout.decode("utf-8"), result.stderr.decode("utf-8", "replace")


def text_characters(page):
    """The characters outside ASCII in the page's text (comments left out)."""
    lines = page.read_text(encoding="utf-8").splitlines()
    text = "".join(line for line in lines if not line.startswith('.\\"'))
    return {character for character in text if ord(character) > 127}


def main():
    if shutil.which("groff") is None:
        print("groff is missing: skipped")
        return 77
    problems = []
    for page in map(Path, sys.argv[1:]):
        name = page.stem
        shown, said = render(page, "utf8")
        if said:
            problems.append(f"{name}, UTF-8: groff says\n{said}")
        # Lines are filled and broken by groff, so characters are compared, not words.
        lost = sorted(text_characters(page) - set(shown))
        if lost:
            problems.append(f"{name}, UTF-8: lost {''.join(lost)}")
        shown, said = render(page, "ascii")
        if said:
            problems.append(f"{name}, C locale: groff says\n{said}")
        how = f"LC_ALL=C.UTF-8 man {name}"
        if how not in re.sub(r"\s+", " ", shown):
            problems.append(f"{name}, C locale: does not say \"{how}\"")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
