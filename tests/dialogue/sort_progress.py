#!/usr/bin/env python3
"""The progress line of a long sort, on a pseudo-terminal, in whole runs of the program.

    sort_progress.py PROGRAM

One lawyer holds some thousands of clients in descending order of their names, so that the
query for all of them makes as many passes as it has rows. The line shows once a step has run
for more than a second: rather than size the sort to the machine's speed, each check stops the
program (SIGSTOP, which it cannot catch) for a little over a second as soon as the sort has
begun, so that to the program's clock the sort has taken that long whatever the machine. The
sort begins when the terminal stops echoing (the program's mode for a long step), or, where no
line is due and the echo stays, once the typed minimum has been read.

Checked: on a terminal the line shows, fits the terminal, hides the keys typed meanwhile, which
stay in the input, and is erased before the header; Ctrl-C erases it and ends the program by
SIGINT with the terminal as it was; with standard error in a file, or the input from a file,
no line is written and the echo is left alone; a sort within a second shows nothing. The
checks run side by side, each in a terminal and folder of its own.

Exits with 0 when every check passes, 1 when one fails, 77 when no pseudo-terminal can be had.
"""

import os
import pathlib
import re
import signal
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support import terminal_session  # noqa: E402
from support.dialogue_texts import (ASK_LAWYER, ASK_SUM, BUILT, HEADER, Q_FIRST,  # noqa: E402
                                    Q_LIST, Q_MORE)
from support.records import DATA_FILE, record  # noqa: E402
from support.terminal_session import Session, as_shown  # noqa: E402

LAWYER = "Петров П.П."
# A sort of about a second in a debug build, and some hundredths of a second in a release build
# with AVX-512: far more than the time it takes this script to see it begin and stop it.
SORT_ROWS = 60000
# A sort that no build finishes before the Ctrl-C, a second and a half after its start: some
# two seconds in a release build with AVX-512.
ENDLESS_ROWS = 400000
# A sort far within a second.
SHORT_ROWS = 300
# To the program's clock the sort then runs for more than a second.
PAUSE_SECONDS = 1.05
LINE = r"Сортировка: \d+ %(?:, осталось около \d+ с)?"
DRAWN_AND_ERASED = re.compile(rf"(?P<drawn>(?:\r{LINE} *)+)\r(?P<blanks> +)\r")


class Failure(Exception):
    pass


def write_data(directory: str, rows: int) -> None:
    lawyer_and_date = record("", 0, "01.01.99", LAWYER)[32:]
    with open(os.path.join(directory, DATA_FILE), "wb") as file:
        file.write(b"".join(f"Вкладчик {number:07d}".encode("cp866").ljust(32)
                            + (number % 65536).to_bytes(2, "little") + lawyer_and_date[2:]
                            for number in range(rows, 0, -1)))


def table_rows(rows: int) -> str:
    return "".join(f"|{f'Вкладчик {number:07d}':<32}|{number % 65536:>6}|01.01.99|{LAWYER:<22}|\n"
                   for number in range(1, rows + 1))


def expect(session: Session, text: str) -> None:
    """The terminal shows exactly `text` next; a difference is reported by its first line."""
    wanted = as_shown(text)
    shown = session.take(len(wanted), seconds=60)
    if shown != wanted:
        for number, (got, want) in enumerate(zip(shown.split(b"\n"), wanted.split(b"\n"))):
            if got != want:
                raise Failure(f"line {number} is {got!r}\n    instead of {want!r}")
        raise Failure(f"the screen ended after {len(shown)} of {len(wanted)} bytes")


def ended(session: Session, how: str) -> None:
    outcome = session.outcome()
    if outcome != how:
        raise Failure(f"the program {outcome}, not {how}")
    if not session.mode_unchanged():
        raise Failure("the terminal's mode differs from before")


def up_to_the_minimum(session: Session) -> None:
    """Answers the questions and the lawyer prompt, types the minimum 0 and takes its echo."""
    for typed, shown in [("", Q_FIRST), ("n", "n\n" + BUILT + Q_LIST), ("n", "n\n" + ASK_LAWYER),
                         (LAWYER + "\n", LAWYER + "\n" + ASK_SUM), ("0\n", "0\n")]:
        session.type(typed)
        expect(session, shown)


def sort_begins_then_pause(session: Session) -> None:
    """Waits for the long step's mode, then makes the sort last over a second."""
    if not session.wait_for_mode(Session.echo_is_off_for_lines, seconds=20):
        raise Failure("the echo was never turned off for the sort")
    if not session.pause(PAUSE_SECONDS):
        raise Failure("the stop and continue were not reported")


def sort_read_then_pause(session: Session) -> None:
    """Where the echo stays: waits until the minimum is read and the sort under way, then makes
    it last over a second."""
    if not session.wait_for_mode(lambda s: s.input_waiting() == 0, seconds=20):
        raise Failure("the typed minimum was never read")
    time.sleep(0.05)
    if not session.mode_unchanged():
        raise Failure("the terminal's mode was changed for a line that is not shown")
    if not session.pause(PAUSE_SECONDS):
        raise Failure("the stop and continue were not reported")


def drawn_lines(shown: bytes) -> list:
    """The texts drawn before the erasing, checked for their form."""
    erased = DRAWN_AND_ERASED.fullmatch(shown.decode())
    if not erased:
        raise Failure(f"not a line drawn and erased: {shown[:300]!r}")
    drawn = [piece for piece in erased["drawn"].split("\r") if piece]
    if len(erased["blanks"]) < max(len(piece.rstrip()) for piece in drawn):
        raise Failure(f"{len(erased['blanks'])} blanks do not cover {drawn!r}")
    return drawn


def shown_fits_and_hides_keys(session: Session) -> None:
    """At 30 columns: only the short form fits. A key typed during the sort is not echoed; it
    stays in the input and answers the next question, a wrong key, so the question comes again."""
    up_to_the_minimum(session)
    sort_begins_then_pause(session)
    session.type("x")
    header = as_shown(HEADER)
    if not session.wait_until(lambda output: header in output[session.taken:], seconds=60):
        raise Failure(f"no header after the sort: {session.output[session.taken:][-300:]!r}")
    line, _, _ = session.output[session.taken:].partition(header)
    session.take(len(line))
    for piece in drawn_lines(line):
        if len(piece) > 29:
            raise Failure(f"a line of {len(piece)} characters at 30 columns: {piece!r}")
        if "осталось" in piece:
            raise Failure(f"the time left does not fit 30 columns: {piece!r}")
    expect(session, HEADER + table_rows(SORT_ROWS) + Q_MORE + "x\n" + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    ended(session, "exited 0")


def interrupted_sort_is_erased(session: Session) -> None:
    up_to_the_minimum(session)
    sort_begins_then_pause(session)
    drawn = re.compile(rf"\r{LINE}".encode())
    if not session.wait_until(lambda output: drawn.search(output, session.taken), seconds=20):
        raise Failure("no progress line after the pause")
    time.sleep(0.05)  # the rest of its bytes
    session.type("y\x03")
    ended(session, f"killed {int(signal.SIGINT)}")
    rest = session.rest(0.2)
    lines = drawn_lines(rest)
    if not any("осталось" in piece for piece in lines):
        raise Failure(f"at 80 columns the time left is not shown: {lines!r}")


def errors_in_a_file(path: str):
    def redirect() -> None:
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        os.dup2(fd, 2)
        os.close(fd)
    return redirect


def input_from(path: str):
    def redirect() -> None:
        fd = os.open(path, os.O_RDONLY)
        os.dup2(fd, 0)
        os.close(fd)
    return redirect


def errors_to_a_file_get_no_line(session: Session, errors: str) -> None:
    up_to_the_minimum(session)
    sort_read_then_pause(session)
    expect(session, HEADER + table_rows(SORT_ROWS) + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    ended(session, "exited 0")
    with open(errors, "rb") as file:
        written = file.read()
    if written:
        raise Failure(f"{len(written)} bytes in the file of errors: {written[:100]!r}")


def scripted_input_shows_no_line(session: Session) -> None:
    """Typed lines from a file are not echoed, so the prompts run on along one line and the
    header follows them there: a line drawn from that line's start would cover them."""
    expect(session, Q_FIRST + "n\n" + BUILT + Q_LIST + "n\n" + ASK_LAWYER + ASK_SUM)
    time.sleep(0.05)  # the minimum is read at once, and the sort under way
    if not session.pause(PAUSE_SECONDS):
        raise Failure("the stop and continue were not reported")
    expect(session, HEADER + table_rows(SORT_ROWS) + Q_MORE + "n\n")
    ended(session, "exited 0")


def short_sort_shows_nothing(session: Session) -> None:
    up_to_the_minimum(session)
    expect(session, HEADER + table_rows(SHORT_ROWS) + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    ended(session, "exited 0")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if not terminal_session.available():
        print("skipped: no pseudo-terminal")
        return 77
    with tempfile.TemporaryDirectory(prefix="depositors-progress-") as top:
        def folder(name: str, rows: int) -> str:
            path = os.path.join(top, name)
            os.mkdir(path)
            write_data(path, rows)
            return path

        errors = os.path.join(top, "errors")
        typed = os.path.join(top, "typed")
        with open(typed, "w", encoding="utf-8") as file:
            file.write(f"nn{LAWYER}\n0\nn")
        checks = [
            ("at 30 columns the line fits, hides typed keys and is erased before the header",
             shown_fits_and_hides_keys, dict(rows=SORT_ROWS, columns=30)),
            ("Ctrl-C erases the line and ends the program by SIGINT",
             interrupted_sort_is_erased, dict(rows=ENDLESS_ROWS, columns=80)),
            ("with standard error in a file no line is written and the echo stays",
             lambda session: errors_to_a_file_get_no_line(session, errors),
             dict(rows=SORT_ROWS, before_exec=errors_in_a_file(errors))),
            ("with input from a file the prompts stay and no line is shown",
             scripted_input_shows_no_line, dict(rows=SORT_ROWS, before_exec=input_from(typed))),
            ("a sort within a second shows nothing", short_sort_shows_nothing,
             dict(rows=SHORT_ROWS)),
        ]
        # Every program is started from this thread before any check runs in a thread of its
        # own, so that no fork happens while other threads run.
        sessions = []
        for number, (_, _, setup) in enumerate(checks):
            rows = setup.pop("rows")
            sessions.append(Session([program], folder(f"check{number}", rows), **setup))
        outcomes = [None] * len(checks)

        def run(number: int) -> None:
            try:
                checks[number][1](sessions[number])
            except Failure as failure:
                outcomes[number] = failure
            except Exception as error:  # noqa: BLE001  (reported as a failure of its check)
                outcomes[number] = Failure(f"{type(error).__name__}: {error}")

        threads = [threading.Thread(target=run, args=(number,)) for number in range(len(checks))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for session in sessions:
            session.close()
    failed = 0
    for (name, _, _), outcome in zip(checks, outcomes):
        if outcome is None:
            print(f"ok    {name}")
        else:
            failed += 1
            print(f"FAIL  {name}\n    {outcome}")
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
