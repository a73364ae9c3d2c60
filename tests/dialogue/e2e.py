#!/usr/bin/env python3
"""End-to-end transcripts of the depositors dialogue.

Each case makes a fresh temporary directory with a small BASE3.DAT (Cyrillic in code page 866),
runs the built program there with a scripted standard input and compares its standard output,
standard error and exit status, byte for byte, with the transcript written below.

    e2e.py PROGRAM [--runner 'wine'] [--output-encoding cp1251] [--crlf] [--skip-posix]
           [--program-version 1.0.0] [-k TEXT]

The transcripts are UTF-8 text as a POSIX terminal shows it. For a Windows build, the options
encode them the way a Windows console program writes them: --output-encoding cp1251 expects
Windows-1251 output and also types the input in Windows-1251, --crlf expects every "\\n" as
"\\r\\n", --runner puts a command (such as wine) in front of the program, and --skip-posix leaves
out the cases that only hold for the POSIX console (typed UTF-8 decoding) or need POSIX files
(FIFOs, symbolic links, permissions). --program-version is what --version must name.
"""

import argparse
import dataclasses
import difflib
import os
import pathlib
import re
import shlex
import stat
import subprocess
import sys
import tempfile
import threading
from typing import Callable, Optional, Union

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.dialogue_texts import (ASK_LAWYER, ASK_SUM, BUILT, HEADER, Q_FIRST,  # noqa: E402
                                    Q_LIST, Q_MORE, data_file_refused, looked_in, not_found)
from support.records import DATA_FILE, data_of, record  # noqa: E402

TIMEOUT_SECONDS = 30


# ---------------------------------------------------------------------------------------------
# Data files

TWELVE = [
    ("Иванов Иван Иванович", 150, "01.02.99", "Петров П.П."),
    ("Смирнова Анна Петровна", 65535, "15.03.98", "Сидоров С.С."),
    ("Абрамов Борис", 0, "28.12.97", "Петров П.П."),
    ("Кузнецов Олег", 149, "10.10.00", "Алексеев А.А."),
    ("Борисов Глеб", 151, "02.02.02", "Петров П.П."),
    ("Яковлев Ян", 32768, "05.05.05", "Сидоров С.С."),
    ("Иванов Иван Иванович", 300, "11.11.11", "Петров П.П."),
    ("Волков Виктор", 65535, "07.07.07", "Петров П.П."),
    ("Егоров Егор", 20, "08.08.08", "Алексеев А.А."),
    ("жуков жан", 65534, "09.09.09", "Петров П.П."),
    ("Зайцев Захар", 1000, "10.01.10", "Морозов М.М."),
    ("Smith John", 5, "11.01.11", "Петров П.П."),
]

# Two lawyer fields that agree in their first 21 characters are one lawyer.
LONG_LAWYERS = [
    ("Орлов Олег", 10, "01.01.01", "Римский-Корсаков Н.А.1"),
    ("Белкин Иван", 20, "02.02.02", "Белов Б.Б."),
    ("Алов Ал", 30, "03.03.03", "Римский-Корсаков Н.А.2"),
]

# Bytes a crafted file may hold: control sequences, zero bytes, a date that is no text.
CRAFTED = [
    (b"\x1b[2J\x07" + "Ким".encode("cp866"), 1, b"\x98\x7f01.01", "Ли\0мусор".encode("cp866")),
    ("Пак\0Хлам".encode("cp866"), 2, "02.02.02", "Ли\0другое".encode("cp866")),
]

# Line ends in the fields, which would start lines of the file's own: a forged table row, a
# forged lawyer. Each shows as '?', and the columns stay where they are.
FORGING = [
    (b"Evil\n|Forged row", 10, b"01\n02.03", "Честный А.А."),
    ("Доверчивый Д.Д.", 20, "02.02.02", "Злой\nАдвокат".encode("cp866")),
]

# Ё, ё and № (code page 866's last row) in names and lawyers; two lawyers apart only by ё.
YO = [
    ("Фёдоров Пётр №2", 70, "02.02.02", "Сёмин Ё.Ё."),
    ("Ёлкина Алёна Петровна", 500, "01.01.01", "Сёмин Ё.Ё."),
    ("Абрамова Анна", 300, "03.03.03", "Сёмин Ё.Ё."),
    ("Королев Иван", 10, "04.04.04", "Королев К.К."),
    ("Орлов Олег", 20, "05.05.05", "Королёв К.К."),
]


def data_file(content: bytes, mode: Optional[int] = None) -> Callable[[str], None]:
    def make(directory: str) -> None:
        path = os.path.join(directory, DATA_FILE)
        with open(path, "wb") as file:
            file.write(content)
        if mode is not None:
            os.chmod(path, mode)
    return make


def no_data_file(directory: str) -> None:
    pass


def data_directory(directory: str) -> None:
    os.mkdir(os.path.join(directory, DATA_FILE))


def data_fifo(directory: str) -> None:
    os.mkfifo(os.path.join(directory, DATA_FILE))


def data_symlink(target_content: Optional[bytes]) -> Callable[[str], None]:
    """BASE3.DAT as a symbolic link to another file, or a dangling one for None."""
    def make(directory: str) -> None:
        target = os.path.join(directory, "real.dat")
        if target_content is not None:
            with open(target, "wb") as file:
                file.write(target_content)
        os.symlink("real.dat", os.path.join(directory, DATA_FILE))
    return make


# ---------------------------------------------------------------------------------------------
# What the program shows

# The rows of TWELVE, by position in the file.
R = [
    "|Иванов Иван Иванович            |   150|01.02.99|Петров П.П.           |\n",  # 0
    "|Смирнова Анна Петровна          | 65535|15.03.98|Сидоров С.С.          |\n",  # 1
    "|Абрамов Борис                   |     0|28.12.97|Петров П.П.           |\n",  # 2
    "|Кузнецов Олег                   |   149|10.10.00|Алексеев А.А.         |\n",  # 3
    "|Борисов Глеб                    |   151|02.02.02|Петров П.П.           |\n",  # 4
    "|Яковлев Ян                      | 32768|05.05.05|Сидоров С.С.          |\n",  # 5
    "|Иванов Иван Иванович            |   300|11.11.11|Петров П.П.           |\n",  # 6
    "|Волков Виктор                   | 65535|07.07.07|Петров П.П.           |\n",  # 7
    "|Егоров Егор                     |    20|08.08.08|Алексеев А.А.         |\n",  # 8
    "|жуков жан                       | 65534|09.09.09|Петров П.П.           |\n",  # 9
    "|Зайцев Захар                    |  1000|10.01.10|Морозов М.М.          |\n",  # 10
    "|Smith John                      |     5|11.01.11|Петров П.П.           |\n",  # 11
]

# Петров П.П.'s records ordered by name: Latin before Cyrillic capitals before small letters,
# the two equal names in file order.
PETROV_ALL = [R[11], R[2], R[4], R[7], R[0], R[6], R[9]]
PETROV_FROM_150 = [R[4], R[7], R[0], R[6], R[9]]

LAWYER_LISTING = ("Всего адвокатов 4\nИмя адвоката\n"
                  "Алексеев А.А.\nМорозов М.М.\nПетров П.П.\nСидоров С.С.\n")

LONG_ROWS = [
    "|Орлов Олег                      |    10|01.01.01|Римский-Корсаков Н.А.1|\n",
    "|Белкин Иван                     |    20|02.02.02|Белов Б.Б.            |\n",
    "|Алов Ал                         |    30|03.03.03|Римский-Корсаков Н.А.2|\n",
]

CRAFTED_ROWS = [
    "|?[2J?Ким                        |     1|??01.01 |                    Ли|\n",
    "|                             Пак|     2|02.02.02|                    Ли|\n",
]

FORGING_ROWS = [
    "|Evil?|Forged row                |    10|01?02.03|Честный А.А.          |\n",
    "|Доверчивый Д.Д.                 |    20|02.02.02|Злой?Адвокат          |\n",
]

YO_ROWS = [
    "|Фёдоров Пётр №2                 |    70|02.02.02|Сёмин Ё.Ё.            |\n",
    "|Ёлкина Алёна Петровна           |   500|01.01.01|Сёмин Ё.Ё.            |\n",
    "|Абрамова Анна                   |   300|03.03.03|Сёмин Ё.Ё.            |\n",
    "|Королев Иван                    |    10|04.04.04|Королев К.К.          |\n",
    "|Орлов Олег                      |    20|05.05.05|Королёв К.К.          |\n",
]


def table(rows) -> str:
    return HEADER + "".join(rows) if rows else ""


def start(first_answer: str = "n", listing: str = "") -> str:
    """The output up to the first lawyer prompt, answering n to the lawyer listing."""
    return Q_FIRST + first_answer + "\n" + listing + BUILT + Q_LIST + "n\n" + ASK_LAWYER


# ---------------------------------------------------------------------------------------------
# The cases

# A data-file error: one line on standard error that names the file and a cause; for a missing
# file, a second line names the folder and the sample tool (the folder is checked in
# tests/faults/data_file_faults.py).
DATA_FILE_ERROR = re.compile(r"depositors: BASE3\.DAT: [^\r\n]*\S[^\r\n]*\r?\n")
_BEFORE_FOLDER, _AFTER_FOLDER = looked_in("\0").rstrip("\n").split("\0")
MISSING_LINES = (re.escape(data_file_refused("No such file or directory").rstrip("\n")) + r"\r?\n"
                 + re.escape(_BEFORE_FOLDER) + r"[^\r\n]+" + re.escape(_AFTER_FOLDER) + r"\r?\n")
DATA_FILE_MISSING = re.compile(MISSING_LINES)


# The usage of --help: a synopsis, then at least a line on the data file and on each option.
USAGE = re.compile(r"Usage: depositors \[--help \| --version\]\r?\n(?:.*\r?\n)*", re.S)
USAGE_TELLS = ["BASE3.DAT", "--help", "--version"]
VERSION = "depositors {version}\n"  # {version} is the --program-version given
IGNORED = ("depositors: command-line arguments are ignored; the data file is always BASE3.DAT "
           "in the current directory\n")


@dataclasses.dataclass
class Case:
    name: str
    make_data: Callable[[str], None]
    typed: Union[str, bytes]  # bytes are given to the program as they are
    stdout: Union[str, re.Pattern]
    stderr: Union[str, re.Pattern] = ""
    status: int = 0
    posix_only: bool = False
    needs_non_root: bool = False
    arguments: tuple = ()


def minimum_sum_case(name: str, sum_lines: str, rows, posix_only: bool = False) -> Case:
    """Петров П.П. with the minimum-sum input `sum_lines`; rows are the table expected."""
    prompts = ASK_SUM * max(1, sum_lines.count("\n"))
    return Case("minimum sum: " + name, data_file(data_of(TWELVE)),
                "nnПетров П.П.\n" + sum_lines + "n",
                start() + prompts + table(rows) + Q_MORE + "n\n", posix_only=posix_only)


CASES = [
    # The first listing.
    Case("first listing: yes, more than ten records gives the first ten",
         data_file(data_of(TWELVE)), "ynМорозов М.М.\n0\nn",
         Q_FIRST + "y\n" + table(R[:10]) + BUILT + Q_LIST + "n\n" + ASK_LAWYER + ASK_SUM
         + table([R[10]]) + Q_MORE + "n\n"),
    Case("first listing: no prints nothing", data_file(data_of(TWELVE)), "nnПетров\nn",
         start() + not_found("Петров") + Q_MORE + "n\n"),
    Case("first listing: fewer than ten records, a partial record after them ignored",
         data_file(data_of(TWELVE[:3], tail=b"\x80" * 63)), "ynx\nn",
         Q_FIRST + "y\n" + table(R[:3]) + BUILT + Q_LIST + "n\n" + ASK_LAWYER + not_found("x")
         + Q_MORE + "n\n",
         "depositors: BASE3.DAT: the 63 bytes after its last whole record are ignored\n"),
    Case("no records: no table, no lawyers, every search fails",
         data_file(b""), "yy\nyyПетров П.П.\nn",
         Q_FIRST + "y\n" + BUILT
         + Q_LIST + "y\nВсего адвокатов 0\n" + ASK_LAWYER + not_found("") + Q_MORE + "y\n"
         + Q_LIST + "y\nВсего адвокатов 0\n" + ASK_LAWYER + not_found("Петров П.П.") + Q_MORE
         + "n\n", "depositors: BASE3.DAT holds no record\n"),
    Case("no records: a file shorter than one record", data_file(record(*TWELVE[0])[:63]),
         "yn\nn", Q_FIRST + "y\n" + BUILT + Q_LIST + "n\n" + ASK_LAWYER + not_found("") + Q_MORE
         + "n\n", "depositors: BASE3.DAT holds no whole record: its 63 bytes are ignored\n"),

    # Listing and searching lawyers.
    Case("lawyer listing, then a found lawyer", data_file(data_of(TWELVE)),
         "nyПетров П.П.\n65535\nn",
         Q_FIRST + "n\n" + BUILT + Q_LIST + "y\n" + LAWYER_LISTING + ASK_LAWYER + ASK_SUM
         + table([R[7]]) + Q_MORE + "n\n"),
    Case("found lawyer: table sorted by name, equal names in file order",
         data_file(data_of(TWELVE)), "nnПетров П.П.\n0\nn",
         start() + ASK_SUM + table(PETROV_ALL) + Q_MORE + "n\n"),
    Case("two queries: the tree is announced once, the listing offered each time",
         data_file(data_of(TWELVE)), "nnСидоров С.С.\n32769\nyyАлексеев А.А.\n20\nn",
         start() + ASK_SUM + table([R[1]]) + Q_MORE + "y\n"
         + Q_LIST + "y\n" + LAWYER_LISTING + ASK_LAWYER + ASK_SUM + table([R[8], R[3]]) + Q_MORE
         + "n\n"),
    Case("not found: the message and the question share a line",
         data_file(data_of(TWELVE)),
         "nnПетров П.П. \nynпетров п.п.\nynПетров\nyn\nyn Петров П.П.\nn",
         start() + not_found("Петров П.П. ") + Q_MORE + "y\n"
         + Q_LIST + "n\n" + ASK_LAWYER + not_found("петров п.п.") + Q_MORE + "y\n"
         + Q_LIST + "n\n" + ASK_LAWYER + not_found("Петров") + Q_MORE + "y\n"
         + Q_LIST + "n\n" + ASK_LAWYER + not_found("") + Q_MORE + "y\n"
         + Q_LIST + "n\n" + ASK_LAWYER + not_found(" Петров П.П.") + Q_MORE + "n\n"),
    Case("two lawyer fields equal in 21 characters are one lawyer, found by those 21",
         data_file(data_of(LONG_LAWYERS)),
         "yyРимский-Корсаков Н.А.1\nynРимский-Корсаков Н.А.\n0\nn",
         Q_FIRST + "y\n" + table(LONG_ROWS) + BUILT
         + Q_LIST + "y\nВсего адвокатов 2\nИмя адвоката\nБелов Б.Б.\nРимский-Корсаков Н.А.1\n"
         + ASK_LAWYER + not_found("Римский-Корсаков Н.А.1") + Q_MORE + "y\n"
         + Q_LIST + "n\n" + ASK_LAWYER + ASK_SUM + table([LONG_ROWS[2], LONG_ROWS[0]]) + Q_MORE
         + "n\n"),

    Case("Ё, ё and № show as themselves, and the lawyer is found as spelled; Ё orders before А",
         data_file(data_of(YO)), "yyСёмин Ё.Ё.\n0\nynСсмин р.р.\nn",
         Q_FIRST + "y\n" + table(YO_ROWS) + BUILT
         + Q_LIST + "y\nВсего адвокатов 3\nИмя адвоката\nКоролёв К.К.\nКоролев К.К.\nСёмин Ё.Ё.\n"
         + ASK_LAWYER + ASK_SUM + table([YO_ROWS[1], YO_ROWS[2], YO_ROWS[0]]) + Q_MORE + "y\n"
         + Q_LIST + "n\n" + ASK_LAWYER + not_found("Ссмин р.р.") + Q_MORE + "n\n"),

    # The minimum sum.
    minimum_sum_case("letters give 0", "abc\n", PETROV_ALL),
    minimum_sum_case("blanks alone are no empty line and give 0", "   \n", PETROV_ALL),
    minimum_sum_case("blanks before a number", "  150\n", PETROV_FROM_150),
    minimum_sum_case("a number followed by text", "150 рублей\n", PETROV_FROM_150),
    minimum_sum_case("-1 selects everything", "-1\n", PETROV_ALL),
    minimum_sum_case("0 selects everything", "0\n", PETROV_ALL),
    minimum_sum_case("65535 selects that sum only", "65535\n", [R[7]]),
    minimum_sum_case("65536 selects nothing", "65536\n", []),
    minimum_sum_case("beyond 32 bits is the largest value", "99999999999\n", []),
    minimum_sum_case("empty lines are asked again", "\n\n150\n", PETROV_FROM_150),
    minimum_sum_case("CR LF and a line starting with a zero byte are empty",
                     "\r\n\0 1\n65534\n", [R[7], R[9]]),

    # Keys.
    Case("invalid keys ask again: Enter, a digit, Cyrillic letters, a blank, a bracket",
         data_file(data_of(TWELVE)), "\n1Н nТ[NПетров\n\rY\tnx\nN",
         Q_FIRST + "\n" + Q_FIRST + "1\n" + Q_FIRST + "Н\n" + Q_FIRST + " \n" + Q_FIRST + "n\n"
         + BUILT + Q_LIST + "Т\n" + Q_LIST + "[\n" + Q_LIST + "N\n" + ASK_LAWYER
         + not_found("Петров") + Q_MORE + "\n" + Q_MORE + "Y\n"
         + Q_LIST + "\n" + Q_LIST + "n\n" + ASK_LAWYER + not_found("x") + Q_MORE + "N\n"),
    Case("Ctrl-D through a pipe is a wrong key at every question", data_file(data_of(TWELVE[:1])),
         "\x04y\x04nx\n\x04n",
         Q_FIRST + "\n" + Q_FIRST + "y\n" + table(R[:1]) + BUILT + Q_LIST + "\n" + Q_LIST + "n\n"
         + ASK_LAWYER + not_found("x") + Q_MORE + "\n" + Q_MORE + "n\n"),
    # 0x98 is a byte of Windows-1251 without a character, and in UTF-8 a byte that starts none.
    Case("a key byte that shows no character is a wrong key echoed as '?'",
         data_file(data_of(TWELVE[:1])), b"\x98nnx\nn",
         Q_FIRST + "?\n" + start() + not_found("x") + Q_MORE + "n\n"),
    Case("capital Y and N answer too", data_file(data_of(TWELVE[:1])), "YNx\nN",
         Q_FIRST + "Y\n" + table(R[:1]) + BUILT + Q_LIST + "N\n" + ASK_LAWYER + not_found("x")
         + Q_MORE + "N\n"),

    # Typed lines.
    Case("a long lawyer line keeps 99 characters", data_file(data_of(TWELVE)),
         "nn" + "Ж" * 120 + "\nn", start() + not_found("Ж" * 99) + Q_MORE + "n\n"),
    Case("typed characters without a Windows-1251 byte show as '?'", data_file(data_of(TWELVE)),
         "nnПётр 😀".encode() + b"\xd0\nn", start() + not_found("Пётр ??") + Q_MORE + "n\n",
         posix_only=True),

    # End of input: one line end, status 0, nothing asked again.
    Case("end of input at the first question", data_file(data_of(TWELVE)), "", Q_FIRST + "\n"),
    Case("end of input after a wrong key", data_file(data_of(TWELVE)), "x",
         Q_FIRST + "x\n" + Q_FIRST + "\n"),
    Case("end of input at the listing question after the first listing",
         data_file(data_of(TWELVE[:3])), "y",
         Q_FIRST + "y\n" + table(R[:3]) + BUILT + Q_LIST + "\n"),
    Case("end of input at the lawyer line", data_file(data_of(TWELVE)), "nn", start() + "\n"),
    Case("end of input at the minimum-sum line", data_file(data_of(TWELVE)), "nnПетров П.П.\n",
         start() + ASK_SUM + "\n"),
    Case("end of input at the minimum-sum line after empty lines", data_file(data_of(TWELVE)),
         "nnПетров П.П.\n\n\n", start() + ASK_SUM * 3 + "\n"),
    Case("end of input at the continue question", data_file(data_of(TWELVE)), "nnx\n",
         start() + not_found("x") + Q_MORE + "\n"),
    Case("a last line without a line end still counts", data_file(data_of(TWELVE)),
         "nnПетров П.П.\n65535", start() + ASK_SUM + table([R[7]]) + Q_MORE + "\n"),
    Case("a lawyer line without a line end still counts", data_file(data_of(TWELVE)),
         "nnПетров П.П.", start() + ASK_SUM + "\n"),

    # What a data file may hold.
    Case("control bytes and zero bytes in the data are shown safely", data_file(data_of(CRAFTED)),
         "yyЛи\n0\nn",
         Q_FIRST + "y\n" + table(CRAFTED_ROWS) + BUILT
         + Q_LIST + "y\nВсего адвокатов 1\nИмя адвоката\nЛи\n" + ASK_LAWYER + ASK_SUM
         + table(CRAFTED_ROWS) + Q_MORE + "n\n"),
    Case("a line end in the data is shown as '?' and starts no line",
         data_file(data_of(FORGING)), "yyЧестный А.А.\n0\nn",
         Q_FIRST + "y\n" + table(FORGING_ROWS) + BUILT
         + Q_LIST + "y\nВсего адвокатов 2\nИмя адвоката\nЗлой?Адвокат\nЧестный А.А.\n"
         + ASK_LAWYER + ASK_SUM + table(FORGING_ROWS[:1]) + Q_MORE + "n\n"),
    Case("a data file without write permission is read", data_file(data_of(TWELVE[:1]), 0o444),
         "yn\nn", Q_FIRST + "y\n" + table(R[:1]) + BUILT + Q_LIST + "n\n" + ASK_LAWYER
         + not_found("") + Q_MORE + "n\n"),
    Case("a symbolic link to a data file is followed", data_symlink(data_of(TWELVE[:1])),
         "yn\nn", Q_FIRST + "y\n" + table(R[:1]) + BUILT + Q_LIST + "n\n" + ASK_LAWYER
         + not_found("") + Q_MORE + "n\n", posix_only=True),

    # Data files that cannot be used: one line on standard error, two for a missing one, nothing
    # on standard output.
    Case("data file missing", no_data_file, "yn\nn", "", DATA_FILE_MISSING, 1),
    Case("data file is a directory", data_directory, "yn\nn", "", DATA_FILE_ERROR, 1),
    Case("data file is a FIFO: refused without blocking", data_fifo, "yn\nn", "",
         DATA_FILE_ERROR, 1, posix_only=True),
    Case("data file is a dangling symbolic link", data_symlink(None), "yn\nn", "",
         DATA_FILE_MISSING, 1, posix_only=True),
    Case("data file cannot be read", data_file(data_of(TWELVE), 0o000), "yn\nn", "",
         DATA_FILE_ERROR, 1, posix_only=True, needs_non_root=True),

    # The command line: --help and --version answer without a dialogue, whatever else is
    # given or typed, and need no data file; any other argument is ignored, with one line.
    Case("--help prints the usage and ends", no_data_file, "yn\nn", USAGE,
         arguments=("--help",)),
    Case("--help wins over --version and other arguments", data_file(data_of(TWELVE)), "yn\nn",
         USAGE, arguments=("x", "--version", "--help")),
    Case("--help wins over a --version after it", no_data_file, "yn\nn", USAGE,
         arguments=("--help", "--version")),
    # Only the exact words are options: what merely begins like one is another argument.
    *[Case(f"{argument} is no option: ignored, with one line", data_file(data_of(TWELVE)),
           "nnПетров\nn", start() + not_found("Петров") + Q_MORE + "n\n", IGNORED,
           arguments=(argument,))
      for argument in ("--helpx", "--help=all", "--versions", "--hel", "-help")],
    Case("--version prints the name and version and ends", no_data_file, "yn\nn", VERSION,
         arguments=("--version",)),
    Case("an argument is ignored, with one line that names the data file read",
         data_file(data_of(TWELVE)), "nnПетров\nn", start() + not_found("Петров") + Q_MORE + "n\n",
         IGNORED, arguments=("other/BASE3.DAT",)),
    Case("several arguments, one line", data_file(data_of(TWELVE)), "nnПетров\nn",
         start() + not_found("Петров") + Q_MORE + "n\n", IGNORED,
         arguments=("-h", "--verbose", "")),
    Case("an ignored argument and a missing data file: both lines, status 1", no_data_file, "",
         "", re.compile(re.escape(IGNORED.rstrip("\n")) + r"\r?\n" + MISSING_LINES), 1,
         arguments=("--",)),
]


# ---------------------------------------------------------------------------------------------
# Running

@dataclasses.dataclass
class Options:
    program: str
    runner: list
    output_encoding: str
    crlf: bool
    skip_posix: bool
    program_version: str


def snapshot(directory: str) -> dict:
    """Every entry of the directory with its type and content, to see that nothing changed."""
    entries = {}
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        info = os.lstat(path)
        content = None
        if stat.S_ISREG(info.st_mode) and os.access(path, os.R_OK):
            with open(path, "rb") as file:
                content = file.read()
        entries[name] = (stat.S_IFMT(info.st_mode), info.st_mode & 0o777, info.st_mtime_ns,
                         content)
    return entries


def expected_bytes(text: str, options: Options) -> bytes:
    if options.crlf:
        text = text.replace("\n", "\r\n")
    return text.encode(options.output_encoding)


def typed_bytes(typed: Union[str, bytes], options: Options) -> bytes:
    if isinstance(typed, bytes):
        return typed
    return typed.encode("utf-8" if options.output_encoding == "utf-8" else
                        options.output_encoding)


def visible(line: str) -> str:
    """A line with its control characters spelled out, for a diff."""
    return "".join(c if c.isprintable() or c == "\n" else repr(c)[1:-1] for c in line)


def diff(what: str, expected: str, actual: str) -> str:
    lines = difflib.unified_diff(
        [visible(line) + ("" if line.endswith("\n") else "\n") for line in
         expected.splitlines(keepends=True)],
        [visible(line) + ("" if line.endswith("\n") else "\n") for line in
         actual.splitlines(keepends=True)],
        fromfile="expected " + what, tofile="actual " + what, lineterm="\n")
    return "".join(lines)


def run_case(case: Case, options: Options) -> list:
    """The problems found in one case; empty when it passed."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="depositors-e2e-") as directory:
        case.make_data(directory)
        before = snapshot(directory)
        try:
            result = subprocess.run(options.runner + [options.program, *case.arguments],
                                    cwd=directory,
                                    input=typed_bytes(case.typed, options), capture_output=True,
                                    timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return [f"no end within {TIMEOUT_SECONDS} seconds"]
        after = snapshot(directory)
        # Let the temporary directory be removed whatever the case did to the permissions.
        for name in os.listdir(directory):
            path = os.path.join(directory, name)
            if not os.path.islink(path):
                os.chmod(path, 0o700)

    decode = lambda raw: raw.decode(options.output_encoding, errors="backslashreplace")
    if result.returncode != case.status:
        problems.append(f"exit status {result.returncode}, expected {case.status}")
    if isinstance(case.stdout, re.Pattern):
        shown = decode(result.stdout)
        if not case.stdout.fullmatch(shown) or not all(tell in shown for tell in USAGE_TELLS):
            problems.append("stdout does not match " + case.stdout.pattern + ":\n"
                            + visible(shown))
    else:
        expected_stdout = expected_bytes(case.stdout.format(version=options.program_version)
                                         if case.stdout == VERSION else case.stdout, options)
        if result.stdout != expected_stdout:
            problems.append(diff("stdout", decode(expected_stdout), decode(result.stdout)))
    if isinstance(case.stderr, re.Pattern):
        if not case.stderr.fullmatch(decode(result.stderr)):
            problems.append("stderr does not match " + case.stderr.pattern + ":\n"
                            + visible(decode(result.stderr)))
    else:
        expected_stderr = expected_bytes(case.stderr, options)
        if result.stderr != expected_stderr:
            problems.append(diff("stderr", decode(expected_stderr), decode(result.stderr)))
    if after != before:
        problems.append("the directory changed: " + repr(sorted(set(after) ^ set(before))
                                                          or "a file's content or mode"))
    return problems


# Through pipes that stay open, each prompt must arrive before the program waits for its answer:
# the answer is written only once the prompt has been read.
CONVERSATION = [
    (Q_FIRST, "n"),
    ("n\n" + BUILT + Q_LIST, "n"),
    ("n\n" + ASK_LAWYER, "Петров П.П.\n"),
    (ASK_SUM, "65535\n"),
    (table([R[7]]) + Q_MORE, "n"),
    ("n\n", None),
]
CONVERSATION_NAME = "through open pipes every prompt arrives before its answer is awaited"


def run_conversation(options: Options) -> list:
    with tempfile.TemporaryDirectory(prefix="depositors-e2e-") as directory:
        data_file(data_of(TWELVE))(directory)
        process = subprocess.Popen(options.runner + [options.program], cwd=directory,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        received = bytearray()
        arrived = threading.Condition()

        def read_output() -> None:
            while chunk := process.stdout.read1(4096):
                with arrived:
                    received.extend(chunk)
                    arrived.notify()

        reader = threading.Thread(target=read_output, daemon=True)
        reader.start()
        problems = []
        shown = 0
        for prompt, answer in CONVERSATION:
            wanted = expected_bytes(prompt, options)
            with arrived:
                arrived.wait_for(lambda: len(received) >= shown + len(wanted), TIMEOUT_SECONDS)
                got = bytes(received[shown:shown + len(wanted)])
            if got != wanted:
                problems.append(f"waited for {prompt!r}, got {got!r}")
                break
            shown += len(wanted)
            if answer is not None:
                process.stdin.write(typed_bytes(answer, options))
                process.stdin.flush()
        process.stdin.close()
        try:
            status = process.wait(TIMEOUT_SECONDS)
            if status != 0:
                problems.append(f"exit status {status}, expected 0")
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            problems.append(f"no end within {TIMEOUT_SECONDS} seconds")
        reader.join(TIMEOUT_SECONDS)
        process.stdout.close()
        process.stderr.close()
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the built depositors program")
    parser.add_argument("--runner", default="", help="a command put in front of the program")
    parser.add_argument("--output-encoding", default="utf-8",
                        help="how the program's output is encoded (utf-8 or cp1251)")
    parser.add_argument("--crlf", action="store_true", help="expect line ends as CR LF")
    parser.add_argument("--skip-posix", action="store_true",
                        help="leave out the cases that hold only for the POSIX console")
    parser.add_argument("--program-version", default="1.0.0",
                        help="the version that --version must print")
    parser.add_argument("-k", dest="selection", default="",
                        help="run only the cases whose name contains this text")
    arguments = parser.parse_args()
    options = Options(os.path.abspath(arguments.program), shlex.split(arguments.runner),
                      arguments.output_encoding, arguments.crlf, arguments.skip_posix,
                      arguments.program_version)

    is_root = hasattr(os, "geteuid") and os.geteuid() == 0
    passed = failed = skipped = 0
    for case in CASES:
        if arguments.selection not in case.name:
            continue
        if (case.posix_only and (options.skip_posix or os.name != "posix")) or \
                (case.needs_non_root and is_root):
            skipped += 1
            print(f"skip  {case.name}")
            continue
        problems = run_case(case, options)
        if problems:
            failed += 1
            print(f"FAIL  {case.name}")
            for problem in problems:
                print("      " + problem.replace("\n", "\n      ").rstrip())
        else:
            passed += 1
            print(f"ok    {case.name}")
    if arguments.selection in CONVERSATION_NAME:
        problems = run_conversation(options)
        if problems:
            failed += 1
            print(f"FAIL  {CONVERSATION_NAME}")
            for problem in problems:
                print("      " + problem)
        else:
            passed += 1
            print(f"ok    {CONVERSATION_NAME}")
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
