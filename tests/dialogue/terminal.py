#!/usr/bin/env python3
"""The depositors dialogue on a pseudo-terminal.

    terminal.py PROGRAM

Checks what only a terminal shows: a key is taken without Enter and echoed once, by the
program, and a key that the terminal sends as several bytes is one key; a line is read in canonical mode, echoed and edited by the terminal alone; and the
terminal's mode after the program has ended is the mode it had before, also when the input
ends at a line prompt (Ctrl-D) and when Ctrl-C interrupts a key read. The terminal's own
end-of-file character (Ctrl-D, or whatever its mode names) ends the input at a question too,
although a key is read in non-canonical mode, where the terminal no longer does that itself.

Exits with 0 when every check passes, 1 when one fails, 77 when no pseudo-terminal can be had.
"""

import functools
import os
import pathlib
import signal
import sys
import tempfile
import termios

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support import terminal_session  # noqa: E402
from support.dialogue_texts import (ASK_LAWYER, ASK_SUM, BUILT, HEADER, Q_FIRST,  # noqa: E402
                                    Q_LIST, Q_MORE, not_found)
from support.records import DATA_FILE, record  # noqa: E402
from support.terminal_session import Session, as_shown  # noqa: E402

TIMEOUT_SECONDS = 20

ROW = "|Иванов Иван Иванович            |   150|01.02.99|Петров П.П.           |\n"


class Failure(Exception):
    pass


def expect(session: Session, text: str) -> None:
    """Waits until the terminal has shown exactly `text` after what was taken before."""
    wanted = as_shown(text)
    shown = session.take(len(wanted))
    if shown != wanted:
        raise Failure(f"the terminal showed {shown!r}\n    instead of {wanted!r}")


def expect_nothing_more(session: Session, seconds: float = 0.3) -> None:
    more = session.rest(seconds)
    if more:
        raise Failure(f"the terminal showed more: {more!r}")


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


def exited_normally(outcome: str) -> None:
    if outcome != "exited 0":
        raise Failure(f"the program {outcome}, not exited with status 0")


def whole_query(session: Session) -> None:
    expect(session, Q_FIRST)
    key_mode_is_set(session)
    session.type("n")  # no Enter: the key alone answers
    expect(session, "n\n" + BUILT + Q_LIST)
    session.type("n")
    expect(session, "n\n" + ASK_LAWYER)
    mode_is_restored(session, "at the line prompt")
    # The terminal echoes and edits the line: the x is erased before the program sees it.
    session.type("Петров П.П.x")
    expect(session, "Петров П.П.x")
    session.type("\x7f\n")
    expect(session, "\b \b\n" + ASK_SUM)
    session.type("150\n")
    expect(session, "150\n" + HEADER + ROW + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    exited_normally(session.outcome(TIMEOUT_SECONDS))
    expect_nothing_more(session)
    mode_is_restored(session, "after the dialogue")


def end_of_input_at_a_line(session: Session) -> None:
    expect(session, Q_FIRST)
    session.type("y")
    expect(session, "y\n" + HEADER + ROW + BUILT + Q_LIST)
    session.type("n")
    expect(session, "n\n" + ASK_LAWYER)
    session.type("\x04")  # Ctrl-D on an empty line: the end of input
    expect(session, "\n")
    exited_normally(session.outcome(TIMEOUT_SECONDS))
    expect_nothing_more(session)
    mode_is_restored(session, "after the end of input")


# The keys and lines that lead to each question, with what the terminal shows on the way.
TO_THE_FIRST_LISTING_QUESTION = []
TO_THE_LAWYER_LISTING_QUESTION = [
    ("y", "y\n" + HEADER + ROW + BUILT + Q_LIST),
]
TO_THE_CONTINUE_QUESTION = [
    ("n", "n\n" + BUILT + Q_LIST),
    ("n", "n\n" + ASK_LAWYER),
    ("Петров П.П.\n", "Петров П.П.\n" + ASK_SUM),
    ("150\n", "150\n" + HEADER + ROW + Q_MORE),
]


def ctrl_d_at_a_question(path: list):
    """Ctrl-D at the question that `path` leads to: one line end, status 0, the mode restored."""
    def check(session: Session) -> None:
        expect(session, Q_FIRST)
        for typed, shown in path:
            session.type(typed)
            expect(session, shown)
        key_mode_is_set(session)
        session.type("\x04")
        expect(session, "\n")
        exited_normally(session.outcome(TIMEOUT_SECONDS))
        expect_nothing_more(session)
        mode_is_restored(session, "after Ctrl-D at a question")
    return check


def own_end_of_file_character(session: Session) -> None:
    """The terminal's end-of-file character is Ctrl-A here: Ctrl-D is a wrong key."""
    expect(session, Q_FIRST)
    session.type("\x04")
    expect(session, "\n" + Q_FIRST)
    session.type("\x01")
    expect(session, "\n")
    exited_normally(session.outcome(TIMEOUT_SECONDS))
    expect_nothing_more(session)
    mode_is_restored(session, "after Ctrl-A at a question")


def no_end_of_file_character(session: Session) -> None:
    """The terminal has no end-of-file character: neither Ctrl-D nor a zero byte (the value that
    disables it on Linux) ends the input."""
    expect(session, Q_FIRST)
    session.type("\x04")
    expect(session, "\n" + Q_FIRST)
    session.type("\x00")
    expect(session, "\n" + Q_FIRST)
    session.type("n")
    expect(session, "n\n" + BUILT + Q_LIST)
    session.type("n")
    expect(session, "n\n" + ASK_LAWYER)
    session.type("x\n")
    expect(session, "x\n" + not_found("x") + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    exited_normally(session.outcome(TIMEOUT_SECONDS))
    mode_is_restored(session, "after the dialogue")


# What terminals send for keys without a character: Up, F1, Ctrl-Up, F5, Alt-y, Alt-Up.
KEYS_OF_SEVERAL_BYTES = [b"\x1b[A", b"\x1bOP", b"\x1b[1;5A", b"\x1b[15~", b"\x1by", b"\x1b\x1b[B"]


def keys_of_several_bytes(session: Session) -> None:
    """Each key that the terminal sends as several bytes is one wrong answer, none of its bytes
    echoed; a lone Escape is one too."""
    expect(session, Q_FIRST)
    for sequence in KEYS_OF_SEVERAL_BYTES + [b"\x1b"]:
        session.type(sequence)
        expect(session, "\n" + Q_FIRST)
    session.type("n")
    expect(session, "n\n" + BUILT + Q_LIST)
    key_mode_is_set(session)
    session.type("\x04")
    expect(session, "\n")
    exited_normally(session.outcome(TIMEOUT_SECONDS))
    expect_nothing_more(session)
    mode_is_restored(session, "after the keys")


def interrupt_at_a_key(session: Session) -> None:
    expect(session, Q_FIRST)
    session.type("x")
    expect(session, "x\n" + Q_FIRST)
    key_mode_is_set(session)
    session.type("\x03")  # Ctrl-C while the key mode is set
    outcome = session.outcome(TIMEOUT_SECONDS)
    if outcome != f"killed {int(signal.SIGINT)}":
        raise Failure(f"after Ctrl-C the program {outcome}, not killed by SIGINT")
    mode_is_restored(session, "after Ctrl-C")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if not terminal_session.available():
        print("skipped: no pseudo-terminal")
        return 77

    ctrl_d = b"\x04"
    checks = [
        ("a key without Enter, echoed once; a line in canonical mode", whole_query, ctrl_d),
        ("the mode is restored after Ctrl-D at a line prompt", end_of_input_at_a_line, ctrl_d),
        ("the mode is restored after Ctrl-C at a key", interrupt_at_a_key, ctrl_d),
        ("a key of several bytes, or a lone Escape, is one wrong answer, echoed not at all",
         keys_of_several_bytes, ctrl_d),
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
    with tempfile.TemporaryDirectory(prefix="depositors-terminal-") as directory:
        with open(os.path.join(directory, DATA_FILE), "wb") as file:
            file.write(record("Иванов Иван Иванович", 150, "01.02.99", "Петров П.П."))
        failed = terminal_session.run_checks(
            [(name, functools.partial(Session, [program], directory, end_of_file=end_of_file),
              check) for name, check, end_of_file in checks], Failure)
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
