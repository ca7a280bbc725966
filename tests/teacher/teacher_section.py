#!/usr/bin/env python3
"""Runs the README's commands for a teacher on the packages, as a new user
of a fresh Debian root would type them.

    python3 teacher_section.py README ROOT USER

README's section "From download to report" (and its Japanese twin, whose
commands must be the very same) holds a command block or two for each
Linux package and one for the check. Each package's session runs, in one
shell of USER inside ROOT (through chroot and su, on a terminal of its own),
that package's blocks and then the check's, line for line as written; the
packages are in USER's home, where a download lands. Whenever the program
shows a prompt of the README's table of prompts and answers, the session
types that answer and Return, as a person would. A session passes when its
shell ends with status 0 (every line runs under `set -e`, so any line that
fails ends it), every prompt came in turn, the report is where the README
says, and the manual page shows the Japanese texts without a warning.

Between the sessions the .deb is removed and the sample folder emptied, so
that the .tar.gz's session runs the programs of the .tar.gz.

The shell gets the environment of a desktop's terminal: a UTF-8 locale
(C.UTF-8) and TERM, and MANPAGER=cat, since nobody is there to leave the
pager.
"""

import os
import pty
import re
import select
import shlex
import subprocess
import sys
import time
from pathlib import Path

ENGLISH = "## From download to report"
JAPANESE = "## ダウンロードから統合表まで"
# The subsections whose blocks make each session, by their English headings.
SESSIONS = {"deb": "On Debian or Ubuntu", "tar.gz": "On another Linux"}
CHECK = "4. Check the tables before the merge"
# How long one session may take: it installs luit and man-db. A session
# that shows nothing for IDLE_SECONDS waits for something the README does
# not give (a prompt that differs from the table's, say) and is ended.
SESSION_SECONDS = 600
IDLE_SECONDS = 60
TERMINAL = "export LANG=C.UTF-8 TERM=xterm MANPAGER=cat\n"


def section(readme, heading):
    start = readme.index(heading + "\n")
    end = readme.find("\n## ", start + len(heading))
    return readme[start:end if end >= 0 else len(readme)]


def subsections(text):
    """{heading: body} for the ### and #### headings of a section."""
    parts = re.split(r"^#{3,4} (.*)$", text, flags=re.M)
    return {parts[i].strip(): parts[i + 1] for i in range(1, len(parts), 2)}


def command_blocks(text):
    """The ```sh blocks of `text`, each without its indentation."""
    blocks = []
    for indent, body in re.findall(r"^( *)```sh\n(.*?)^ *```", text, flags=re.M | re.S):
        blocks.append("".join(line[len(indent):] + "\n" for line in body.splitlines()))
    return blocks


def dialogue(text):
    """The table of prompts and answers: [(prompt parts, answer)]. A prompt
    of two lines is written `first` / `second`; the answer is the name in
    backticks, or Return alone."""
    rows = []
    for line in text.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 2 and cells[0].startswith("`"):
            prompt = re.findall(r"`([^`]+)`", cells[0])
            answer = re.findall(r"`([^`]+)`", cells[1])
            rows.append((prompt, answer[0] if answer else ""))
    return rows


def report_path(text):
    """The report the README promises in a subsection, as a path in the home."""
    match = re.search(r"`~/([^`]+\.TBL\.csv)`", text)
    if not match:
        raise SystemExit("the README names no report (`~/....TBL.csv`) for a session")
    return match.group(1)


class Session:
    """One shell in the root on a terminal of its own; answers the prompts
    in turn."""

    def __init__(self, root, user, script, prompts):
        self.prompts = list(prompts)
        self.answered = 0
        self.output = ""
        self.seen = 0  # where the search for the next prompt starts
        command = ["chroot", str(root), "su", "-", user, "-c", "bash -e " + shlex.quote(script)]
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            os.execvp(command[0], command)

    def run(self):
        deadline = time.monotonic() + SESSION_SECONDS
        heard = time.monotonic()
        while True:
            now = time.monotonic()
            if now > deadline or now - heard > IDLE_SECONDS:
                os.kill(self.pid, 9)
                self.output += (f"\n[ended: the session took longer than {SESSION_SECONDS} s]"
                                if now > deadline else
                                f"\n[ended: nothing shown for {IDLE_SECONDS} s]")
                break
            ready, _, _ = select.select([self.terminal], [], [], 1.0)
            if ready:
                try:
                    data = os.read(self.terminal, 65536)
                except OSError:  # the terminal closed: the shell has ended
                    data = b""
                if not data:
                    break
                heard = now
                self.output += data.decode("utf-8", "replace")
                self.answer_prompts()
        _, status = os.waitpid(self.pid, 0)
        os.close(self.terminal)
        return os.waitstatus_to_exitcode(status)

    def answer_prompts(self):
        while self.answered < len(self.prompts):
            parts, answer = self.prompts[self.answered]
            position = self.seen
            for part in parts:
                found = self.output.find(part, position)
                if found < 0:
                    return
                position = found + len(part)
            os.write(self.terminal, answer.encode() + b"\r")
            self.answered += 1
            self.seen = position


def run_session(root, user, name, blocks, prompts, report):
    home = root / "home" / user
    script = home / f"teacher-{name}.sh"
    script.write_text(TERMINAL + "".join(blocks), encoding="utf-8")
    (home / report).unlink(missing_ok=True)
    session = Session(root, user, f"./{script.name}", prompts)
    status = session.run()
    problems = []
    if status != 0:
        problems.append(f"the shell ended with status {status}")
    if session.answered != len(prompts):
        parts, _ = prompts[session.answered]
        problems.append(f"the prompt {' / '.join(parts)} never came")
    if not (home / report).is_file():
        problems.append(f"no report at ~/{report}")
    if "man " in "".join(blocks):
        if "troff" in session.output:
            problems.append("man warns")
        # A Japanese line that only the manual page shows; man marks bold
        # letters by striking them over (a letter, a backspace, the letter).
        if "リターンを押すと閉じます。" not in re.sub(r".\x08", "", session.output):
            problems.append("man shows no Japanese text")
    print(f"== {name}: {len(blocks)} command blocks, {session.answered} answers, "
          f"report ~/{report}: " + ("; ".join(problems) if problems else "as the README says"))
    if problems:
        print(session.output)
    return not problems


def main():
    readme_path, root, user = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    readme = readme_path.read_text(encoding="utf-8")
    english, japanese = section(readme, ENGLISH), section(readme, JAPANESE)
    if command_blocks(english) != command_blocks(japanese):
        print("the two languages of the README give different commands for a teacher")
        return 1
    parts = subsections(english)
    prompts = dialogue(parts["3. Make the report"])
    if len(prompts) < 3:
        raise SystemExit("the README's table of prompts and answers was not found")
    check = command_blocks(parts[CHECK])
    passed = True
    for name, heading in SESSIONS.items():
        blocks = command_blocks(parts[heading])
        report = report_path(parts[heading])
        passed &= run_session(root, user, name, blocks + check, prompts, report)
        if name == "deb":  # the .tar.gz's programs, not the .deb's, run next
            subprocess.run(["chroot", str(root), "dpkg", "--purge", "tallyweave"], check=True,
                           stdout=subprocess.DEVNULL)
            subprocess.run(["rm", "-rf", str(root / "home" / user / Path(report).parent)],
                           check=True)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
