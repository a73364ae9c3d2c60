"""What the tests of the Windows program at a Wine console share: their command line, the folder
with a data file, the program started under Wine in a pseudo-terminal, and the screen read
without Wine's escape sequences.

Wine draws the console screen with its own escape sequences (a trailing blank may become a
cursor move), so a screen is never compared byte for byte; the tests wait for markers.
"""
import argparse
import contextlib
import os
import pathlib
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
from support import terminal_session  # noqa: E402
from support.records import DATA_FILE  # noqa: E402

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


def fail(reason, session):
    print(f"FAILED: {reason}")
    print("screen, escape sequences removed:")
    print(plain(session.output).decode("utf-8", "replace"))
    return 1


@contextlib.contextmanager
def folder_with(records, prefix):
    """A folder of its own holding a data file of `records` (their bytes), removed afterwards."""
    directory = tempfile.mkdtemp(prefix=prefix)
    try:
        with open(os.path.join(directory, DATA_FILE), "wb") as data:
            data.write(b"".join(records))
        yield directory
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def start(arguments, directory, **options):
    """The program of the command line, run under its runner in `directory`, at a console of a
    UTF-8 terminal; `options` go to terminal_session.Session (columns=...)."""
    environment = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm")
    command = arguments.runner.split() + [os.path.abspath(arguments.program)]
    return terminal_session.Session(command, directory, environment=environment, **options)


@contextlib.contextmanager
def program_at_a_console(arguments, records, prefix):
    """The program started as `start` does in a folder of its own with `records`; the session
    is closed and the folder removed afterwards."""
    with folder_with(records, prefix) as directory:
        session = start(arguments, directory)
        try:
            yield session
        finally:
            session.close()


def run(description, test):
    """Reads the command line, `[--runner wine] path/to/depositors.exe`, and exits with what
    `test(arguments)` returns: 0 passed, 1 failed; 77 (skipped) where no pseudo-terminal can be
    had."""
    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    parser.add_argument("--runner", default="wine", help="command that runs a Windows program")
    parser.add_argument("program")
    arguments = parser.parse_args()
    if not terminal_session.available():
        print("skipped: no pseudo-terminal")
        sys.exit(77)
    sys.exit(test(arguments))
