#!/usr/bin/env python3
"""Standard output that cannot be written. A full disk (/dev/full) or a closed descriptor
stops the program at its first flush, before it waits for any key, with one line on standard
error and status 1. A pipe whose reader has gone ends it quietly: it dies of SIGPIPE as cat
does, or, when whoever started it ignores SIGPIPE, exits with status 1; no message either way.
Standard input stays open and empty in every case, so a program that ran on blind and waited
for a key would hang; the data file stays as it was.

usage: output_faults.py PATH-TO-depositors
"""
import os
import pathlib
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_support  # noqa: E402
from support.dialogue_texts import Q_FIRST, data_file_missing  # noqa: E402

QUESTION = Q_FIRST.encode()
NO_SPACE = b"depositors: cannot write to standard output: No space left on device\n"
BAD_DESCRIPTOR = b"depositors: cannot write to standard output: Bad file descriptor\n"


def full_disk(start):
    with open("/dev/full", "wb") as full:
        return start(stdout=full)


def closed_descriptor(start):
    # The child's standard output is closed: the first write fails with EBADF.
    return start(stdout=subprocess.DEVNULL, close_stdout=True)


def reader_gone_before_start(ignore_sigpipe):
    def run(start):
        reading, writing = os.pipe()
        os.close(reading)
        try:
            return start(stdout=writing, ignore_sigpipe=ignore_sigpipe)
        finally:
            os.close(writing)
    return run


def reader_gone_mid_dialogue(start):
    """The reader takes the first question and goes; the next key makes the program print
    the first listing into a pipe without a reader."""
    reading, writing = os.pipe()

    def after_start(process):
        seen = b""
        deadline = time.monotonic() + 10
        while QUESTION not in seen and time.monotonic() < deadline:
            if select.select([reading], [], [], 1)[0]:
                chunk = os.read(reading, 4096)
                if not chunk:
                    break
                seen += chunk
        os.close(reading)
        process.stdin.write(b"y")
        process.stdin.flush()
        return seen == QUESTION

    try:
        return start(stdout=writing, after_start=after_start)
    finally:
        os.close(writing)


# name, how standard output is arranged, the data file, the expected ending (status, or the
# negated signal number) and standard error.
CASES = [
    ("> /dev/full", full_disk, fault_support.SMALL_FILE, 1, NO_SPACE),
    ("> /dev/full with an empty data file", full_disk, b"", 1,
     b"depositors: BASE3.DAT holds no record\n" + NO_SPACE),
    ("> /dev/full, the data file refused", full_disk, None, 1,
     data_file_missing("{folder}").encode()),
    ("standard output closed", closed_descriptor, fault_support.SMALL_FILE, 1, BAD_DESCRIPTOR),
    ("pipe without a reader", reader_gone_before_start(False), fault_support.SMALL_FILE,
     -signal.SIGPIPE, b""),
    ("pipe without a reader, SIGPIPE ignored", reader_gone_before_start(True),
     fault_support.SMALL_FILE, 1, b""),
    ("reader gone after the first question", reader_gone_mid_dialogue, fault_support.SMALL_FILE,
     -signal.SIGPIPE, b""),
]


def run_case(program, arrange, data, expected_status, expected_error):
    with fault_support.scratch_folder() as name:
        folder = pathlib.Path(name)
        if data is not None:
            (folder / fault_support.DATA_FILE).write_bytes(data)
        before = fault_support.folder_fingerprint(folder)
        faults = []

        def start(stdout, close_stdout=False, ignore_sigpipe=False, after_start=None):
            def prepare():
                signal.signal(signal.SIGPIPE,
                              signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)
                if close_stdout:
                    os.close(1)
            process = subprocess.Popen(program, cwd=folder, stdin=subprocess.PIPE, stdout=stdout,
                                       stderr=subprocess.PIPE, preexec_fn=prepare,
                                       restore_signals=False)
            if after_start and not after_start(process):
                faults.append("the first question did not come alone")
            # Standard input stays open: the program must end without waiting for it.
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                faults.append("still running after 10 s: it waited for input")
            error = process.stderr.read()  # a line or two: the pipe held it meanwhile
            process.stdin.close()
            process.stderr.close()
            return process.returncode, error

        status, error = arrange(start)
        if status != expected_status:
            faults.append(f"ended with {status}, not {expected_status}")
        expected_error = expected_error.replace(b"{folder}", os.path.realpath(folder).encode())
        if error != expected_error:
            faults.append(f"standard error {error!r}, not {expected_error!r}")
        if fault_support.folder_fingerprint(folder) != before:
            faults.append("the folder or the data file changed")
        return faults


def main():
    program, _ = fault_support.program_arguments()
    failures, passed = [], 0
    for name, arrange, data, expected_status, expected_error in CASES:
        faults = run_case(program, arrange, data, expected_status, expected_error)
        passed += fault_support.check(name, faults, failures)
    fault_support.report(failures, passed)


if __name__ == "__main__":
    main()
