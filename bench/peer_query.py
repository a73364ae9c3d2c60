#!/usr/bin/env python3
"""One query of BASE3.DAT the way a user might script it with Python's standard library alone.

Reads BASE3.DAT in the current directory and groups its records by lawyer; then reads a
lawyer's name and a minimum sum (a whole number) from standard input, one line each, and prints
that lawyer's records whose sum reaches the minimum, sorted by full name, as the same table rows
as depositors prints. bench/whole_run.py times it beside the program.
"""
from collections import defaultdict

# Code page 866's letters, Ё, ё and the rest of its last row to Windows-1251's bytes of the same
# characters; 0xF9, 0xFB, 0xFE (which Windows-1251 lacks) and every other byte stay as they are.
RECODE = bytes.maketrans(bytes(range(0x80, 0xB0)) + bytes(range(0xE0, 0x100)),
                         bytes(range(0xC0, 0x100))
                         + bytes.fromhex("A8B8AABAAFBFA1A2B0F9B7FBB9A4FEA0"))
# Control bytes and 0x98 (no character in Windows-1251) are shown as "?".
HIDDEN = bytes([*range(0x0A), *range(0x0B, 0x20), 0x7F, 0x98])
SHOWN = bytes.maketrans(HIDDEN, b"?" * len(HIDDEN))
HEADER = "|            ФИО                 | Сумма|    Дата|        Адвокат       |"


def key(field):
    """A text field as compared: up to its first zero byte, or without trailing blanks."""
    text = field.split(b"\0", 1)[0]
    return text if len(text) < len(field) else field.rstrip(b" ") or field[:1]


def shown(field):
    return field.split(b"\0", 1)[0].translate(SHOWN).decode("cp1251")


def main():
    with open("BASE3.DAT", "rb") as file:
        data = file.read()
    by_lawyer = defaultdict(list)
    for start in range(0, len(data) - 63, 64):
        record = data[start:start + 64]
        by_lawyer[key(record[42:63].translate(RECODE))].append(record)

    lawyer = input().encode("cp1251", errors="replace")
    minimum = int(input())
    chosen = [r for r in by_lawyer.get(lawyer, [])
              if int.from_bytes(r[32:34], "little") >= minimum]
    if chosen:
        print(HEADER)
    for r in sorted(chosen, key=lambda r: key(r[0:32].translate(RECODE))):
        print(f"|{shown(r[0:32].translate(RECODE)):>32}|{int.from_bytes(r[32:34], 'little'):>6}"
              f"|{shown(r[34:42]):>8}|{shown(r[42:64].translate(RECODE)):>22}|")


if __name__ == "__main__":
    main()
