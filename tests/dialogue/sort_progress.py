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

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import ASK_LAWYER, ASK_SUM, HEADER, Q_FIRST, Q_LIST, Q_MORE, Failure, Session, \
    record  # noqa: E402

LAWYER = "Петров П.П."
# The sort through pipes is sized to take about this long, and at least the shortest; the line
# appears after one second and is rewritten at most four times a second.
TARGET_SECONDS = 3.0
SHORTEST_SECONDS = 1.8
PROGRESS = re.compile(r"\rСортировка: (?P<share>\d+) %(?:, осталось около \d+ с)? *")
SHOWN_AND_ERASED = re.compile(r"(?P<shown>(?:\rСортировка: \d+ %(?:, осталось около \d+ с)? *)+)"
                              r"\r(?P<blanks> +)\r")


def write_data(directory: str, rows: int) -> None:
    with open(os.path.join(directory, "BASE3.DAT"), "wb") as file:
        for number in range(rows, 0, -1):
            file.write(record(f"Вкладчик {number:07d}", number % 65536, "01.01.99", LAWYER))


def table_rows(rows: int) -> str:
    return "".join(f"|{f'Вкладчик {number:07d}':<32}|{number % 65536:>6}|01.01.99|{LAWYER:<22}|\n"
                   for number in range(1, rows + 1))


def expect_screen(session: Session, text: str) -> None:
    """Like Session.expect, but a difference is reported by its first line, not in full."""
    wanted = text.replace("\n", "\r\n").encode()
    deadline = time.monotonic() + 60
    while len(session.received) < len(wanted) and time.monotonic() < deadline:
        session._read_some(deadline)
    shown, session.received = session.received[:len(wanted)], session.received[len(wanted):]
    if shown != wanted:
        for number, (got, want) in enumerate(zip(shown.split(b"\n"), wanted.split(b"\n"))):
            if got != want:
                raise Failure(f"line {number} is {got!r}\n    instead of {want!r}")
        raise Failure(f"the screen ended after {len(shown)} of {len(wanted)} bytes")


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
        # Quadratic in the rows; never more than four times as many at once.
        rows = int(rows * min(2.0, (TARGET_SECONDS / max(seconds, 0.05)) ** 0.5))
    raise Failure(f"could not size a sort of about {TARGET_SECONDS} s (last {seconds:.2f} s)")


def up_to_the_sum(session: Session) -> None:
    session.expect(Q_FIRST)
    session.type("n")
    session.expect("n\nДерево построено\n" + Q_LIST)
    session.type("n")
    session.expect("n\n" + ASK_LAWYER)
    session.type(LAWYER + "\n")
    session.expect(LAWYER + "\n" + ASK_SUM)


def line_is_shown_and_erased(session: Session, rows: int) -> None:
    up_to_the_sum(session)
    session.type("0\n")
    session.expect("0\n")
    # Everything up to the header is the progress line; the header ends the sort.
    deadline = time.monotonic() + 60
    header = HEADER.encode()
    while header not in session.received and time.monotonic() < deadline:
        session._read_some(deadline)
    line, found, rest = session.received.partition(header)
    if not found:
        raise Failure(f"no header after the minimum; the terminal showed {line[-300:]!r}")
    session.received = found + rest
    text = line.decode()
    erased = SHOWN_AND_ERASED.fullmatch(text)
    if not erased:
        raise Failure(f"the line before the header is {text!r}")
    shown = [match.group(0) for match in PROGRESS.finditer(erased["shown"])]
    shares = [int(match["share"]) for match in PROGRESS.finditer(erased["shown"])]
    if len(set(shares)) < 2 or shares != sorted(shares):
        raise Failure(f"the line did not move forward: {shares}")
    if len(erased["blanks"]) < max(len(piece) - 1 for piece in shown):
        raise Failure(f"{len(erased['blanks'])} blanks do not cover {shown!r}")
    expect_screen(session, HEADER + "\n" + table_rows(rows) + Q_MORE)
    session.type("n")
    session.expect("n\n")
    status = session.wait()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise Failure(f"the program ended with wait status {status:#x}")


def short_sort_shows_nothing(session: Session, rows: int) -> None:
    """A quarter of the rows of the long sort: a sixteenth of its time, some tenths of a second,
    and yet millions of comparisons, so that the sort does report progress, which must not
    show."""
    up_to_the_sum(session)
    session.type("0\n")
    expect_screen(session, "0\n" + HEADER + "\n" + table_rows(rows) + Q_MORE)
    session.type("n")
    session.expect("n\n")
    session.wait()


def interrupted_sort(session: Session, _rows: int) -> None:
    up_to_the_sum(session)
    session.type("0\n")
    session.expect("0\n")
    deadline = time.monotonic() + 20
    while b"\r" not in session.received and time.monotonic() < deadline:
        session._read_some(deadline)  # the line shows: the sort is under way
    session.type("\x03")
    status = session.wait()
    if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGINT:
        raise Failure(f"Ctrl-C ended the sort with wait status {status:#x}, not by SIGINT")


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
    failed = 0
    with tempfile.TemporaryDirectory(prefix="depositors-progress-") as directory:
        try:
            rows = sized_for_this_build(program, directory)
            print(f"ok    through pipes a long query writes nothing to standard error ({rows} rows)")
        except Failure as failure:
            print(f"FAIL  through pipes a long query writes nothing to standard error\n    {failure}")
            return 1
        checks = [
            ("on a terminal the line moves forward and is erased before the header",
             line_is_shown_and_erased, rows),
            ("Ctrl-C during the sort ends the program by SIGINT", interrupted_sort, rows),
            ("a sort within a second shows nothing", short_sort_shows_nothing, rows // 4),
        ]
        for name, check, data_rows in checks:
            write_data(directory, data_rows)
            session = Session(program, directory, b"\x04")
            try:
                check(session, data_rows)
                print(f"ok    {name}")
            except Failure as failure:
                failed += 1
                print(f"FAIL  {name}\n    {failure}")
            finally:
                session.close()
    print(f"{len(checks) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
