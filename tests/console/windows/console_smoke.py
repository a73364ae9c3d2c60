#!/usr/bin/env python3
"""The Windows program at a console: run under Wine in a pseudo-terminal, Wine gives it a real
console, so the keystroke read and the line input take the console's own paths. The program
must take a key without Enter, find a lawyer typed in Cyrillic and end with status 0.

    console_smoke.py [--runner wine] path/to/depositors.exe

Exit status: 0 passed, 1 failed, 77 no pseudo-terminal available (skipped).
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from support import terminal_session  # noqa: E402
from support.records import record  # noqa: E402
from wine_console import (  # noqa: E402
    START_TIMEOUT, STEP_TIMEOUT, fail, plain, program_at_a_console, run,
    type_keys, wait_for)


def test(arguments):
    records = [record("Абрамов А.А.", 150, "01.02.03", "Кузнецов"),
               record("Борисов Б.Б.", 20, "04.05.06", "Кузнецов")]
    with program_at_a_console(arguments, records, "depositors-console-") as session:
        # The typed lawyer is Cyrillic: the terminal sends UTF-8, and only a console
        # switched to code page 1251 hands it to the program as the Windows-1251 key it is
        # compared with.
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
            if not wait_for(session, marker, timeout, occurrence):
                return fail(f"did not see {what} within {timeout:.0f} s", session)
            type_keys(session, keys)
        # Blanks may be drawn as cursor moves, so texts are looked for without them.
        screen = plain(session.output).replace(b" ", b"")
        if "Деревопостроено".encode() not in screen:
            return fail("the Cyrillic text did not reach the terminal intact", session)
        if "|Абрамов".encode() not in screen or "Борисов".encode() in screen:
            return fail("the table does not hold just the record whose sum reaches 100",
                        session)
        ended = session.outcome(STEP_TIMEOUT)
        if ended == terminal_session.NOTHING_REPORTED:
            return fail("the program did not end after the last answer", session)
        if ended != "exited 0":
            return fail(f"the program {ended}, not exited with status 0", session)
        print("passed: keys without Enter, a typed Cyrillic line found, ended with status 0")
        return 0


if __name__ == "__main__":
    run(__doc__, test)
