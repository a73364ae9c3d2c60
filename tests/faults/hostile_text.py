#!/usr/bin/env python3
"""Text fields that try to drive the terminal. Names, dates and lawyers hold ESC sequences,
carriage returns, backspaces, DEL and BEL, and a date holds the byte 0x98 (which has no
character in Windows-1251); a typed lawyer name holds ESC too. Every one of these bytes must
reach the terminal as '?', so the output holds no control character but the line end and the
table's bars stay in their columns. (In a name field the bytes 0x98 and 0x9B are Ш and Ы of
code page 866 and are shown as such: only the date, which is not converted, can still hold
them.)

usage: hostile_text.py PATH-TO-depositors [--runner PREFIX]
"""
import os
import pathlib
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_support as support  # noqa: E402

HOSTILE_NAME = b"\x1b[2J\x1b[H\r\x08\x08\x7f\x07" + "Злой".encode("cp866") + b"\x98"
HOSTILE_DATE = b"\x981\x1b]0;x"
HOSTILE_LAWYER = b"\x1b[31m" + "Адвокат".encode("cp866") + b"\r\x08"
DATA = b"".join([
    support.record(HOSTILE_NAME, 42, HOSTILE_DATE, HOSTILE_LAWYER),
    support.record("Простой", 7, b"\x01\x02\x03\x04\x05\x06\x0e\x1f", HOSTILE_LAWYER),
    support.record(b"\x9b[6n\x1b\\", 9, "01.01.01", "Обычный"),
])
TYPED = (b"y" b"y" b"\x1b[31m" + "Адвокат".encode("utf-8") + b"\r\x08\n" b"0\n" b"y"
         b"n" b"\x1b[1m\x1b[0m\n" b"n")

# The bars of a table row stand at these columns: | 32 | 6 | 8 | 22 |.
BAR_COLUMNS = [0, 33, 40, 49, 72]

EXPECTED_LINES = [
    # The first listing: header and rows, the hostile bytes each as one '?'.
    "|            ФИО                 | Сумма|    Дата|        Адвокат       |",
    "|?[2J?[H?????ЗлойШ               |    42|?1?]0;x |?[31mАдвокат??        |",
    "|Простой                         |     7|????????|?[31mАдвокат??        |",
    "|Ы[6n?\\                          |     9|01.01.01|Обычный               |",
    # The lawyer listing.
    "?[31mАдвокат??",
    "Обычный",
    # Found by the typed ESC line: that lawyer's two records sorted by name (ESC, 0x1B, first).
    "|?[2J?[H?????ЗлойШ               |    42|?1?]0;x |?[31mАдвокат??        |",
    "|Простой                         |     7|????????|?[31mАдвокат??        |",
    # Not found: the typed ESC sequences come back as '?'.
    "[?[1m?[0m] не найден",
]


def control_characters(text):
    return [hex(ord(c)) for c in text if c != "\n" and unicodedata.category(c) == "Cc"]


def main():
    program, _ = support.program_arguments()
    with support.scratch_folder() as name:
        folder = pathlib.Path(name)
        (folder / support.DATA_FILE).write_bytes(DATA)
        result = subprocess.run(program, cwd=folder, input=TYPED, capture_output=True,
                                timeout=300)
    faults = []
    if result.returncode != 0:
        faults.append(f"status {result.returncode}: {result.stderr.decode(errors='replace')}")
    try:
        shown = result.stdout.decode("utf-8")
    except UnicodeDecodeError as error:
        shown = result.stdout.decode("utf-8", "replace")
        faults.append(f"standard output is not UTF-8: {error}")
    if control_characters(shown):
        faults.append(f"control characters reach the terminal: {control_characters(shown)}")
    lines = shown.split("\n")
    # A table's header follows the prompt on its line.
    rows = [line[line.index("|"):] for line in lines if "|" in line]
    if len(rows) != 7:
        faults.append(f"{len(rows)} table rows, not 7")
    for row in rows:
        if len(row) != BAR_COLUMNS[-1] + 1 or any(row[c] != "|" for c in BAR_COLUMNS):
            faults.append(f"bars out of their columns: {row!r}")
    position = 0
    for wanted in EXPECTED_LINES:
        found = next((i for i in range(position, len(lines)) if wanted in lines[i]), None)
        if found is None:
            faults.append(f"line not shown in order: {wanted!r}")
        else:
            position = found + 1
    if faults:
        print(shown)
    support.report(faults, 0 if faults else 1)


if __name__ == "__main__":
    main()
