#!/usr/bin/env python3
"""The Windows program at a console: run under Wine in a pseudo-terminal, Wine gives it a real
console, so the keystroke read and the line input take the console's own paths. The program
must start, take a key without Enter, find a lawyer typed in Cyrillic and end with status 0.

Wine draws the console screen with its own escape sequences (a trailing blank may become a
cursor move), so the screen is never compared byte for byte; the script waits for markers.

    console_smoke.py [--runner wine] path/to/depositors.exe

Exit status: 0 passed, 1 failed, 77 no pseudo-terminal available (skipped).
"""
import argparse
import os
import re
import select
import shutil
import signal
import struct
import sys
import tempfile
import time

START_TIMEOUT = 60.0  # the first Wine program of a run may take a while
STEP_TIMEOUT = 20.0
CSI = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>]")


def record(full_name, total, date, lawyer):
    # 64 bytes: name 32, sum 2 (little-endian), date 8, lawyer 22; texts in code page 866.
    return (full_name.encode("cp866").ljust(32, b" ") + struct.pack("<H", total)
            + date.encode("ascii").ljust(8, b" ") + lawyer.encode("cp866").ljust(22, b" "))


class Session:
    def __init__(self, command, directory):
        import pty
        environment = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(directory)
                os.execvpe(command[0], command, environment)
            finally:
                os._exit(127)
        self.screen = b""

    def wait_for(self, marker, timeout, occurrence=1):
        """Reads until the screen, escape sequences removed, holds `marker` `occurrence` times."""
        deadline = time.monotonic() + timeout
        while self.plain().count(marker) < occurrence:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return False
            ready, _, _ = select.select([self.fd], [], [], min(remaining, 0.5))
            if ready and not self.read_some():
                return self.plain().count(marker) >= occurrence
        return True

    def read_some(self):
        try:
            data = os.read(self.fd, 4096)
        except OSError:  # EIO: the program has ended and the terminal is closed
            return False
        self.screen += data
        return bool(data)

    def plain(self):
        return CSI.sub(b"", self.screen)

    def type(self, data):
        time.sleep(0.2)  # let the console settle into its key mode after the prompt
        os.write(self.fd, data)

    def wait_exit(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                return os.waitstatus_to_exitcode(status)
            ready, _, _ = select.select([self.fd], [], [], 0.2)
            if ready:
                self.read_some()
        return None

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", default="wine", help="command that runs a Windows program")
    parser.add_argument("program")
    arguments = parser.parse_args()

    try:
        os.close(os.openpty()[0])
    except OSError as error:
        print(f"skipped: no pseudo-terminal ({error})")
        return 77

    directory = tempfile.mkdtemp(prefix="depositors-console-")
    session = None
    try:
        with open(os.path.join(directory, "BASE3.DAT"), "wb") as data:
            data.write(record("Абрамов А.А.", 150, "01.02.03", "Кузнецов"))
            data.write(record("Борисов Б.Б.", 20, "04.05.06", "Кузнецов"))
        session = Session(arguments.runner.split() + [os.path.abspath(arguments.program)],
                          directory)
        # The typed lawyer is Cyrillic: the terminal sends UTF-8, and only a console switched
        # to code page 1251 hands it to the program as the Windows-1251 key it is compared with.
        steps = [
            ("the first question", b"Y/N :", 1, START_TIMEOUT, b"n"),
            ("the listing question right after a key without Enter", b"Y/N :", 2,
             STEP_TIMEOUT, b"n"),
            ("the lawyer prompt", "адвоката:".encode(), 1, STEP_TIMEOUT,
             "Кузнецов\r".encode()),
            ("the minimum prompt that follows a found lawyer", "сумму:".encode(), 1,
             STEP_TIMEOUT, b"100\r"),
            ("the continue question", b"Y/N :", 3, STEP_TIMEOUT, b"n"),
        ]
        for what, marker, occurrence, timeout, keys in steps:
            if not session.wait_for(marker, timeout, occurrence):
                return fail(f"did not see {what} within {timeout:.0f} s", session)
            session.type(keys)
        # Blanks may be drawn as cursor moves, so texts are looked for without them.
        screen = session.plain().replace(b" ", b"")
        if "Деревопостроено".encode() not in screen:
            return fail("the Cyrillic text did not reach the terminal intact", session)
        if "|Абрамов".encode() not in screen or "Борисов".encode() in screen:
            return fail("the table does not hold just the record whose sum reaches 100", session)
        status = session.wait_exit(STEP_TIMEOUT)
        if status is None:
            return fail("the program did not end after the last answer", session)
        if status != 0:
            return fail(f"the program ended with status {status}", session)
        print("passed: keys without Enter, a typed Cyrillic line found, ended with status 0")
        return 0
    finally:
        if session is not None:
            session.kill()
            os.close(session.fd)
        shutil.rmtree(directory, ignore_errors=True)


def fail(reason, session):
    print(f"FAILED: {reason}")
    print("screen, escape sequences removed:")
    print(session.plain().decode("utf-8", "replace"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
