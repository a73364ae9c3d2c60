"""The program on a pseudo-terminal, run as a shell with job control runs it.

A forked process leads the terminal's session, as a login shell does, and starts the program as
the terminal's foreground job. So Ctrl-C, Ctrl-\\ and Ctrl-Z typed on the master side come from
the terminal itself, a stopped program can be continued, and the terminal's mode can be read
at any time. This is the one place where the tests open pseudo-terminals.

    session = Session([program], folder)
    session.take(len(wanted))   # the next bytes the terminal shows
    session.type("n")
    session.outcome()           # "exited 0", "killed 2", "stopped 20", "continued"
    session.close()
"""
import fcntl
import os
import resource
import select
import signal
import struct
import termios
import time

KEEP = object()  # `end_of_file`: the terminal's own end-of-file character stays as it is
NOTHING_REPORTED = "nothing reported"


def available():
    """True when the machine offers a pseudo-terminal."""
    try:
        for fd in os.openpty():
            os.close(fd)
        return True
    except OSError:
        return False


def as_shown(text):
    """The bytes a terminal shows for `text`: UTF-8, each line end turned into CR LF."""
    return text.replace("\n", "\r\n").encode()


class Session:
    """The program `command` (a list; command[0] is looked up in PATH) as the foreground job of
    a new pseudo-terminal, in `folder`.

    end_of_file: the terminal's end-of-file character as one byte, None to disable it, or KEEP.
    environment: the program's environment (the tests' own by default).
    before_exec: called in the program's process just before it starts, once the terminal is
    its standard input, output and error: to ignore signals or to redirect a stream.
    columns: the terminal's width; None leaves the size unset (0 by 0), as some terminals do."""

    def __init__(self, command, folder, end_of_file=KEEP, environment=None, before_exec=None,
                 columns=None):
        self.master, self.slave = os.openpty()
        if columns is not None:
            fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        if end_of_file is not KEEP:
            mode = termios.tcgetattr(self.slave)
            if end_of_file is None:
                end_of_file = bytes([os.fpathconf(self.slave, "PC_VDISABLE")])
            mode[6][termios.VEOF] = end_of_file
            termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        self.mode_before = termios.tcgetattr(self.slave)
        self.output = b""  # everything the terminal has shown
        self.taken = 0  # how much of it take() has handed out
        self._reports = b""
        self.ended = False  # once the program has exited or been killed
        report_read, report_write = os.pipe()
        self.shell = os.fork()
        if self.shell == 0:
            os.close(report_read)
            self._lead_session(command, folder, environment, before_exec, report_write)
        os.close(report_write)
        self.report_fd = report_read
        first = self._next_report(10)
        if not first.startswith("pid "):
            self.pid = None
            self.close()
            raise RuntimeError(f"the program did not start: {first}")
        self.pid = int(first.split()[1])

    # -- in the forked processes ------------------------------------------------------------

    def _lead_session(self, command, folder, environment, before_exec, report):
        status = 1
        try:
            os.close(self.master)
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            # A shell survives its terminal's hangup and may change the foreground job.
            signal.signal(signal.SIGHUP, signal.SIG_IGN)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            go_read, go_write = os.pipe()
            child = os.fork()
            if child == 0:
                os.close(go_write)
                os.close(report)
                self._start_program(command, folder, environment, before_exec, go_read)
            os.close(go_read)
            try:
                os.setpgid(child, child)
            except OSError:
                pass  # the child did it first
            os.tcsetpgrp(self.slave, child)
            os.write(go_write, b"g")
            os.write(report, f"pid {child}\n".encode())
            while True:
                _, state = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
                if os.WIFSTOPPED(state):
                    os.write(report, f"stopped {os.WSTOPSIG(state)}\n".encode())
                elif os.WIFCONTINUED(state):
                    os.write(report, b"continued\n")
                elif os.WIFSIGNALED(state):
                    os.write(report, f"killed {os.WTERMSIG(state)}\n".encode())
                    break
                else:
                    os.write(report, f"exited {os.WEXITSTATUS(state)}\n".encode())
                    break
            status = 0
        finally:
            os._exit(status)

    def _start_program(self, command, folder, environment, before_exec, go):
        try:
            os.setpgid(0, 0)
            os.read(go, 1)  # until the job is in the foreground
            # Python ignores SIGPIPE and SIGXFSZ, and an ignored signal stays ignored over exec.
            for number in (signal.SIGHUP, signal.SIGTTOU, signal.SIGINT, signal.SIGPIPE,
                           signal.SIGXFSZ):
                signal.signal(number, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            os.close(self.slave)
            os.chdir(folder)
            if before_exec is not None:
                before_exec()
            os.execvpe(command[0], command, os.environ if environment is None else environment)
        finally:
            os._exit(127)

    # -- the terminal -----------------------------------------------------------------------

    def mode(self):
        return termios.tcgetattr(self.slave)

    def mode_unchanged(self):
        return self.mode() == self.mode_before

    def key_mode_active(self, seconds=10):
        """Waits until the terminal reads single keys (ICANON off); True when it does."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.mode()[3] & termios.ICANON:
                return True
            time.sleep(0.01)
        return False

    def echo_is_off_for_lines(self):
        """True while the terminal gathers lines (ICANON) without echoing them, as the program
        has it during a long step."""
        flags = self.mode()[3]
        return bool(flags & termios.ICANON) and not flags & termios.ECHO

    def input_waiting(self):
        """The bytes typed that the program has not read yet."""
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]

    def wait_for_mode(self, holds, seconds=10):
        """Polls the terminal until `holds(session)`; True when it did in time."""
        deadline = time.monotonic() + seconds
        while not holds(self):
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.001)
        return True

    def pause(self, seconds):
        """Stops the program with SIGSTOP, which it cannot catch, for `seconds`, and continues
        it: to the program's clock, its work took that much longer. False when the stop or the
        continue was not reported."""
        os.kill(self.pid, signal.SIGSTOP)
        stopped = self.outcome() == f"stopped {int(signal.SIGSTOP)}"
        time.sleep(seconds)
        os.kill(self.pid, signal.SIGCONT)
        return stopped and self.outcome() == "continued"

    def type(self, keys):
        """Types `keys` on the terminal: bytes as they are, a str in UTF-8."""
        os.write(self.master, keys if isinstance(keys, bytes) else keys.encode())

    def hang_up(self):
        """Closes the master side: the terminal is gone."""
        os.close(self.master)
        self.master = None

    def _read_some(self, deadline):
        """Adds what the terminal shows until `deadline` to `output`; False once it is gone."""
        if self.master is None:
            return False
        remaining = max(0.0, deadline - time.monotonic())
        if not select.select([self.master], [], [], remaining)[0]:
            return True
        try:
            chunk = os.read(self.master, 4096)
        except OSError:  # EIO: the terminal has been hung up
            return False
        self.output += chunk
        return bool(chunk)

    def wait_until(self, shown, seconds=10):
        """Reads the terminal until `shown(output)` holds; True when it did in time."""
        deadline = time.monotonic() + seconds
        while not shown(self.output):
            if time.monotonic() >= deadline or not self._read_some(deadline):
                return shown(self.output)
        return True

    def expect(self, wanted, seconds=10):
        """Reads the terminal until the bytes `wanted` have appeared anywhere; True if they did."""
        return self.wait_until(lambda output: wanted in output, seconds)

    def take(self, count, seconds=20):
        """The next `count` bytes the terminal shows after those taken before (fewer when no
        more came in time)."""
        self.wait_until(lambda output: len(output) >= self.taken + count, seconds)
        shown = self.output[self.taken:self.taken + count]
        self.taken += len(shown)
        return shown

    def rest(self, seconds):
        """What the terminal shows within `seconds` after everything taken so far."""
        self.wait_until(lambda output: False, seconds)
        return self.output[self.taken:]

    # -- the program ------------------------------------------------------------------------

    def _next_report(self, seconds):
        deadline = time.monotonic() + seconds
        while b"\n" not in self._reports:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return NOTHING_REPORTED
            # What the program shows meanwhile is read too, so that it never waits for room.
            watched = [self.report_fd] + ([self.master] if self.master is not None else [])
            ready = select.select(watched, [], [], remaining)[0]
            if self.report_fd in ready:
                chunk = os.read(self.report_fd, 256)
                if not chunk:
                    return NOTHING_REPORTED
                self._reports += chunk
            elif ready:
                self._read_some(deadline)
        line, self._reports = self._reports.split(b"\n", 1)
        report = line.decode()
        self.ended = self.ended or report.startswith(("exited", "killed"))
        return report

    def outcome(self, seconds=10):
        """What happened to the program next: "exited N", "killed N", "stopped N", "continued",
        or NOTHING_REPORTED when nothing did within `seconds`."""
        return self._next_report(seconds)

    def close(self):
        if self.pid is not None and not self.ended:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        os.waitpid(self.shell, 0)
        for fd in (self.master, self.slave, self.report_fd):
            if fd is not None:
                os.close(fd)
        self.master = None


def run_checks(checks, failure_type):
    """Runs `checks`, triples (name, start, check): `start()` opens the check's own Session and
    `check(session)` raises `failure_type` when the check fails. Prints "ok" or "FAIL" for each,
    closes every session, and returns how many failed."""
    failed = 0
    for name, start, check in checks:
        session = start()
        try:
            check(session)
            print(f"ok    {name}")
        except failure_type as failure:
            failed += 1
            print(f"FAIL  {name}\n    {failure}")
        finally:
            session.close()
    return failed
