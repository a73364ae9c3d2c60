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
import pathlib
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
from support import terminal_session  # noqa: E402
from support.records import DATA_FILE, record  # noqa: E402

START_TIMEOUT = 60.0  # the first Wine program of a run may take a while
STEP_TIMEOUT = 20.0
CSI = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>]")


def plain(screen):
    """The screen without Wine's escape sequences."""
    return CSI.sub(b"", screen)


def wait_for(session, marker, timeout, occurrence=1):
    """Reads until the screen, escape sequences removed, holds `marker` `occurrence` times."""
    return session.wait_until(lambda screen: plain(screen).count(marker) >= occurrence, timeout)


def type_keys(session, keys):
    time.sleep(0.2)  # let the console settle into its key mode after the prompt
    session.type(keys)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", default="wine", help="command that runs a Windows program")
    parser.add_argument("program")
    arguments = parser.parse_args()

    if not terminal_session.available():
        print("skipped: no pseudo-terminal")
        return 77

    directory = tempfile.mkdtemp(prefix="depositors-console-")
    session = None
    try:
        with open(os.path.join(directory, DATA_FILE), "wb") as data:
            data.write(record("Абрамов А.А.", 150, "01.02.03", "Кузнецов"))
            data.write(record("Борисов Б.Б.", 20, "04.05.06", "Кузнецов"))
        environment = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm")
        session = terminal_session.Session(
            arguments.runner.split() + [os.path.abspath(arguments.program)], directory,
            environment=environment)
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
            if not wait_for(session, marker, timeout, occurrence):
                return fail(f"did not see {what} within {timeout:.0f} s", session)
            type_keys(session, keys)
        # Blanks may be drawn as cursor moves, so texts are looked for without them.
        screen = plain(session.output).replace(b" ", b"")
        if "Деревопостроено".encode() not in screen:
            return fail("the Cyrillic text did not reach the terminal intact", session)
        if "|Абрамов".encode() not in screen or "Борисов".encode() in screen:
            return fail("the table does not hold just the record whose sum reaches 100", session)
        ended = session.outcome(STEP_TIMEOUT)
        if ended == terminal_session.NOTHING_REPORTED:
            return fail("the program did not end after the last answer", session)
        if ended != "exited 0":
            return fail(f"the program {ended}, not exited with status 0", session)
        print("passed: keys without Enter, a typed Cyrillic line found, ended with status 0")
        return 0
    finally:
        if session is not None:
            session.close()
        shutil.rmtree(directory, ignore_errors=True)


def fail(reason, session):
    print(f"FAILED: {reason}")
    print("screen, escape sequences removed:")
    print(plain(session.output).decode("utf-8", "replace"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
