#!/usr/bin/env python3
"""The depositors dialogue on a pseudo-terminal.

    terminal.py PROGRAM

Checks what only a terminal shows: a key is taken without Enter and echoed once, by the
program; a line is read in canonical mode, echoed and edited by the terminal alone; and the
terminal's mode after the program has ended is the mode it had before, also when the input
ends at a line prompt (Ctrl-D) and when Ctrl-C interrupts a key read. The terminal's own
end-of-file character (Ctrl-D, or whatever its mode names) ends the input at a question too,
although a key is read in non-canonical mode, where the terminal no longer does that itself.

Exits with 0 when every check passes, 1 when one fails, 77 when no pseudo-terminal can be had.
"""

import os
import select
import signal
import sys
import tempfile
import termios
import time
from typing import Optional

TIMEOUT_SECONDS = 20

Q_FIRST = "Вывести начальные записи?  Y/N : "
Q_LIST = "Вывести имена адвокатов? Y/N : "
ASK_LAWYER = "Введите адвоката: "
ASK_SUM = "Введите минимальную сумму: "
Q_MORE = "Продолжить? Y/N : "
HEADER = "|            ФИО                 | Сумма|    Дата|        Адвокат       |"
ROW = "|Иванов Иван Иванович            |   150|01.02.99|Петров П.П.           |"


def record(full_name: str, sum_: int, date: str, lawyer: str) -> bytes:
    def field(text: str, width: int) -> bytes:
        return text.encode("cp866").ljust(width, b" ")
    return field(full_name, 32) + sum_.to_bytes(2, "little") + field(date, 8) + field(lawyer, 22)


class Failure(Exception):
    pass


class Session:
    """The program on the slave side of a new pseudo-terminal, as its controlling terminal."""

    def __init__(self, program: str, directory: str, end_of_file: Optional[bytes]):
        """`end_of_file` is the terminal's end-of-file character; None disables it."""
        self.master, self.slave = os.openpty()
        mode = termios.tcgetattr(self.slave)
        if end_of_file is None:
            end_of_file = bytes([os.fpathconf(self.slave, "PC_VDISABLE")])
        mode[6][termios.VEOF] = end_of_file
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        self.mode_before = termios.tcgetattr(self.slave)
        self.received = b""
        self.status = None
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(self.master)
                os.setsid()
                # Opening the slave by name in a new session makes it the controlling terminal,
                # so Ctrl-C reaches the program as SIGINT.
                terminal = os.open(os.ttyname(self.slave), os.O_RDWR)
                for fd in (0, 1, 2):
                    os.dup2(terminal, fd)
                os.chdir(directory)
                os.execv(program, [program])
            finally:
                os._exit(127)

    def mode(self) -> list:
        return termios.tcgetattr(self.slave)

    def type(self, text: str) -> None:
        os.write(self.master, text.encode())

    def _read_some(self, deadline: float) -> None:
        ready, _, _ = select.select([self.master], [], [], max(0.0, deadline - time.monotonic()))
        if ready:
            self.received += os.read(self.master, 4096)

    def expect(self, text: str) -> None:
        """Waits until the terminal has shown exactly `text` after what was taken before."""
        wanted = text.replace("\n", "\r\n").encode()
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while len(self.received) < len(wanted) and time.monotonic() < deadline:
            self._read_some(deadline)
        shown, self.received = self.received[:len(wanted)], self.received[len(wanted):]
        if shown != wanted:
            raise Failure(f"the terminal showed {shown!r}\n    instead of {wanted!r}")

    def expect_nothing_more(self, seconds: float = 0.3) -> None:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._read_some(deadline)
        if self.received:
            raise Failure(f"the terminal showed more: {self.received!r}")

    def wait(self) -> int:
        """The wait status of the program once it has ended."""
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while self.status is None and time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.status = status
            else:
                self._read_some(min(deadline, time.monotonic() + 0.05))
        if self.status is None:
            raise Failure("the program did not end")
        return self.status

    def close(self) -> None:
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        os.close(self.slave)


def key_mode_is_set(session: Session) -> None:
    """While a key is awaited: no canonical mode, no echo, signal keys kept, one byte a read."""
    lflag = session.mode()[3]
    cc = session.mode()[6]
    if lflag & termios.ICANON or lflag & termios.ECHO or not lflag & termios.ISIG:
        raise Failure(f"the key read runs with local modes {lflag:#o}")
    if cc[termios.VMIN] != 1 and cc[termios.VMIN] != b"\x01":
        raise Failure(f"the key read runs with VMIN {cc[termios.VMIN]!r}")


def mode_is_restored(session: Session, when: str) -> None:
    if session.mode() != session.mode_before:
        raise Failure(f"{when}: the terminal's mode is {session.mode()}\n"
                      f"    instead of {session.mode_before}")


def exited_normally(status: int) -> None:
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise Failure(f"the program ended with wait status {status:#x}, not exit status 0")


def whole_query(session: Session) -> None:
    session.expect(Q_FIRST)
    key_mode_is_set(session)
    session.type("n")  # no Enter: the key alone answers
    session.expect("n\nДерево построено\n" + Q_LIST)
    session.type("n")
    session.expect("n\n" + ASK_LAWYER)
    mode_is_restored(session, "at the line prompt")
    # The terminal echoes and edits the line: the x is erased before the program sees it.
    session.type("Петров П.П.x")
    session.expect("Петров П.П.x")
    session.type("\x7f\n")
    session.expect("\b \b\n" + ASK_SUM)
    session.type("150\n")
    session.expect("150\n" + HEADER + "\n" + ROW + "\n" + Q_MORE)
    session.type("n")
    session.expect("n\n")
    exited_normally(session.wait())
    session.expect_nothing_more()
    mode_is_restored(session, "after the dialogue")


def end_of_input_at_a_line(session: Session) -> None:
    session.expect(Q_FIRST)
    session.type("y")
    session.expect("y\n" + HEADER + "\n" + ROW + "\nДерево построено\n" + Q_LIST)
    session.type("n")
    session.expect("n\n" + ASK_LAWYER)
    session.type("\x04")  # Ctrl-D on an empty line: the end of input
    session.expect("\n")
    exited_normally(session.wait())
    session.expect_nothing_more()
    mode_is_restored(session, "after the end of input")


# The keys and lines that lead to each question, with what the terminal shows on the way.
TO_THE_FIRST_LISTING_QUESTION = []
TO_THE_LAWYER_LISTING_QUESTION = [
    ("y", "y\n" + HEADER + "\n" + ROW + "\nДерево построено\n" + Q_LIST),
]
TO_THE_CONTINUE_QUESTION = [
    ("n", "n\nДерево построено\n" + Q_LIST),
    ("n", "n\n" + ASK_LAWYER),
    ("Петров П.П.\n", "Петров П.П.\n" + ASK_SUM),
    ("150\n", "150\n" + HEADER + "\n" + ROW + "\n" + Q_MORE),
]


def ctrl_d_at_a_question(path: list):
    """Ctrl-D at the question that `path` leads to: one line end, status 0, the mode restored."""
    def check(session: Session) -> None:
        session.expect(Q_FIRST)
        for typed, shown in path:
            session.type(typed)
            session.expect(shown)
        key_mode_is_set(session)
        session.type("\x04")
        session.expect("\n")
        exited_normally(session.wait())
        session.expect_nothing_more()
        mode_is_restored(session, "after Ctrl-D at a question")
    return check


def own_end_of_file_character(session: Session) -> None:
    """The terminal's end-of-file character is Ctrl-A here: Ctrl-D is a wrong key."""
    session.expect(Q_FIRST)
    session.type("\x04")
    session.expect("\n" + Q_FIRST)
    session.type("\x01")
    session.expect("\n")
    exited_normally(session.wait())
    session.expect_nothing_more()
    mode_is_restored(session, "after Ctrl-A at a question")


def no_end_of_file_character(session: Session) -> None:
    """The terminal has no end-of-file character: neither Ctrl-D nor a zero byte (the value that
    disables it on Linux) ends the input."""
    session.expect(Q_FIRST)
    session.type("\x04")
    session.expect("\n" + Q_FIRST)
    session.type("\x00")
    session.expect("\n" + Q_FIRST)
    session.type("n")
    session.expect("n\nДерево построено\n" + Q_LIST)
    session.type("n")
    session.expect("n\n" + ASK_LAWYER)
    session.type("x\n")
    session.expect("x\n[x] не найден" + Q_MORE)
    session.type("n")
    session.expect("n\n")
    exited_normally(session.wait())
    mode_is_restored(session, "after the dialogue")


def interrupt_at_a_key(session: Session) -> None:
    session.expect(Q_FIRST)
    session.type("x")
    session.expect("x\n" + Q_FIRST)
    key_mode_is_set(session)
    session.type("\x03")  # Ctrl-C while the key mode is set
    status = session.wait()
    if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGINT:
        raise Failure(f"Ctrl-C ended the program with wait status {status:#x}, not by SIGINT")
    mode_is_restored(session, "after Ctrl-C")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    try:
        for fd in os.openpty():
            os.close(fd)
    except OSError as error:
        print(f"skipped: no pseudo-terminal ({error})")
        return 77

    ctrl_d = b"\x04"
    checks = [
        ("a key without Enter, echoed once; a line in canonical mode", whole_query, ctrl_d),
        ("the mode is restored after Ctrl-D at a line prompt", end_of_input_at_a_line, ctrl_d),
        ("the mode is restored after Ctrl-C at a key", interrupt_at_a_key, ctrl_d),
        ("Ctrl-D at the first listing question ends the dialogue",
         ctrl_d_at_a_question(TO_THE_FIRST_LISTING_QUESTION), ctrl_d),
        ("Ctrl-D at the lawyer listing question ends the dialogue",
         ctrl_d_at_a_question(TO_THE_LAWYER_LISTING_QUESTION), ctrl_d),
        ("Ctrl-D at the continue question ends the dialogue",
         ctrl_d_at_a_question(TO_THE_CONTINUE_QUESTION), ctrl_d),
        ("the terminal's own end-of-file character ends the input at a question",
         own_end_of_file_character, b"\x01"),
        ("with no end-of-file character neither Ctrl-D nor a zero byte ends a question",
         no_end_of_file_character, None),
    ]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="depositors-terminal-") as directory:
        with open(os.path.join(directory, "BASE3.DAT"), "wb") as file:
            file.write(record("Иванов Иван Иванович", 150, "01.02.99", "Петров П.П."))
        for name, check, end_of_file in checks:
            session = Session(program, directory, end_of_file)
            try:
                check(session)
                print(f"ok    {name}")
            except Failure as failure:
                failed += 1
                print(f"FAIL  {name}\n    {failure}")
            finally:
                session.close()
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
