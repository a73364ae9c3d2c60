"""Shared pieces of the fault tests: a small data file, a scratch folder, file fingerprints,
and the scripts' command line and report."""
import hashlib
import os
import pathlib
import shlex
import stat
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.records import DATA_FILE, record  # noqa: E402,F401  (the scripts use both)

SMALL_FILE = b"".join([
    record("Иванов Иван", 1500, "01.02.03", "Петров П.П."),
    record("Абрамова Анна", 700, "12.12.99", "Сидоров С.С."),
    record("Яковлев Яков", 65535, "31.12.00", "Петров П.П."),
])


def scratch_folder():
    return tempfile.TemporaryDirectory(prefix="depositors-faults-")


def fingerprint(path):
    """What must not change: the entry itself (type, mode, size, times, link target) and, for
    a regular file that is small enough to read, its content. Sparse giants are compared by
    their allocated blocks instead, which any write would grow."""
    path = pathlib.Path(path)
    try:
        entry = os.lstat(path)
    except FileNotFoundError:
        return ("missing",)
    facts = [stat.S_IFMT(entry.st_mode), stat.S_IMODE(entry.st_mode), entry.st_mtime_ns]
    if stat.S_ISLNK(entry.st_mode):
        facts.append(os.readlink(path))
    elif stat.S_ISREG(entry.st_mode):
        facts += [entry.st_size, entry.st_blocks]
        if entry.st_size <= 64 << 20:
            facts.append(hashlib.sha256(path.read_bytes()).hexdigest())
    elif stat.S_ISDIR(entry.st_mode):
        facts.append(sorted(os.listdir(path)))
    return tuple(facts)


def folder_fingerprint(folder):
    """The fingerprint of every entry of the folder: the program creates, changes and removes
    no file."""
    return {name: fingerprint(pathlib.Path(folder) / name) for name in sorted(os.listdir(folder))}


def program_arguments():
    """The program to test, and an optional prefix such as valgrind (--runner "...")."""
    arguments = sys.argv[1:]
    runner = []
    if "--runner" in arguments:
        at = arguments.index("--runner")
        runner = shlex.split(arguments[at + 1])
        del arguments[at:at + 2]
    flags = {argument for argument in arguments if argument.startswith("--")}
    positional = [argument for argument in arguments if not argument.startswith("--")]
    if len(positional) != 1:
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-depositors [--runner PREFIX] [--sanitized]")
    return runner + [os.path.abspath(positional[0])], flags


def check(name, faults, failures):
    """Files one case's faults under its name, or prints it as passed; 1 when it passed."""
    if faults:
        failures += [f"{name}: {fault}" for fault in faults]
        return 0
    print(f"ok    {name}")
    return 1


def report(failures, passed, skipped=0):
    """Prints the closing line and exits: 0 when nothing failed."""
    for failure in failures:
        print("FAIL:", failure)
    line = f"{passed} passed, {len(failures)} failed"
    if skipped:
        line += f", {skipped} skipped"
    print(line)
    sys.exit(1 if failures else 0)
