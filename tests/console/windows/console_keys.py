#!/usr/bin/env python3
"""Keys at the Windows program's console: run under Wine in a pseudo-terminal, Wine turns what
the terminal sends for a key into the console's key events, which the program reads. Each key
that gives no character (Up, F1, Alt-y, a lone Escape) must be one wrong answer, echoed not at
all; a key whose byte has no character (U+0098, 0x98 in code page 1251) one wrong answer
echoed as '?', as on POSIX; a typed 'а', whose byte 0xE0 also begins the C runtime's two codes
of an arrow, one wrong answer echoed as itself, the key after it taken as a key of its own.

    console_keys.py [--runner wine] path/to/depositors.exe

Exit status: 0 passed, 1 failed, 77 no pseudo-terminal available (skipped).
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from support.records import record  # noqa: E402
from wine_console import (  # noqa: E402
    START_TIMEOUT, STEP_TIMEOUT, fail, plain, program_at_a_console, run,
    wait_for)

QUESTION = "Вывести начальные записи?  Y/N : ".encode()
# What a terminal sends for each key, and what the console shows after the question for it.
KEYS = [
    ("Up", b"\x1b[A", b""),
    ("F1", b"\x1bOP", b""),
    ("Alt-y", b"\x1by", b""),
    ("Escape", b"\x1b", b""),
    ("U+0098", "\u0098".encode(), b"?"),
    ("а", "а".encode(), "а".encode()),
]


def test(arguments):
    records = [record("Абрамов А.А.", 150, "01.02.03", "Кузнецов")]
    with program_at_a_console(arguments, records, "depositors-keys-") as session:
        if not wait_for(session, b"Y/N :", START_TIMEOUT):
            return fail("the first question did not come", session)
        for asked, (name, sent, _) in enumerate(KEYS, start=2):
            time.sleep(0.3)  # let the console settle into its key read, and Escape stand alone
            session.type(sent)
            if not wait_for(session, b"Y/N :", STEP_TIMEOUT, asked):
                return fail(f"{name} was not one wrong answer", session)
        time.sleep(0.3)
        session.type(b"n")
        if not wait_for(session, "Дерево".encode(), STEP_TIMEOUT):
            return fail("the key after 'а' was not taken as a key of its own", session)
        # Each question is followed by what its key echoed, then the next question.
        shown = plain(session.output).replace(b"\r", b"").replace(b"\n", b"")
        echoed = [piece.strip() for piece in shown.split(QUESTION.strip())[1:len(KEYS) + 1]]
        expected = [echo for _, _, echo in KEYS]
        if echoed != expected:
            return fail(f"the keys echoed {echoed!r}, not {expected!r}", session)
        time.sleep(0.3)
        session.type(b"n")
        if not wait_for(session, "адвоката:".encode(), STEP_TIMEOUT):
            return fail("the lawyer prompt did not come", session)
        session.type(b"x\r")
        if not wait_for(session, b"Y/N :", STEP_TIMEOUT, len(KEYS) + 3):
            return fail("the continue question did not come", session)
        time.sleep(0.3)
        session.type(b"n")
        ended = session.outcome(STEP_TIMEOUT)
        if ended != "exited 0":
            return fail(f"the program {ended}, not exited with status 0", session)
        print("passed: keys without a character are one wrong answer each, echoed as on POSIX")
        return 0


if __name__ == "__main__":
    run(__doc__, test)
