#!/usr/bin/env python3
"""The loader's permission cases, run as an unprivileged user when the suite runs as root.

Root reads a file without read permission and opens a read-only file for update, so as root
LoadFaults.RefusesAnUnreadableFile skips itself and LoadFaults.LoadsAReadOnlyFile cannot tell a
read-only open from an update open. Run as root, this script runs exactly those cases again as
nobody, from a copy of the test binary in a folder under /tmp that nobody can reach (a build
tree may lie in a home folder that nobody cannot enter), and requires each to pass: a skip
fails it.

usage: unprivileged_rerun.py PATH-TO-records_tests
Not run as root it exits with 77 (skipped): the suite itself has run the cases for real.
"""
import grp
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

CASES = ["LoadFaults.RefusesAnUnreadableFile", "LoadFaults.LoadsAReadOnlyFile"]
USER = "nobody"
GROUPS = ["nogroup", "nobody"]
SKIPPED = 77
MARKS = {"OK": "[       OK ] ", "FAILED": "[  FAILED  ] ", "SKIPPED": "[  SKIPPED ] "}


def unprivileged_ids():
    """The uid and gid to run as: nobody, in its own group."""
    user = pwd.getpwnam(USER)
    for name in GROUPS:
        try:
            return user.pw_uid, grp.getgrnam(name).gr_gid
        except KeyError:
            pass
    return user.pw_uid, user.pw_gid


def outcomes(output):
    """Each case's outcome from the gtest output: OK, FAILED or SKIPPED."""
    found = {}
    for line in output.splitlines():
        for word, mark in MARKS.items():
            if line.startswith(mark):
                name = line[len(mark):].split(" ")[0]
                if name in CASES:
                    found.setdefault(name, word)
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-records_tests")
    if os.geteuid() != 0:
        print("skip: not run as root, so the suite has run the permission cases itself")
        sys.exit(SKIPPED)
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        sys.exit("setpriv (util-linux) is needed to run the permission cases as nobody")
    uid, gid = unprivileged_ids()

    with tempfile.TemporaryDirectory(prefix="depositors-unprivileged-", dir="/tmp") as folder:
        os.chmod(folder, 0o755)
        binary = os.path.join(folder, "records_tests")
        shutil.copy(sys.argv[1], binary)
        os.chmod(binary, 0o755)
        # The cases make their data folders in TMPDIR, and start and end in the current one.
        work = os.path.join(folder, "work")
        os.mkdir(work)
        os.chown(work, uid, gid)
        command = [setpriv, f"--reuid={uid}", f"--regid={gid}", "--clear-groups", binary,
                   "--gtest_filter=" + ":".join(CASES)]
        result = subprocess.run(command, cwd=work, env=dict(os.environ, TMPDIR=work),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                timeout=120)
    print(result.stdout, end="")

    found = outcomes(result.stdout)
    passed = [case for case in CASES if found.get(case) == "OK"]
    failures = [f"{case} as {USER}: {found.get(case, 'did not run')}"
                for case in CASES if case not in passed]
    if result.returncode != 0 and not failures:
        failures.append(f"the test binary exited with status {result.returncode}")
    for case in passed:
        print(f"ok    {case} as {USER}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(passed)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
