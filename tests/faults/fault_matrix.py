#!/usr/bin/env python3
"""The built program against faults that only the operating system can make.

Runs the program on the sample tables in a directory of its own, once
cleanly under strace to learn which system call does what, and then once for
every row of the matrix below: a system call that fails (injected by strace),
a signal while the program waits for the user or for a table, a FIFO as a
table, a table that may only be written, a limit on the size of files (also
over an old report), two runs on one report (also one between the other's
creation of the report and its lock), a report held by another program's
record lock, a FIFO or a link to a missing file at the report's name,
control bytes in the table bytes the console echoes, and memory that runs
out after the start or before it.
Each row checks standard output, the two lines of a failure report on
standard error, the exit status and the report's bytes, which must be an
exact prefix of the full report wherever the run ended early: nothing
written before the end may be lost.

    fault_matrix.py PROGRAM EXAMPLES_DIR [FAILING_ALLOCATION_LIBRARY]

The library, preloaded, makes every allocation fail from the first read of
standard input on, or from the time zone's setting up on; without it (or for
a program linked statically, which cannot preload it) those rows are left
out.

Exits 77 (skipped) when strace is missing or cannot trace here; rows that
cannot run are listed, and under CI (the variable CI set) fail unless the
reason is the machine's type. .ci/skips.py fails CI on the skip as well.
"""

import fcntl
import os
import platform
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

SKIP = 77
TIMEOUT = 10  # seconds for one run; a run that hangs fails its row

ANSWERS = ["kokugo.csv", "sugaku.csv", "eigo.csv", "", ""]  # A, B, C, D, closing Return
REPORT = "kokugo.TBL.csv"
TABLES = ["kokugo.csv", "sugaku.csv", "eigo.csv"]
STAT_CALLS = {"stat", "fstat", "newfstatat", "statx", "stat64", "fstat64", "fstatat64"}
# The number of read() on the machines the test knows; signal rows need it
# to tell that the program is waiting on the console.
READ_SYSCALL = {"x86_64": 0, "aarch64": 63, "riscv64": 63}.get(platform.machine())

FAILURE_REPORT = re.compile(
    rb"At line [1-9][0-9]* of file \S+ \(unit = (\d), file = '([^']*)'\)\n[^\n:]+: ([^\n]*)\n")
DATE_FIELD = re.compile(rb"( DATE : ).{30}", re.DOTALL)


def masked(report):
    """The report with its date, the one thing that differs between runs."""
    return DATE_FIELD.sub(lambda m: m.group(1) + b"X" * 30, report, count=1)


class Run:
    def __init__(self, status, console, error, report):
        self.status = status
        self.console = console
        self.error = error
        self.report = report  # None when no report file exists


class Workspace:
    """A fresh copy of the sample tables for one run."""

    def __init__(self, examples, root):
        self.dir = tempfile.mkdtemp(dir=root)
        os.chmod(self.dir, 0o777)  # a run as another user writes its report here
        for name in TABLES:
            shutil.copyfile(os.path.join(examples, name), os.path.join(self.dir, name))

    def path(self, name):
        return os.path.join(self.dir, name)

    def report(self):
        """The report's bytes; None when there is no report file (a FIFO
        there is none, and would not be opened for reading here)."""
        if not os.path.isfile(self.path(REPORT)):
            return None
        with open(self.path(REPORT), "rb") as f:
            return f.read()


class Trace:
    """What a clean run did, system call by system call, as strace saw it."""

    LINE = re.compile(r"^(\w+)\((.*)\)\s+= (-?\d+|\?)")

    def __init__(self, path):
        self.calls = []  # (name, args, result, index among calls of that name)
        counts = {}
        with open(path, encoding="latin-1") as f:
            for line in f:
                match = self.LINE.match(line)
                if not match:
                    continue
                name, args, result = match.group(1), match.group(2), match.group(3)
                counts[name] = counts.get(name, 0) + 1
                value = int(result) if result != "?" else None
                self.calls.append((name, args, value, counts[name]))

    @staticmethod
    def fd(args):
        first = args.split(",", 1)[0].strip()
        return int(first) if first.isdigit() else None

    def opened(self, name):
        for call, args, result, _ in self.calls:
            if call in ("open", "openat") and '"%s"' % name in args and result is not None \
                    and result >= 0:
                return result
        raise AssertionError("the clean run never opened " + name)

    def positions(self, predicate):
        return [i for i, call in enumerate(self.calls) if predicate(*call)]

    def bytes_written_before(self, position, fd):
        total = 0
        for call, args, result, _ in self.calls[:position]:
            if call == "write" and self.fd(args) == fd and result and result > 0:
                total += result
        return total


def unread_bytes(pipe):
    """Bytes written to a pipe that its reader has not taken yet."""
    return struct.unpack("i", fcntl.ioctl(pipe.fileno(), termios.FIONREAD, b"\0" * 4))[0]


def give_answers(child, answers):
    """Gives the answers one at a time, each once the one before has been
    read, so that every wait for the user is a read of its own. False when
    the program stopped taking them and was still running at the time-out."""
    for answer in answers:
        try:
            child.stdin.write(answer.encode() + b"\n")
            child.stdin.flush()
        except BrokenPipeError:  # the run has ended
            return True
        deadline = time.monotonic() + TIMEOUT
        while unread_bytes(child.stdin) > 0 and child.poll() is None:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.002)
    return True


def finish_answering(child, answers):
    """Gives the rest of the answers at once and waits for the end (killing
    the program at the time-out); returns its stdout and stderr."""
    try:
        return child.communicate(b"".join(a.encode() + b"\n" for a in answers), timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        child.kill()
        return child.communicate()


def run_answering(program, work, prefix=(), answers=ANSWERS, **popen):
    """Runs the program as a user would answer it: one answer per wait."""
    child = subprocess.Popen(list(prefix) + [program], cwd=work.dir, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, **popen)
    output = {}
    readers = [threading.Thread(target=lambda k=k, f=f: output.__setitem__(k, f.read()))
               for k, f in (("out", child.stdout), ("err", child.stderr))]
    for reader in readers:
        reader.start()
    status = None  # None: the run never ended and was killed
    if give_answers(child, answers):
        try:
            child.stdin.close()
        except BrokenPipeError:
            pass
        try:
            status = child.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            pass
    if status is None:
        child.kill()
        child.wait()
    for reader in readers:
        reader.join(TIMEOUT)
    return Run(status, output.get("out", b""), output.get("err", b""), work.report())


def strace_can_trace():
    try:
        return subprocess.run(["strace", "-qq", "-o", os.devnull, "true"],
                              timeout=TIMEOUT).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def clean_trace(program, examples, root):
    work = Workspace(examples, root)
    trace_path = os.path.join(root, "clean.trace")
    clean = run_answering(program, work, ["strace", "-qq", "-o", trace_path])
    if clean.status != 0:
        raise AssertionError("the clean run under strace ended with %s: %r"
                             % (clean.status, clean.error))
    return clean, Trace(trace_path)


class Matrix:
    def __init__(self, program, examples, root):
        self.program = program
        self.examples = examples
        self.root = root
        self.failures = []
        self.rows = 0

    def leave_out(self, rows, reason, outside=False):
        """Rows that cannot run here. Only a reason outside the project (the
        machine's type) is a skip; under CI any other reason (a tool or a
        file CI should have installed) fails the rows, since a skip there
        would hide them."""
        if outside:
            print("rows left out, outside the project: %s: %s" % (reason, ", ".join(rows)))
        elif os.environ.get("CI"):
            self.failures.append("%s: cannot run under CI: %s" % (", ".join(rows), reason))
        else:
            print("rows left out: %s: %s" % (reason, ", ".join(rows)))

    def check(self, row, condition, what):
        if not condition:
            self.failures.append("%s: %s" % (row, what))

    def expect_failure_report(self, row, error, unit, name, reason):
        match = FAILURE_REPORT.fullmatch(error)
        self.check(row, match is not None, "stderr is not a two-line failure report: %r" % error)
        if match:
            self.check(row, match.group(1) == str(unit).encode(), "unit %s" % match.group(1))
            self.check(row, match.group(2) == name.encode(), "file %r" % match.group(2))
            self.check(row, match.group(3) == reason.encode(), "reason %r" % match.group(3))

    def expect_report_prefix(self, row, got, full, length=None):
        self.check(row, got is not None, "no report file")
        if got is None:
            return
        got = masked(got)
        self.check(row, full.startswith(got), "the report is not a prefix of the full report")
        if length is not None:
            self.check(row, len(got) == length, "report of %d bytes, not %d" % (len(got), length))


def strace_inject(call, error, when):
    return ["strace", "-qq", "-o", os.devnull, "-e", "trace=" + call,
            "-e", "inject=%s:error=%s:when=%s" % (call, error, when)]


def syscall_rows(m, clean, trace):
    """Rows in which one system call fails or is interrupted."""
    report_fd = trace.opened(REPORT)
    full_console = clean.console
    full_report = masked(clean.report)

    def stdout_before(position):
        return trace.bytes_written_before(position, 1)

    # Writes to the report: the first, a later one, the last.
    report_writes = trace.positions(lambda c, a, r, i: c == "write" and Trace.fd(a) == report_fd)
    # The report reaches the file before each wait for the user, so a run
    # of the sample tables writes it at several points.
    m.check("clean run", len(report_writes) >= 3,
            "the report was written %d times, not once per wait" % len(report_writes))
    picks = {"first": report_writes[0], "second": report_writes[min(1, len(report_writes) - 1)],
             "last": report_writes[-1]}
    for error, reason in (("ENOSPC", os.strerror(28)), ("EIO", os.strerror(5))):
        for which, position in picks.items():
            row = "%s on the report's %s write" % (error, which)
            work = Workspace(m.examples, m.root)
            got = run_answering(m.program, work, strace_inject("write", error, trace.calls[position][3]))
            m.rows += 1
            m.check(row, got.status == 2, "exit status %s" % got.status)
            m.check(row, got.console == full_console[:stdout_before(position)],
                    "console is not the clean console up to that write")
            m.expect_failure_report(row, got.error, 2, REPORT, reason)
            m.expect_report_prefix(row, got.report, full_report,
                                   trace.bytes_written_before(position, report_fd))

    # The close of the report.
    closes = trace.positions(lambda c, a, r, i: c == "close" and Trace.fd(a) == report_fd)
    row = "EIO on the report's close"
    work = Workspace(m.examples, m.root)
    got = run_answering(m.program, work, strace_inject("close", "EIO", trace.calls[closes[-1]][3]))
    m.rows += 1
    m.check(row, got.status == 2, "exit status %s" % got.status)
    m.check(row, got.console == full_console, "console differs from the clean run")
    m.expect_failure_report(row, got.error, 2, REPORT, os.strerror(5))
    m.expect_report_prefix(row, got.report, full_report, len(full_report))

    # Reads of the tables: the first read of A, the read of B, the last read of C.
    table_fds = {}
    reads = []
    for position, (call, args, result, index) in enumerate(trace.calls):
        if call in ("open", "openat") and result is not None and result >= 0:
            for name in TABLES:
                if '"%s"' % name in args:
                    table_fds[result] = name
        if call == "read" and Trace.fd(args) in table_fds:
            reads.append((position, table_fds[Trace.fd(args)]))
    b_reads = [r for r in reads if r[1] == "sugaku.csv"]
    picks = {"first": reads[0], "middle": b_reads[0], "end": reads[-1]}
    for which, (position, table) in picks.items():
        row = "EIO on a table read (%s, %s)" % (which, table)
        work = Workspace(m.examples, m.root)
        got = run_answering(m.program, work, strace_inject("read", "EIO", trace.calls[position][3]))
        m.rows += 1
        m.check(row, got.status == 2, "exit status %s" % got.status)
        m.check(row, got.console == full_console[:stdout_before(position)],
                "console is not the clean console up to that read")
        m.expect_failure_report(row, got.error, 1, table, os.strerror(5))
        m.expect_report_prefix(row, got.report, full_report)
        if got.report is not None:
            m.check(row, len(got.report) >= trace.bytes_written_before(position, report_fd),
                    "the report lost bytes that were already written")

    # Every other read and write interrupted: the program tries again and
    # nothing changes. Reads before the program's own (the loader's) are
    # left alone, since they are not the program's to retry.
    console_reads = trace.positions(lambda c, a, r, i: c == "read" and Trace.fd(a) == 0)
    first_read = trace.calls[console_reads[0]][3]
    row = "EINTR on every other read and write"
    work = Workspace(m.examples, m.root)
    got = run_answering(m.program, work,
              ["strace", "-qq", "-o", os.devnull, "-e", "trace=read,write",
               "-e", "inject=read:error=EINTR:when=%d+2" % first_read,
               "-e", "inject=write:error=EINTR:when=1+2"])
    m.rows += 1
    m.check(row, got.status == 0, "exit status %s" % got.status)
    m.check(row, got.console == full_console, "console differs from the clean run")
    m.check(row, got.error == b"", "stderr %r" % got.error)
    m.expect_report_prefix(row, got.report, full_report, len(full_report))

    # A file system that keeps no locks (a share without a lock service):
    # the report is written unheld, as before runs were held apart.
    row = "ENOLCK on the report's lock"
    work = Workspace(m.examples, m.root)
    got = run_answering(m.program, work, strace_inject("flock", "ENOLCK", 1))
    m.rows += 1
    m.check(row, got.status == 0, "exit status %s" % got.status)
    m.check(row, got.console == full_console, "console differs from the clean run")
    m.check(row, got.error == b"", "stderr %r" % got.error)
    m.expect_report_prefix(row, got.report, full_report, len(full_report))

    # The identity check before table B is opened: "is this the report?"
    # Both of its questions fail in turn: the name's and the report's.
    b_stat = trace.positions(
        lambda c, a, r, i: c in STAT_CALLS and '"sugaku.csv"' in a and not a.startswith("3,"))[0]
    report_stat = next(p for p in range(b_stat + 1, len(trace.calls))
                       if trace.calls[p][0] in STAT_CALLS
                       and Trace.fd(trace.calls[p][1]) == report_fd)
    for which, position in (("the name of table B", b_stat), ("the open report", report_stat)):
        row = "EIO on the identity of %s" % which
        call, _, _, index = trace.calls[position]
        work = Workspace(m.examples, m.root)
        got = run_answering(m.program, work, strace_inject(call, "EIO", index))
        m.rows += 1
        m.check(row, got.status == 2, "exit status %s" % got.status)
        m.check(row, got.console == full_console[:stdout_before(position)],
                "console is not the clean console up to table B's answer")
        m.expect_failure_report(row, got.error, 1, "", os.strerror(5))
        m.expect_report_prefix(row, got.report, full_report,
                               trace.bytes_written_before(position, report_fd))
        m.check(row, got.report is None or len(got.report) < len(full_report),
                "table B was read although it could not be told from the report")


def waiting_in_read(pid):
    """The descriptor that the process waits to read from, or None."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return None
    if len(fields) > 1 and fields[0] == str(READ_SYSCALL):
        return int(fields[1], 16)
    return None


def waiting_on_console(pid):
    return waiting_in_read(pid) == 0


def waiting_on(pid, path):
    """True while the process waits to read the file at `path`."""
    fd = waiting_in_read(pid)
    try:
        return fd is not None and os.readlink("/proc/%d/fd/%d" % (pid, fd)) == path
    except OSError:
        return False


def signal_rows(m, clean, trace):
    """A signal at each wait for the user: the report holds all lines so far."""
    if READ_SYSCALL is None:
        m.leave_out(["signal rows"], "unknown machine " + platform.machine(), outside=True)
        return
    report_fd_calls = trace.opened(REPORT)
    console_reads = trace.positions(lambda c, a, r, i: c == "read" and Trace.fd(a) == 0)
    full_report = masked(clean.report)
    waits = ["A", "B", "C", "D", "closing"]
    assert len(console_reads) >= len(waits)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        for k, wait in enumerate(waits):
            row = "%s at the %s prompt" % (sig.name, wait)
            m.rows += 1
            work = Workspace(m.examples, m.root)
            out_path = os.path.join(work.dir, "..", os.path.basename(work.dir) + ".out")
            with open(out_path, "wb") as out:
                child = subprocess.Popen([m.program], cwd=work.dir, stdin=subprocess.PIPE,
                                         stdout=out, stderr=subprocess.PIPE)
                if not give_answers(child, ANSWERS[:k]):
                    child.kill()
                shown = trace.bytes_written_before(console_reads[k], 1)
                deadline = time.monotonic() + TIMEOUT
                while not (os.path.getsize(out_path) >= shown and waiting_on_console(child.pid)):
                    if time.monotonic() > deadline or child.poll() is not None:
                        break
                    time.sleep(0.005)
                child.send_signal(sig)
                _, error = child.communicate(timeout=TIMEOUT)
            with open(out_path, "rb") as f:
                console = f.read()
            m.check(row, child.returncode == -sig, "ended with %d" % child.returncode)
            m.check(row, console == clean.console[:shown], "console differs")
            m.check(row, error == b"", "stderr %r" % error)
            report = work.report()
            if k == 0:
                m.check(row, report is None, "a report exists before table A's answer")
                continue
            # From table B's prompt on, the header is on disk; at the closing
            # prompt, the whole report.
            m.check(row, report, "the report is empty")
            expected = len(full_report) if wait == "closing" else \
                trace.bytes_written_before(console_reads[k], report_fd_calls)
            m.expect_report_prefix(row, report, full_report, expected)


def fifo_row(m, clean):
    """Table B through a FIFO, as process substitution gives it: it ends
    when its writer closes, and the report is that of the plain file."""
    row = "a FIFO as table B"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    with open(work.path("sugaku.csv"), "rb") as f:
        table = f.read()
    os.unlink(work.path("sugaku.csv"))
    os.mkfifo(work.path("sugaku.csv"))

    def feed():
        with open(work.path("sugaku.csv"), "wb") as fifo:  # waits for the reader
            fifo.write(table)

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    got = run_answering(m.program, work)
    if got.status is None:
        m.check(row, False, "the run never ended")
        os.open(work.path("sugaku.csv"), os.O_RDONLY | os.O_NONBLOCK)  # let the writer go
        return
    writer.join(TIMEOUT)
    m.check(row, got.status == 0, "exit status %s" % got.status)
    m.check(row, got.console == clean.console, "console differs from the clean run")
    m.expect_report_prefix(row, got.report, masked(clean.report), len(clean.report))


def write_only_row(m):
    """A table that may be written but not read is refused, not read as
    empty. Root may read anything, so as root the program runs as nobody."""
    row = "a write-only table B"
    prefix = []
    as_root = os.geteuid() == 0
    if as_root:
        setpriv = shutil.which("setpriv")
        if not setpriv:
            m.leave_out([row], "no setpriv to leave root")
            return
        prefix = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"]
    m.rows += 1
    work = Workspace(m.examples, m.root)
    for name in TABLES:
        os.chmod(work.path(name), 0o644)
    os.chmod(work.path("sugaku.csv"), 0o200)
    if as_root:
        os.chown(work.path("sugaku.csv"), 65534, 65534)  # nobody may write it, not read it
    got = run_answering(m.program, work, prefix)
    m.check(row, got.status == 2, "exit status %s" % got.status)
    m.expect_failure_report(row, got.error, 1, "",
                            "Permission denied trying to open file 'sugaku.csv'")


def report_text(text):
    return text.encode("cp932")


def shown_up_to_report_name(clean):
    """The clean console up to the line that shows the report's name."""
    end = clean.console.index(REPORT.encode()) + len(REPORT) + 2
    return clean.console[:end]


def file_size_limit_row(m, clean):
    """A limit on the size of files is met while the report is written: the
    write fails like any other, and what reached the file stays."""
    row = "a file-size limit of 1024 bytes"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    limit = 1024
    full = masked(clean.report)
    assert len(full) > limit
    got = run_answering(m.program, work, preexec_fn=lambda: resource.setrlimit(
        resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY)))
    m.check(row, got.status == 2, "exit status %s" % got.status)
    m.check(row, clean.console.startswith(got.console), "console is not a prefix of the clean one")
    m.expect_failure_report(row, got.error, 2, REPORT, os.strerror(27))
    m.expect_report_prefix(row, got.report, full, limit)


def two_runs_row(m, clean):
    """A second run that would write the report of a run still going is
    refused and changes nothing; the first run ends as if alone."""
    row = "two runs on one report"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    shutil.copyfile(work.path("kokugo.csv"), work.path("kokugo.2.csv"))
    first = subprocess.Popen([m.program], cwd=work.dir, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if not give_answers(first, ANSWERS[:2]):
        first.kill()
    deadline = time.monotonic() + TIMEOUT
    while not waiting_on_console(first.pid) and first.poll() is None \
            and time.monotonic() < deadline:
        time.sleep(0.005)
    before = work.report()
    second = run_answering(m.program, work, answers=["kokugo.2.csv", "eigo.csv", "", ""])
    m.check(row, second.status == 2, "second run: exit status %s" % second.status)
    m.check(row, second.console == shown_up_to_report_name(clean),
            "second run: console does not end at the report's name")
    m.expect_failure_report(row, second.error, 2, "",
                            "File '%s' is in use by another run or program" % REPORT)
    m.check(row, work.report() == before, "the second run changed the report")
    out, err = finish_answering(first, ANSWERS[2:])
    m.check(row, first.returncode == 0, "first run: exit status %s" % first.returncode)
    m.check(row, out == clean.console, "first run: console differs from the clean run")
    m.check(row, err == b"", "first run: stderr %r" % err)
    m.expect_report_prefix(row, work.report(), masked(clean.report), len(clean.report))


def record_lock_rows(m, clean):
    """A report that another program holds by a record lock (lockf, or an
    open file description's lock) rather than flock is in use: refused
    before anything is written, and left as it was."""
    def lockf(f):
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)

    def ofd_lock(f):
        # struct flock: type, whence, start, length (0: to the end), pid
        fcntl.fcntl(f, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))

    for row, lock in (("a report held by another program's lockf", lockf),
                      ("a report held by another program's open file description lock",
                       ofd_lock)):
        m.rows += 1
        work = Workspace(m.examples, m.root)
        old = b"an old report\r\n" * 10
        with open(work.path(REPORT), "wb") as f:
            f.write(old)
        with open(work.path(REPORT), "r+b") as held:
            lock(held)
            got = run_answering(m.program, work)
        m.check(row, got.status == 2, "exit status %s" % got.status)
        m.check(row, got.console == shown_up_to_report_name(clean),
                "console does not end at the report's name")
        m.expect_failure_report(row, got.error, 2, "",
                                "File '%s' is in use by another run or program" % REPORT)
        m.check(row, got.report == old, "the report changed")


def old_report_under_a_size_limit_row(m, clean):
    """A run that fails at its first write over a larger old report leaves
    the first bytes of its own report and nothing of the old one."""
    row = "a file-size limit of 10 bytes over an old report of 5000 bytes"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    with open(work.path(REPORT), "wb") as f:
        f.write(b"o" * 5000)
    got = run_answering(m.program, work, preexec_fn=lambda: resource.setrlimit(
        resource.RLIMIT_FSIZE, (10, resource.RLIM_INFINITY)))
    m.check(row, got.status == 2, "exit status %s" % got.status)
    m.expect_failure_report(row, got.error, 2, REPORT, os.strerror(27))
    m.expect_report_prefix(row, got.report, masked(clean.report), 10)


def run_between_creation_and_lock_row(m, trace):
    """A second run that finds the report the first has just created, before
    the first holds it, writes it whole; the first then holds it, cuts it and
    writes its own: the file is one report, never a mix of the two."""
    row = "a second run between the report's creation and its lock"
    creation = trace.positions(lambda c, a, r, i: c in ("open", "openat")
                               and '"%s"' % REPORT in a and "O_EXCL" in a)
    if not creation:
        m.check(row, False, "the clean run never created the report")
        return
    call, _, _, index = trace.calls[creation[0]]
    m.rows += 1
    two_tables = ["kokugo.csv", "sugaku.csv", "", ""]
    alone = run_answering(m.program, Workspace(m.examples, m.root), answers=two_tables)
    work = Workspace(m.examples, m.root)
    delay = ["strace", "-qq", "-o", os.devnull, "-e", "trace=" + call,
             "-e", "inject=%s:delay_exit=3000000:when=%d" % (call, index)]
    first = subprocess.Popen(delay + [m.program], cwd=work.dir, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    give_answers(first, two_tables[:1])
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(work.path(REPORT)) and time.monotonic() < deadline:
        time.sleep(0.002)
    second = run_answering(m.program, work)
    out, err = finish_answering(first, two_tables[1:])
    m.check(row, second.status == 0, "second run: exit status %s" % second.status)
    m.check(row, first.returncode == 0, "first run: exit status %s" % first.returncode)
    m.check(row, out == alone.console, "first run: console differs from a run alone")
    m.check(row, err == b"", "first run: stderr %r" % err)
    m.expect_report_prefix(row, work.report(), masked(alone.report), len(alone.report))


def report_name_rows(m, clean):
    """What is at the report's name cannot take it: it is refused at the
    open, before anything is written, and left as it was."""
    def fifo(work):
        os.mkfifo(work.path(REPORT))

    def link_to_fifo(work):
        os.mkfifo(work.path("elsewhere.fifo"))
        os.symlink("elsewhere.fifo", work.path(REPORT))

    def dangling_link(work):
        os.mkdir(work.path("other"))
        os.symlink(os.path.join("other", "planted.csv"), work.path(REPORT))

    rows = [("a FIFO at the report's name", fifo, "'%s' is not a regular file" % REPORT),
            ("a link to a FIFO at the report's name", link_to_fifo,
             "'%s' is not a regular file" % REPORT),
            ("a link to a missing file at the report's name", dangling_link,
             "'%s' is a link to a missing file" % REPORT)]
    for row, make, reason in rows:
        m.rows += 1
        work = Workspace(m.examples, m.root)
        make(work)
        got = run_answering(m.program, work)
        m.check(row, got.status == 2, "exit status %s" % got.status)
        m.check(row, got.console == shown_up_to_report_name(clean),
                "console does not end at the report's name")
        m.expect_failure_report(row, got.error, 2, "", reason)
        if make is dangling_link:
            m.check(row, os.listdir(work.path("other")) == [],
                    "a file was made where the link points")


def fifo_table_signal_rows(m, clean):
    """A signal while the program waits for a table (a FIFO whose writer has
    opened it but writes nothing yet): every report line written before that
    table is read is in the file, the table's file line included."""
    if READ_SYSCALL is None:
        m.leave_out(["FIFO signal rows"], "unknown machine " + platform.machine(), outside=True)
        return
    full = masked(clean.report)
    # Each table's lines end before its count line; table A's count line
    # has an empty line before it.
    ends = {"A": full.index(b"\r\n" + report_text(" A 受験者")),
            "B": full.index(b"\r\n" + report_text(" B 受験者")) + 2,
            "C": full.index(b"\r\n" + report_text(" C 受験者")) + 2}
    for letter, table in zip("ABC", TABLES):
        row = "SIGTERM while table %s is read from a FIFO" % letter
        m.rows += 1
        work = Workspace(m.examples, m.root)
        os.unlink(work.path(table))
        os.mkfifo(work.path(table))
        writer = []
        opener = threading.Thread(target=lambda: writer.append(open(work.path(table), "wb")),
                                  daemon=True)
        opener.start()
        child = subprocess.Popen([m.program], cwd=work.dir, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        child.stdin.write(b"".join(a.encode() + b"\n" for a in ANSWERS))
        child.stdin.close()
        deadline = time.monotonic() + TIMEOUT
        while not waiting_on(child.pid, work.path(table)) and child.poll() is None \
                and time.monotonic() < deadline:
            time.sleep(0.005)
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
        error = child.stderr.read()
        child.stderr.close()
        opener.join(TIMEOUT)
        for f in writer:
            f.close()
        m.check(row, child.returncode == -signal.SIGTERM, "ended with %d" % child.returncode)
        m.check(row, error == b"", "stderr %r" % error)
        m.expect_report_prefix(row, work.report(), full, ends[letter])


def terminal_controls(console):
    """The bytes of the console that a terminal would carry out rather than
    show: C0 controls but the line end and TAB, DEL, and C1 bytes (0x80 to
    0x9F) that are no part of a Shift_JIS character."""
    found = set()
    at = 0
    while at < len(console):
        byte = console[at]
        lead = 0x81 <= byte <= 0x9F or 0xE0 <= byte <= 0xFC
        if lead and at + 1 < len(console) and 0x40 <= console[at + 1] <= 0xFC \
                and console[at + 1] != 0x7F:
            at += 2
            continue
        if (byte < 0x20 and byte not in b"\t\r\n") or 0x7F <= byte <= 0x9F:
            found.add(byte)
        at += 1
    return sorted(found)


def control_bytes_rows(m):
    """Table bytes that would drive the user's terminal (retitle it, clear
    it) are shown with '?' for each control byte, wherever the console
    echoes a table: the line of a format error, the name in the line about
    five records of one examinee."""
    five = b"".join(b"9000%d,\x1b]0;PWNED\x07,x,50\r\n" % k for k in range(1, 6))
    rows = [("control bytes in a malformed line", "sugaku.csv",
             b"7\x1b]0;PWNED\x07\x1b[2J\r\n", 1, b"  7?]0;PWNED??[2J "),
            ("a C1 byte in a malformed line", "sugaku.csv", b"7 \x9b1;31mRED\r\n", 1,
             b"  7 ?1;31mRED "),
            ("control bytes in a name with five records", "kokugo.csv", five, 1,
             b" ?]0;PWNED?\r\n")]
    for row, table, added, status, shown in rows:
        m.rows += 1
        work = Workspace(m.examples, m.root)
        with open(work.path(table), "ab") as f:
            f.write(added)
        got = run_answering(m.program, work)
        m.check(row, got.status == status, "exit status %s" % got.status)
        m.check(row, shown in got.console, "the bytes are not shown with '?'")
        controls = terminal_controls(got.console)
        m.check(row, not controls, "control bytes on the console: %r" % controls)


def statically_linked(program):
    """True for an ELF program without an interpreter, which nothing can be
    preloaded into."""
    with open(program, "rb") as f:
        header = f.read(64)
        if header[:4] != b"\x7fELF" or header[4] != 2:
            return True
        phoff, = struct.unpack_from("<Q", header, 32)
        entry_size, count = struct.unpack_from("<HH", header, 54)
        f.seek(phoff)
        table = f.read(entry_size * count)
    return all(struct.unpack_from("<I", table, k * entry_size)[0] != 3 for k in range(count))


def failing_allocation_rows(m, clean, library):
    """Memory that runs out after the start changes nothing, not even the
    time zone of the DATE line; memory that runs out while the time zone is
    read refuses the run before anything is shown, rather than dating the
    report in another zone."""
    rows = ["every allocation failing from the first console read on",
            "every allocation failing from the time zone's setting up on"]
    zone = "Asia/Tokyo"
    if library is None or statically_linked(m.program):
        m.leave_out(rows, "no library to preload, or a static program")
        return
    if not os.path.exists(os.path.join("/usr/share/zoneinfo", zone)):
        m.leave_out(rows, "no time zone %s here (Debian package tzdata)" % zone)
        return
    row = rows[0]
    m.rows += 1
    work = Workspace(m.examples, m.root)
    env = dict(os.environ, TZ=zone, LD_PRELOAD=library)
    saved = os.environ.get("TZ")
    os.environ["TZ"] = zone
    time.tzset()
    start = time.time()
    got = run_answering(m.program, work, env=env)
    end = time.time()
    # Every date text the run could have written, in the C locale's "%c".
    dates = {time.strftime("%c", time.localtime(t)).encode()
             for t in range(int(start), int(end) + 2)}
    if saved is None:
        del os.environ["TZ"]
    else:
        os.environ["TZ"] = saved
    time.tzset()
    m.check(row, got.status == 0, "exit status %s" % got.status)
    m.check(row, got.console == clean.console, "console differs from the clean run")
    m.check(row, got.error == b"", "stderr %r" % got.error)
    m.expect_report_prefix(row, got.report, masked(clean.report), len(clean.report))
    date = DATE_FIELD.search(got.report or b"")
    shown = date.group(0)[len(b" DATE : "):].rstrip(b" ") if date else b""
    m.check(row, shown in dates, "DATE %r is not the time in %s" % (shown, zone))

    row = rows[1]
    m.rows += 1
    work = Workspace(m.examples, m.root)
    got = run_answering(m.program, work, env=dict(env, TW_FAILING_FROM_TZSET="1"))
    m.check(row, got.status == 2, "exit status %s" % got.status)
    m.check(row, got.console == b"", "console %r" % got.console[:80])
    m.expect_failure_report(row, got.error, 2, "", os.strerror(12))
    m.check(row, got.report is None, "a report was written")


# ----------------------------------------------------- the table check ---

def run_check(check, work, args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, **popen):
    """tallyweave-check in `work` (a Workspace), in English and UTF-8."""
    done = subprocess.run([check, "--english", "--encoding=utf8"] + args, cwd=work.dir,
                          stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=TIMEOUT,
                          **popen)
    return done


def fixable_table(lines):
    """A table whose every pupil has quotation marks a copy drops."""
    return b"".join(b'%d,"N%d",3A,80\r\n' % (n, n) for n in range(1, lines + 1))


def check_copy_rows(m, check):
    """Corrected copies are whole or absent: under a file-size limit, and
    when a signal ends the check while it writes one, neither the copy nor
    its partial file is left."""
    row = "a corrected copy under a file-size limit"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    with open(work.path("big.csv"), "wb") as f:
        f.write(fixable_table(2000))
    got = run_check(check, work, ["--fix", "big.csv"], preexec_fn=lambda: resource.setrlimit(
        resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY)))
    m.check(row, got.returncode == 2, "exit status %s" % got.returncode)
    m.check(row, b"big.fixed.csv cannot be written (File too large)" in got.stdout,
            "stdout %r" % got.stdout[-300:])
    left = sorted(n for n in os.listdir(work.dir) if n.startswith("big.fixed"))
    m.check(row, left == [], "left behind: %s" % left)

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        row = "a signal while a corrected copy is written: %s" % signal.Signals(sig).name
        m.rows += 1
        work = Workspace(m.examples, m.root)
        with open(work.path("big.csv"), "wb") as f:
            f.write(fixable_table(400000))
        child = subprocess.Popen([check, "--english", "--fix", "big.csv"], cwd=work.dir,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        partial = work.path("big.fixed.csv.partial")
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(partial) and child.poll() is None and time.monotonic() < deadline:
            time.sleep(0.0005)
        seen = os.path.exists(partial)
        child.send_signal(sig)
        child.wait(TIMEOUT)
        m.check(row, seen, "the partial copy was never seen (the copy too quick?)")
        m.check(row, child.returncode == -sig, "ended with %s" % child.returncode)
        left = sorted(n for n in os.listdir(work.dir) if n.startswith("big.fixed"))
        m.check(row, left == [], "left behind: %s" % left)


def check_input_rows(m, check):
    """A table that is no regular file is refused at once: a pipe, which
    would be read once and give a false all-clear, and a FIFO, which would
    be waited on."""
    row = "a pipe as a table of the check"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    with open(work.path(TABLES[1]), "rb") as table:
        got = subprocess.run([check, "--english", "--encoding=utf8", TABLES[0], "/dev/stdin"],
                             cwd=work.dir, input=table.read(), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=TIMEOUT)
    m.check(row, got.returncode == 2, "exit status %s" % got.returncode)
    m.check(row, b"/dev/stdin: cannot be read (it is no regular file" in got.stdout,
            "stdout %r" % got.stdout[-300:])
    row = "a FIFO as a table of the check"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    os.mkfifo(work.path("fifo.csv"))
    try:
        got = run_check(check, work, [TABLES[0], "fifo.csv"])
        m.check(row, got.returncode == 2, "exit status %s" % got.returncode)
    except subprocess.TimeoutExpired:
        m.check(row, False, "the check waited on the FIFO")


def check_output_rows(m, check):
    """What the check says is its product: output that cannot be written
    is said on standard error and ends it with status 2, as text tools do."""
    for listing in ([], ["--places"]):
        row = "the check's output to /dev/full %s" % " ".join(listing)
        m.rows += 1
        work = Workspace(m.examples, m.root)
        with open("/dev/full", "wb") as full:
            got = run_check(check, work, listing + TABLES, stdout=full)
        m.check(row, got.returncode == 2, "exit status %s" % got.returncode)
        m.check(row, got.stderr == b"tallyweave-check: write error: No space left on device\n",
                "stderr %r" % got.stderr)
    row = "the check's output under a file-size limit of 100 bytes"
    m.rows += 1
    work = Workspace(m.examples, m.root)
    with open(work.path("out.txt"), "wb") as out:
        got = run_check(check, work, TABLES, stdout=out, preexec_fn=lambda: resource.setrlimit(
            resource.RLIMIT_FSIZE, (100, resource.RLIM_INFINITY)))
    m.check(row, got.returncode == 2, "exit status %s" % got.returncode)
    m.check(row, got.stderr == b"tallyweave-check: write error: File too large\n",
            "stderr %r" % got.stderr)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    examples = os.path.abspath(sys.argv[2])
    library = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    if not shutil.which("strace"):
        print("skipped: strace is not installed (Debian package strace)")
        return SKIP
    if not strace_can_trace():
        print("skipped: strace may not trace processes here")
        return SKIP
    # A leak checker stops the program's threads with ptrace at its end,
    # which a traced program may not do; the matrix is about files.
    os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    root = tempfile.mkdtemp(prefix="tw-faults-")
    os.chmod(root, 0o755)
    try:
        clean, trace = clean_trace(program, examples, root)
        m = Matrix(program, examples, root)
        syscall_rows(m, clean, trace)
        signal_rows(m, clean, trace)
        fifo_row(m, clean)
        write_only_row(m)
        file_size_limit_row(m, clean)
        two_runs_row(m, clean)
        record_lock_rows(m, clean)
        old_report_under_a_size_limit_row(m, clean)
        run_between_creation_and_lock_row(m, trace)
        report_name_rows(m, clean)
        fifo_table_signal_rows(m, clean)
        control_bytes_rows(m)
        failing_allocation_rows(m, clean, library)
        check = os.path.join(os.path.dirname(program), "tallyweave-check")
        if os.path.exists(check):
            check_copy_rows(m, check)
            check_input_rows(m, check)
            check_output_rows(m, check)
        else:
            m.leave_out(["the table check's rows"], "no tallyweave-check beside " + program)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in m.failures:
        print("FAILED " + failure)
    print("%d rows, %d failed checks" % (m.rows, len(m.failures)))
    return 1 if m.failures else 0


if __name__ == "__main__":
    sys.exit(main())
