#!/usr/bin/env python3
"""The Windows program at a Wine console in a pseudo-terminal: Ctrl-C ends it wherever it waits
(a question's key, a typed line) and during a long sort, and the sort's progress line on a
console of 16 columns takes all but the last of them.

Ctrl-C reaches the program as the console's control event. Its handler erases a progress line
and hands the event on, so that the system's handler ends the program (under Wine with status
0, on Windows with STATUS_CONTROL_C_EXIT): a handler that took the event as done would leave the
program running. Wine draws the screen with its own escape sequences, so texts are looked for
with them removed (wine_console.plain).

The sort's line is "Сортировка: 7 %", 15 columns while the share is one digit: on 16 columns it
shows, as a line may take every column but the last; with the console's width taken one short it
would not show at all. The sort of 60000 rows in descending order lasts several seconds in this
build (its plain passes, unoptimised); a stop (SIGSTOP) of a little over a second as it begins
makes its line due at once.

    console_interrupt.py [--runner wine] path/to/depositors.exe

Exit status: 0 passed, 1 failed, 77 no pseudo-terminal available (skipped).
"""
import pathlib
import re
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from support import terminal_session  # noqa: E402
from support.records import record  # noqa: E402
from wine_console import (START_TIMEOUT, STEP_TIMEOUT, folder_with, plain, run, start,  # noqa: E402
                          type_keys, wait_for)

LAWYER = "Петров П.П."
SORT_ROWS = 60000
COLUMNS = 16
SORT_LINE = re.compile(r"Сортировка: \d+ %[^\r\n]*".encode())
# The erase as Wine draws it: from the line's start, blanks or a clear to the end of the line.
ERASED = re.compile(rb"\r(?:\x1b\[\?25[hl])*(?:\x1b\[K| {15})")
PAUSE_SECONDS = 1.05


class Failure(Exception):
    pass


def shown(session, what, marker, occurrence=1, timeout=STEP_TIMEOUT):
    """Waits until the screen shows `marker` for the `occurrence`-th time."""
    if not wait_for(session, marker, timeout, occurrence):
        raise Failure(f"did not see {what} within {timeout:.0f} s; the screen ends "
                      f"{plain(session.output)[-300:].decode('utf-8', 'replace')!r}")


def interrupted(session):
    """Ctrl-C, typed now, ends the program."""
    time.sleep(0.2)  # let the console settle into its read
    session.type(b"\x03")
    ended = session.outcome(STEP_TIMEOUT)
    if not ended.startswith(("exited", "killed")):
        raise Failure(f"Ctrl-C did not end the program: {ended}")


def up_to_the_lawyer_prompt(session):
    shown(session, "the first question", b"Y/N :", timeout=START_TIMEOUT)
    type_keys(session, b"n")
    shown(session, "the listing question", b"Y/N :", occurrence=2)
    type_keys(session, b"n")
    shown(session, "the lawyer prompt", "адвоката".encode())  # its colon wraps to a line of its own


def at_a_question(session):
    shown(session, "the first question", b"Y/N :", timeout=START_TIMEOUT)
    interrupted(session)


def at_a_line(session):
    up_to_the_lawyer_prompt(session)
    interrupted(session)


def during_a_long_sort(session):
    up_to_the_lawyer_prompt(session)
    type_keys(session, LAWYER.encode() + b"\r")
    shown(session, "the minimum prompt", "сумму:".encode())
    type_keys(session, b"0\r")
    before_sort = len(session.output)
    time.sleep(0.3)  # the minimum read, the sort under way
    if not session.pause(PAUSE_SECONDS):
        raise Failure("the stop and continue were not reported")
    if not session.wait_until(lambda output: SORT_LINE.search(plain(output[before_sort:])),
                              STEP_TIMEOUT):
        raise Failure(f"no progress line at {COLUMNS} columns: "
                      f"{plain(session.output[before_sort:])[-200:]!r}")
    time.sleep(0.3)  # a redraw or two
    for line in SORT_LINE.findall(plain(session.output[before_sort:])):
        if len(line.decode().rstrip()) > COLUMNS - 1:
            raise Failure(f"a line of more than {COLUMNS - 1} columns: {line.decode()!r}")
    before_interrupt = len(session.output)
    interrupted(session)
    if not ERASED.search(session.rest(0.5)[before_interrupt:]):
        raise Failure(f"the line was not erased: {session.output[before_interrupt:]!r}")


CHECKS = [
    ("Ctrl-C at a question ends the program", at_a_question),
    ("Ctrl-C at a line prompt ends the program", at_a_line),
    (f"a long sort's line on {COLUMNS} columns takes all but the last; Ctrl-C during the sort "
     "erases it and ends the program", during_a_long_sort),
]


def test(arguments):
    records = [record(f"Вкладчик {number:07d}", 1, "01.01.01", LAWYER)
               for number in range(SORT_ROWS, 0, -1)]
    with folder_with(records, "depositors-interrupt-") as directory:
        failed = terminal_session.run_checks(
            [(name, lambda: start(arguments, directory, columns=COLUMNS), check)
             for name, check in CHECKS], Failure)
    print(f"{len(CHECKS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    run(__doc__, test)
