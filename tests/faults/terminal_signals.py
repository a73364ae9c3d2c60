#!/usr/bin/env python3
"""Signals that reach the program while it waits for a keystroke on a terminal.

The program runs on a pseudo-terminal as the foreground job of a small job-control shell (a
forked process that owns the terminal's session, as a login shell does), so that Ctrl-C,
Ctrl-\\ and Ctrl-Z come from the terminal itself and a stopped program can be continued. Each
case waits until the terminal is in the key-read mode, delivers the signal and checks how the
program ended and that the terminal's mode is exactly what it was before the program started.

usage: terminal_signals.py PATH-TO-depositors
Exits with 77 when the machine offers no pseudo-terminal.
"""
import fcntl
import os
import pathlib
import resource
import select
import signal
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_support as support  # noqa: E402

QUESTION = "Вывести начальные записи?  Y/N : ".encode("utf-8")
NEXT_QUESTION = "Вывести имена адвокатов? Y/N : ".encode("utf-8")
LAWYER_PROMPT = "Введите адвоката: ".encode("utf-8")
HEADER = "ФИО".encode("utf-8")


class Session:
    """The program as the foreground job of a terminal whose session a forked shell leads."""

    def __init__(self, program, folder, ignored=(), output=None):
        self.ignored = ignored
        self.output_to = output
        self.master, self.slave = os.openpty()
        self.mode_before = termios.tcgetattr(self.slave)
        self.output = b""
        report_read, report_write = os.pipe()
        self.shell = os.fork()
        if self.shell == 0:
            os.close(report_read)
            self._lead_session(program, folder, report_write)
        os.close(report_write)
        self.reports = os.fdopen(report_read, "r")
        self.pid = int(self._next_report().split()[1])

    def _lead_session(self, program, folder, report):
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
                os.setpgid(0, 0)
                os.read(go_read, 1)  # until the job is in the foreground
                for number in (signal.SIGHUP, signal.SIGTTOU, signal.SIGINT, signal.SIGPIPE):
                    signal.signal(number, signal.SIG_DFL)
                for number in self.ignored:
                    signal.signal(number, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.close(self.slave)
                if self.output_to == "/dev/full":
                    os.dup2(os.open("/dev/full", os.O_WRONLY), 1)
                elif self.output_to == "pipe without a reader":
                    reading, writing = os.pipe()
                    os.close(reading)
                    os.dup2(writing, 1)
                os.chdir(folder)
                os.execv(program[0], program)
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

    def _next_report(self, seconds=10):
        if not select.select([self.reports], [], [], seconds)[0]:
            return "nothing reported"
        return self.reports.readline().strip() or "nothing reported"

    def expect(self, wanted, seconds=10):
        """Reads the terminal until `wanted` has appeared; True when it did."""
        deadline = time.monotonic() + seconds
        while wanted not in self.output:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self.master], [], [], remaining)[0]:
                return False
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return False  # the terminal was hung up
            if not chunk:
                return False
            self.output += chunk
        return True

    def key_mode_active(self, seconds=10):
        """Waits until the terminal reads single keys (ICANON off); True when it does."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not termios.tcgetattr(self.slave)[3] & termios.ICANON:
                return True
            time.sleep(0.01)
        return False

    def mode_unchanged(self):
        return termios.tcgetattr(self.slave) == self.mode_before

    def type(self, keys):
        os.write(self.master, keys)

    def outcome(self, seconds=10):
        return self._next_report(seconds)

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.shell, 0)
        self.reports.close()


def at_first_question(session):
    if not session.expect(QUESTION):
        return [f"the first question did not come: {session.output!r}"]
    if not session.key_mode_active():
        return ["the terminal never went into the key-read mode"]
    return []


def ending_case(deliver, signal_number):
    """Delivers a signal during the first key read: the program dies of it and the terminal
    is as it was."""
    def run(session):
        faults = at_first_question(session)
        if faults:
            return faults
        deliver(session)
        ended = session.outcome()
        if ended != f"killed {signal_number}":
            faults.append(f"ended as '{ended}', not killed by signal {signal_number}")
        if not session.mode_unchanged():
            faults.append("the terminal's mode differs from before")
        return faults
    return run


def stop_and_continue(deliver_stop):
    """Stops the program during the first key read; while stopped the terminal is as before;
    once continued the key read is in force again and takes a key typed without Enter."""
    def run(session):
        faults = at_first_question(session)
        if faults:
            return faults
        deliver_stop(session)
        stopped = session.outcome()
        if stopped != f"stopped {int(signal.SIGTSTP)}":
            return faults + [f"'{stopped}' instead of a stop by SIGTSTP"]
        if not session.mode_unchanged():
            faults.append("while stopped, the terminal's mode differs from before")
        os.kill(session.pid, signal.SIGCONT)
        if session.outcome() != "continued":
            return faults + ["no continue reported"]
        if not session.key_mode_active():
            return faults + ["after the continue the terminal is not in the key-read mode"]
        shown_before_key = len(session.output)
        session.type(b"y")
        if not session.expect(HEADER):
            return faults + [f"the key after the continue was not taken: {session.output!r}"]
        # The terminal turns each line end into CR LF.
        if not session.output[shown_before_key:].startswith(b"y\r\n"):
            faults.append(f"the key was not echoed once: {session.output[shown_before_key:][:20]!r}")
        if not session.expect(NEXT_QUESTION) or not session.key_mode_active():
            return faults + ["the next question did not come"]
        session.type(b"n")
        if not session.expect(LAWYER_PROMPT):
            return faults + ["the lawyer prompt did not come"]
        session.type(b"\x04")  # end of input at the line read
        ended = session.outcome()
        if ended != "exited 0":
            faults.append(f"ended as '{ended}', not with status 0")
        if not session.mode_unchanged():
            faults.append("at the end, the terminal's mode differs from before")
        return faults
    return run


def hangup_by_closing(session):
    """The terminal goes away (its master side closes) during a key read: the program must end
    and not spin or hang on a terminal that is gone."""
    faults = at_first_question(session)
    if faults:
        return faults
    os.close(session.master)
    ended = session.outcome()
    if not ended.startswith(("killed", "exited")):
        faults.append(f"did not end after the hangup: '{ended}'")
    return faults


def ignored_interrupt(session):
    """Started with SIGINT ignored (as a job started in the background by a shell without job
    control is), the program keeps ignoring it during a key read and then takes the key."""
    faults = at_first_question(session)
    if faults:
        return faults
    session.type(b"\x03")
    os.kill(session.pid, signal.SIGINT)
    time.sleep(0.2)
    session.type(b"y")
    if not session.expect(HEADER) or not session.expect(NEXT_QUESTION):
        return [f"the key after the ignored interrupt was not taken: {session.outcome(0.5)}"]
    session.type(b"n")
    session.expect(LAWYER_PROMPT)
    session.type(b"\x04")
    ended = session.outcome()
    if ended != "exited 0":
        faults.append(f"ended as '{ended}', not with status 0")
    if not session.mode_unchanged():
        faults.append("at the end, the terminal's mode differs from before")
    return faults


def unwritable_output(expected_end):
    """Standard input is the terminal, standard output cannot be written: the program ends at
    its first flush, whichever side of the key mode that is, and leaves the terminal as it
    was."""
    def run(session):
        faults = []
        ended = session.outcome()
        if ended != expected_end:
            faults.append(f"ended as '{ended}', not '{expected_end}'")
        if not session.mode_unchanged():
            faults.append("the terminal's mode differs from before")
        return faults
    return run


def signal_to_program(number):
    return lambda session: os.kill(session.pid, number)


def key(byte):
    return lambda session: session.type(byte)


CASES = [
    ("Ctrl-C (SIGINT from the terminal)", ending_case(key(b"\x03"), int(signal.SIGINT))),
    ("SIGINT by kill", ending_case(signal_to_program(signal.SIGINT), int(signal.SIGINT))),
    ("SIGTERM", ending_case(signal_to_program(signal.SIGTERM), int(signal.SIGTERM))),
    ("SIGHUP", ending_case(signal_to_program(signal.SIGHUP), int(signal.SIGHUP))),
    ("Ctrl-\\ (SIGQUIT from the terminal)", ending_case(key(b"\x1c"), int(signal.SIGQUIT))),
    ("Ctrl-Z, then SIGCONT, then a key", stop_and_continue(key(b"\x1a"))),
    ("SIGTSTP by kill, then SIGCONT, then a key",
     stop_and_continue(signal_to_program(signal.SIGTSTP))),
    ("hangup: the terminal closes", hangup_by_closing),
    ("SIGINT ignored from the start stays ignored", ignored_interrupt, [signal.SIGINT]),
    ("output to /dev/full", unwritable_output("exited 1"), (), "/dev/full"),
    ("output to a pipe without a reader", unwritable_output(f"killed {int(signal.SIGPIPE)}"),
     (), "pipe without a reader"),
    ("output to a pipe without a reader, SIGPIPE ignored", unwritable_output("exited 1"),
     [signal.SIGPIPE], "pipe without a reader"),
]


def main():
    program, _ = support.program_arguments()
    try:
        os.close(os.openpty()[0])
    except OSError:
        print("no pseudo-terminal on this machine")
        sys.exit(77)
    failures, passed = [], 0
    for name, run, *ignored in CASES:
        with support.scratch_folder() as folder:
            (pathlib.Path(folder) / support.DATA_FILE).write_bytes(support.SMALL_FILE)
            session = Session(program, folder, *ignored)
            try:
                faults = run(session)
            finally:
                session.close()
        passed += support.check(name, faults, failures)
    support.report(failures, passed)


if __name__ == "__main__":
    main()
