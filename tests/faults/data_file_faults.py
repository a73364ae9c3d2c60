#!/usr/bin/env python3
"""Data files the program must refuse: each case of the table sets up BASE3.DAT in a fresh
folder and runs the program there. A refusal is exactly one line on standard error, naming the
cause (two for a missing file: the second names the folder), nothing on standard output,
status 1, within seconds (nothing blocks), and every entry of the folder, the data file first,
as it was.

usage: data_file_faults.py PATH-TO-depositors [--sanitized]
With --sanitized (an AddressSanitizer build, which needs terabytes of address space) the cases
that lower the address-space limit are skipped.
"""
import os
import pathlib
import resource
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_support  # noqa: E402
from support.dialogue_texts import (BUILT, HEADER, Q_FIRST, data_file_missing,  # noqa: E402
                                    data_file_refused)

MAX_RECORDS = 2**31 - 1
MIB = 1 << 20
QUESTION = Q_FIRST.encode()

# A sysfs attribute is a regular file that claims 4096 bytes and delivers a few: to the loader
# it is a file that became shorter between measuring and reading.
SHORT_READ_CANDIDATES = ["/sys/devices/system/cpu/online", "/sys/kernel/uevent_seqnum"]


def short_read_source():
    for candidate in SHORT_READ_CANDIDATES:
        try:
            with open(candidate, "rb") as attribute:
                delivered = len(attribute.read())
            if os.stat(candidate).st_size >= 128 and delivered < 64:
                return candidate
        except OSError:
            pass
    return None


def unreadable_source(folder):
    """A file the program cannot open for reading: mode 000, or, for root, who reads anything,
    a write-only sysfs attribute, which refuses even root."""
    if os.geteuid() != 0:
        path = folder / "unreadable"
        path.write_bytes(fault_support.SMALL_FILE)
        path.chmod(0)
        return path
    for bus in sorted(pathlib.Path("/sys/bus").glob("*/uevent")):
        try:
            open(bus, "rb").close()
        except PermissionError:
            return bus
        except OSError:
            pass
    return None


def make_sparse(size):
    def make(folder):
        with open(folder / fault_support.DATA_FILE, "wb") as file:
            file.truncate(size)
    return make


def make_link(target):
    def make(folder):
        resolved = target(folder) if callable(target) else target
        if resolved is None:
            return "no such file on this machine"
        os.symlink(resolved, folder / fault_support.DATA_FILE)
    return make


def limit_address_space(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


# name, setup (returns a reason to skip, or None), what standard error must hold ({folder} is
# the folder's full name), and the address-space limit to run under (None: the machine's).
MISSING = data_file_missing("{folder}")
CASES = [
    ("missing", lambda folder: None, MISSING, None),
    ("directory", lambda folder: (folder / fault_support.DATA_FILE).mkdir(),
     data_file_refused("is a directory"), None),
    ("fifo, refused without blocking", lambda folder: os.mkfifo(folder / fault_support.DATA_FILE),
     data_file_refused("not a regular file"), None),
    ("dangling symlink", make_link("no-such-target"), MISSING, None),
    ("symlink to /dev/zero", make_link("/dev/zero"), data_file_refused("not a regular file"), None),
    ("unreadable", make_link(unreadable_source), data_file_refused("Permission denied"), None),
    ("2147483648 records (sparse), refused by size",
     make_sparse((MAX_RECORDS + 1) * 64),
     data_file_refused("too large: more than 2147483647 records"), None),
    ("2147483648 records and 63 bytes, refused by size",
     make_sparse((MAX_RECORDS + 1) * 64 + 63),
     data_file_refused("too large: more than 2147483647 records"), None),
    ("2147483647 records (sparse), block not to be had",
     make_sparse(MAX_RECORDS * 64 + 63),
     data_file_refused("not enough memory for 2147483647 records"), 64 * MIB),
    ("1 GiB (sparse) under a 64 MiB address space",
     make_sparse(1 << 30), data_file_refused("not enough memory for 16777216 records"), 64 * MIB),
    ("shorter than measured (a sysfs attribute)", make_link(lambda folder: short_read_source()),
     data_file_refused("the file became shorter while it was read"), None),
]


def run_case(program, setup, expected_error, limit):
    """Returns a list of faults, or a reason to skip as a str."""
    with fault_support.scratch_folder() as name:
        folder = pathlib.Path(name)
        skip = setup(folder)
        if skip:
            return skip
        before = fault_support.folder_fingerprint(folder)
        try:
            result = subprocess.run(
                program, cwd=folder, input=b"yy", capture_output=True, timeout=20,
                preexec_fn=limit_address_space(limit) if limit else None)
        except subprocess.TimeoutExpired:
            return ["did not end within 20 s (blocked?)"]
        faults = []
        if result.returncode != 1:
            faults.append(f"status {result.returncode}, not 1")
        if result.stdout:
            faults.append(f"standard output not empty: {result.stdout[:80]!r}")
        error = result.stderr.decode("utf-8", "replace")
        expected_error = expected_error.format(folder=os.path.realpath(folder))
        if error != expected_error:
            faults.append(f"standard error {error!r}, not {expected_error!r}")
        if fault_support.folder_fingerprint(folder) != before:
            faults.append("the folder or the data file changed")
        return faults


def read_until(stream, wanted, seconds):
    """Reads from a pipe until `wanted` has been seen; returns everything read."""
    seen = b""
    deadline = time.monotonic() + seconds
    while wanted not in seen:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
    return seen


def tree_out_of_memory(program):
    """The block is had, then the address space is held to what the process has: building
    the tree of 200000 lawyers must end the program with its out-of-memory line and status 1,
    after the first question and before the tree is announced. The first listing, asked for
    and printed but not yet written when memory runs out, comes out first: standard output and
    standard error share one pipe here, so the order shows."""
    faults = []
    with fault_support.scratch_folder() as name:
        folder = pathlib.Path(name)
        records = (fault_support.record("Вкладчик", n % 65536, "01.01.01", f"L{n:07}")
                   for n in range(200_000))
        (folder / fault_support.DATA_FILE).write_bytes(b"".join(records))
        before = fault_support.folder_fingerprint(folder)
        process = subprocess.Popen(program, cwd=folder, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        shown = read_until(process.stdout, QUESTION, 20)
        if QUESTION in shown:
            with open(f"/proc/{process.pid}/status") as status:
                size_kib = next(int(line.split()[1]) for line in status
                                if line.startswith("VmSize:"))
            limit = size_kib * 1024 + 4 * MIB
            resource.prlimit(process.pid, resource.RLIMIT_AS, (limit, limit))
        else:
            faults.append(f"the first question did not come: {shown!r}")
        try:
            rest, _ = process.communicate(b"y", timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return faults + ["did not end within 60 s"]
        shown += rest
        if process.returncode != 1:
            faults.append(f"status {process.returncode}, not 1")
        listing = HEADER + "".join(f"|{'Вкладчик':<32}|{n:>6}|01.01.01|{f'L{n:07}':<22}|\n"
                                   for n in range(10))
        expected = (Q_FIRST + "y\n" + listing).encode() + b"depositors: out of memory\n"
        if shown != expected:
            faults.append(f"the output ends {shown[-160:]!r}, not {expected[-160:]!r}")
        if BUILT.rstrip("\n").encode() in shown:
            faults.append("the tree was announced")
        if fault_support.folder_fingerprint(folder) != before:
            faults.append("the folder or the data file changed")
    return faults


def main():
    program, flags = fault_support.program_arguments()
    sanitized = "--sanitized" in flags
    failures, passed, skipped = [], 0, 0
    for name, setup, expected_error, limit in CASES:
        if limit and sanitized:
            print(f"skip  {name}: the sanitizers need the address space")
            skipped += 1
            continue
        outcome = run_case(program, setup, expected_error, limit)
        if isinstance(outcome, str):
            print(f"skip  {name}: {outcome}")
            skipped += 1
        else:
            passed += fault_support.check(name, outcome, failures)
    if sanitized:
        print("skip  out of memory while building the tree: the sanitizers need the address space")
        skipped += 1
    else:
        passed += fault_support.check("out of memory while building the tree",
                                tree_out_of_memory(program), failures)
    fault_support.report(failures, passed, skipped)


if __name__ == "__main__":
    main()
