#!/usr/bin/env python3
"""The progress line of a long sort, on a pseudo-terminal and through pipes.

    sort_progress.py PROGRAM

One lawyer holds some tens of thousands of clients in descending order of their names, so that
the query for all of them makes as many passes as it has rows. Through pipes the query must
write nothing to standard error; its time there sizes the list so that the sort takes a few
seconds on this build. On a pseudo-terminal, the line after the typed minimum must show
"Сортировка: P %" (with the time left) at least twice with P growing, rewritten in place with
carriage returns, then be erased with a carriage return, blanks and a carriage return, so that
the header row begins that line; the rest of the screen is as without the line. A sort of a
few tenths of a second shows nothing, and Ctrl-C during the sort ends the program by SIGINT.

Exits with 0 when every check passes, 1 when one fails, 77 when no pseudo-terminal can be had.
"""

import functools
import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support import terminal_session  # noqa: E402
from support.dialogue_texts import (ASK_LAWYER, ASK_SUM, BUILT, HEADER, Q_FIRST,  # noqa: E402
                                    Q_LIST, Q_MORE)
from support.records import DATA_FILE, record  # noqa: E402
from support.terminal_session import Session, as_shown  # noqa: E402

LAWYER = "Петров П.П."
# The sort through pipes is sized to take about this long, and at least the shortest; the line
# appears after one second and is rewritten at most four times a second.
TARGET_SECONDS = 2.0
SHORTEST_SECONDS = 1.4
PROGRESS = re.compile(r"\rСортировка: (?P<share>\d+) %(?:, осталось около \d+ с)? *")
SHOWN_AND_ERASED = re.compile(r"(?P<shown>(?:\rСортировка: \d+ %(?:, осталось около \d+ с)? *)+)"
                              r"\r(?P<blanks> +)\r")


class Failure(Exception):
    pass


def write_data(directory: str, rows: int) -> None:
    with open(os.path.join(directory, DATA_FILE), "wb") as file:
        for number in range(rows, 0, -1):
            file.write(record(f"Вкладчик {number:07d}", number % 65536, "01.01.99", LAWYER))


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


def ended_normally(session: Session) -> None:
    outcome = session.outcome()
    if outcome != "exited 0":
        raise Failure(f"the program {outcome}, not exited 0")


def query_through_pipes(program: str, directory: str) -> float:
    """Runs the query with every stream a pipe; returns its time in seconds."""
    started = time.monotonic()
    result = subprocess.run([program], input=f"nn{LAWYER}\n0\nn".encode(), cwd=directory,
                            capture_output=True, timeout=120)
    seconds = time.monotonic() - started
    if result.returncode != 0:
        raise Failure(f"through pipes the program ended with status {result.returncode}")
    if result.stderr:
        raise Failure(f"through pipes a {seconds:.1f} s query wrote to standard error: "
                      f"{result.stderr[:200]!r}")
    return seconds


def sized_for_this_build(program: str, directory: str) -> int:
    """The rows for which the sort takes about TARGET_SECONDS; every run is a pipe check."""
    rows = 12000
    for _ in range(6):
        write_data(directory, rows)
        seconds = query_through_pipes(program, directory)
        if SHORTEST_SECONDS <= seconds <= 2 * TARGET_SECONDS:
            return rows
        # Quadratic in the rows; never more than twice as many at once.
        rows = int(rows * min(2.0, (TARGET_SECONDS / max(seconds, 0.05)) ** 0.5))
    raise Failure(f"could not size a sort of about {TARGET_SECONDS} s (last {seconds:.2f} s)")


def up_to_the_minimum(session: Session) -> None:
    """Answers the questions and the lawyer prompt, types the minimum 0 and takes its echo."""
    for typed, shown in [("", Q_FIRST), ("n", "n\n" + BUILT + Q_LIST), ("n", "n\n" + ASK_LAWYER),
                         (LAWYER + "\n", LAWYER + "\n" + ASK_SUM), ("0\n", "0\n")]:
        session.type(typed)
        expect(session, shown)


def line_is_shown_and_erased(session: Session, rows: int) -> None:
    up_to_the_minimum(session)
    # Everything up to the header is the progress line; the header ends the sort.
    header = as_shown(HEADER)
    session.wait_until(lambda output: header in output[session.taken:], seconds=60)
    line, found, _ = session.output[session.taken:].partition(header)
    if not found:
        raise Failure(f"no header after the minimum; the terminal showed {line[-300:]!r}")
    session.take(len(line))
    erased = SHOWN_AND_ERASED.fullmatch(line.decode())
    if not erased:
        raise Failure(f"the line before the header is {line[:300]!r}")
    shown = [match.group(0) for match in PROGRESS.finditer(erased["shown"])]
    shares = [int(match["share"]) for match in PROGRESS.finditer(erased["shown"])]
    if len(set(shares)) < 2 or shares != sorted(shares):
        raise Failure(f"the line did not move forward: {shares}")
    if len(erased["blanks"]) < max(len(piece) - 1 for piece in shown):
        raise Failure(f"{len(erased['blanks'])} blanks do not cover {shown!r}")
    expect(session, HEADER + table_rows(rows) + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    ended_normally(session)


def short_sort_shows_nothing(session: Session, rows: int) -> None:
    """A quarter of the rows of the long sort: a sixteenth of its time, some tenths of a second,
    and yet millions of comparisons, so that the sort does report progress, which must not
    show."""
    up_to_the_minimum(session)
    expect(session, HEADER + table_rows(rows) + Q_MORE)
    session.type("n")
    expect(session, "n\n")
    ended_normally(session)


def interrupted_sort(session: Session, rows: int) -> None:
    up_to_the_minimum(session)
    line_start = "\rСортировка".encode()
    # The line shows: the sort is under way.
    if not session.wait_until(lambda output: line_start in output[session.taken:], seconds=20):
        raise Failure("no progress line within 20 s")
    session.type("\x03")
    outcome = session.outcome()
    if outcome != f"killed {int(signal.SIGINT)}":
        raise Failure(f"Ctrl-C during the sort: the program {outcome}, not killed by SIGINT")


def input_from(path: str):
    """Makes the file at `path` the program's standard input, in place of the terminal."""
    def redirect() -> None:
        fd = os.open(path, os.O_RDONLY)
        os.dup2(fd, 0)
        os.close(fd)
    return redirect


def scripted_input_shows_no_line(session: Session, rows: int) -> None:
    """Typed lines from a file are not echoed, so the prompts run on along one line and the
    header follows them there: a line drawn from that line's start would cover them."""
    expect(session, Q_FIRST + "n\n" + BUILT + Q_LIST + "n\n" + ASK_LAWYER + ASK_SUM + HEADER +
           table_rows(rows) + Q_MORE + "n\n")
    ended_normally(session)


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if not terminal_session.available():
        print("skipped: no pseudo-terminal")
        return 77
    with tempfile.TemporaryDirectory(prefix="depositors-progress-") as directory:
        try:
            rows = sized_for_this_build(program, directory)
            print(f"ok    through pipes a long query writes nothing to standard error ({rows} rows)")
        except Failure as failure:
            print(f"FAIL  through pipes a long query writes nothing to standard error\n    {failure}")
            return 1
        typed_in_a_file = os.path.join(directory, "typed")
        with open(typed_in_a_file, "w", encoding="utf-8") as file:
            file.write(f"nn{LAWYER}\n0\nn")
        checks = [
            ("on a terminal the line moves forward and is erased before the header",
             line_is_shown_and_erased, rows, None),
            ("Ctrl-C during the sort ends the program by SIGINT", interrupted_sort, rows, None),
            ("a sort within a second shows nothing", short_sort_shows_nothing, rows // 4, None),
            ("with input from a file the prompts stay and no line is shown",
             scripted_input_shows_no_line, rows, input_from(typed_in_a_file)),
        ]

        def start(data_rows, before_exec):
            write_data(directory, data_rows)
            return Session([program], directory, before_exec=before_exec)

        failed = terminal_session.run_checks(
            [(name, functools.partial(start, data_rows, before_exec),
              functools.partial(check, rows=data_rows))
             for name, check, data_rows, before_exec in checks], Failure)
    print(f"{len(checks) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
