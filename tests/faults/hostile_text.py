#!/usr/bin/env python3
"""Text fields that try to drive the terminal. Names, dates and lawyers hold ESC sequences,
carriage returns, backspaces, DEL and BEL, and a date holds the byte 0x98 (which has no
character in Windows-1251); a typed lawyer name holds ESC too. Every one of these bytes must
reach the terminal as '?', so the output holds no control character but the line end and the
table's bars stay in their columns; the whole output is compared byte for byte. (In a name
field the bytes 0x98 and 0x9B are Ш and Ы of code page 866 and are shown as such: only the
date, which is not converted, can still hold them.)

usage: hostile_text.py PATH-TO-depositors [--runner PREFIX]
"""
import difflib
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_support  # noqa: E402
from support.dialogue_texts import (ASK_LAWYER, ASK_SUM, BUILT, HEADER, Q_FIRST,  # noqa: E402
                                    Q_LIST, Q_MORE, not_found)

HOSTILE_NAME = b"\x1b[2J\x1b[H\r\x08\x08\x7f\x07" + "Злой".encode("cp866") + b"\x98"
HOSTILE_DATE = b"\x981\x1b]0;x"
HOSTILE_LAWYER = b"\x1b[31m" + "Адвокат".encode("cp866") + b"\r\x08"
DATA = b"".join([
    fault_support.record(HOSTILE_NAME, 42, HOSTILE_DATE, HOSTILE_LAWYER),
    fault_support.record("Простой", 7, b"\x01\x02\x03\x04\x05\x06\x0e\x1f", HOSTILE_LAWYER),
    fault_support.record(b"\x9b[6n\x1b\\", 9, "01.01.01", "Обычный"),
])
TYPED = (b"y" b"y" b"\x1b[31m" + "Адвокат".encode("utf-8") + b"\r\x08\n" b"0\n" b"y"
         b"n" b"\x1b[1m\x1b[0m\n" b"n")

# The rows of DATA: the hostile bytes each as one '?', the bars in their columns.
ROWS = [
    "|?[2J?[H?????ЗлойШ               |    42|?1?]0;x |?[31mАдвокат??        |\n",
    "|Простой                         |     7|????????|?[31mАдвокат??        |\n",
    "|Ы[6n?\\                          |     9|01.01.01|Обычный               |\n",
]

# The whole of standard output, byte for byte: the first listing; the lawyer listing; the
# lawyer found by the typed ESC line, that lawyer's two records sorted by name (ESC, 0x1B,
# first); then a lawyer not found, whose typed ESC sequences come back as '?'.
EXPECTED = (Q_FIRST + "y\n" + HEADER + "".join(ROWS) + BUILT
            + Q_LIST + "y\nВсего адвокатов 2\nИмя адвоката\n?[31mАдвокат??\nОбычный\n"
            + ASK_LAWYER + ASK_SUM + HEADER + ROWS[0] + ROWS[1] + Q_MORE + "y\n"
            + Q_LIST + "n\n" + ASK_LAWYER + not_found("?[1m?[0m") + Q_MORE + "n\n")


def main():
    program, _ = fault_support.program_arguments()
    with fault_support.scratch_folder() as name:
        folder = pathlib.Path(name)
        (folder / fault_support.DATA_FILE).write_bytes(DATA)
        result = subprocess.run(program, cwd=folder, input=TYPED, capture_output=True,
                                timeout=30)
    faults = []
    if result.returncode != 0:
        faults.append(f"status {result.returncode}")
    if result.stderr:
        faults.append(f"standard error: {result.stderr.decode(errors='replace')}")
    if result.stdout != EXPECTED.encode():
        shown = result.stdout.decode("utf-8", "backslashreplace")
        difference = difflib.unified_diff(EXPECTED.splitlines(keepends=True),
                                          shown.splitlines(keepends=True),
                                          "expected standard output", "standard output")
        faults.append("standard output differs:\n" + "".join(repr(line)[1:-1] + "\n"
                                                           for line in difference))
    fault_support.report(faults, 0 if faults else 1)


if __name__ == "__main__":
    main()
