#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/ (run it after changing a seed).

Data files hold code page 866 text, as the program's data file does; typed input is UTF-8, as a
terminal sends it. A dialogue seed is two bytes of record count (little-endian), the records,
then everything typed.
"""
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))
from support.records import record  # noqa: E402

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def data(*records):
    return b"".join(records)


def dialogue(records, typed):
    raw = typed if isinstance(typed, bytes) else typed.encode("utf-8")
    return struct.pack("<H", len(records)) + b"".join(records) + raw


PEOPLE = [
    record("Иванов Иван Иванович", 1500, "01.02.03", "Петров П.П."),
    record("Абрамова Анна", 65535, "12.12.99", "Сидоров С.С."),
    record("Яковлев Яков", 0, "31.12.00", "Петров П.П."),
    record("Ёлкин Егор", 300, "05.05.05", "Агеев А.А."),
    record("иванов иван", 1500, "01.02.03", "Петров П.П."),
]
HOSTILE = [
    record(b"\x1b[2J\x1b[31mred\rback\x08\x08", 7, b"\x98\x1b]0;t\x07", b"\x1b[H\x7f\x00hidden"),
    record(b"", 1, b"", b""),
    record(b"\x00" * 32, 2, b"\xff" * 8, b"\x80\xaf\xe0\xef\xf0\xf1" + b" " * 15 + b"\x00"),
]
# Line ends in the fields: each must show as '?', never start a line of the data's own.
FORGING = [
    record(b"Evil\n|Forged row", 10, b"01\n02.03", "Честный А.А."),
    record("Честный\n", 20, "02.02.02", "Злой\nАдвокат".encode("cp866")),
]

DATA_SEEDS = {
    "empty": b"",
    "short_63_bytes": b"\x01" * 63,
    "people": data(*PEOPLE),
    "people_and_tail": data(*PEOPLE[:2]) + "Петров".encode("cp866"),
    "hostile": data(*HOSTILE),
    "line_ends_in_fields": data(*FORGING),
    "one_lawyer_many": data(*(record(f"Клиент {n:02}", n * 100, "01.01.01", "Один")
                             for n in range(40, 0, -1))),
    "many_lawyers": data(*(record("Вкладчик", n, "02.02.02", f"Адвокат {n:03}")
                          for n in (50, 10, 90, 30, 70, 20, 40, 60, 80, 5, 95, 1))),
}

DIALOGUE_SEEDS = {
    "no_records_no": dialogue([], "nn"),
    "first_listing_then_query": dialogue(PEOPLE, "yy" + "Петров П.П.\n" + "1000\n" + "n"),
    "not_found_then_again": dialogue(PEOPLE, "nnНикто\ny" + "n" + "Сидоров С.С.\n\n\n 65535x\nN"),
    "sums": dialogue(PEOPLE, "nnПетров П.П.\n-1\nyn" "Петров П.П.\nabc\nyn"
                     "Петров П.П.\n99999999999\nyn" "Петров П.П.\r\n\t+65536\nn"),
    "bad_keys": dialogue(PEOPLE, "\n7ж\x1b[A\u0098€y" "q\rnАгеев А.А.\n300\n\x00n"),
    "malformed_utf8": dialogue(PEOPLE, b"\xd0y\xe0\x80n\xf0\x9f\x98\x80\xed\xa0\x80\n\xc0\xafn"),
    "end_at_key": dialogue(PEOPLE, "y"),
    "end_at_line": dialogue(PEOPLE, "nnПет"),
    "end_at_sum": dialogue(PEOPLE, "nnПетров П.П.\n"),
    "hostile_names": dialogue(HOSTILE, "yy\x1b[2J\n5\nn"),
    "line_ends_in_fields": dialogue(FORGING, "yyЧестный А.А.\n0\nn"),
    "long_line": dialogue(PEOPLE, "nn" + "Ж" * 150 + "\nn"),
}


def write(folder, seeds):
    target = CORPUS / folder
    target.mkdir(parents=True, exist_ok=True)
    for name, content in seeds.items():
        (target / name).write_bytes(content)


if __name__ == "__main__":
    write("data_file", DATA_SEEDS)
    write("dialogue", DIALOGUE_SEEDS)
