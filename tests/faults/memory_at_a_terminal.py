#!/usr/bin/env python3
"""Memory running out during a long step at a terminal: the tree build of a million lawyers, on
a pseudo-terminal, with its progress line up. The program must end with its one line and
status 1, the line erased before it, and the terminal's mode as it was before the program
started (the echo back on).

The build is made to last over a second to the program's clock by a stop (SIGSTOP, which it
cannot catch) as soon as the echo goes off for it, so that its progress line shows at its next
report whatever the machine. Once the line is seen, the program is stopped again and its address
space held to what it has; continued, it runs out of memory within the build.

usage: memory_at_a_terminal.py PATH-TO-depositors [--sanitized]
Exits with 77 when the machine offers no pseudo-terminal, or with --sanitized (an
AddressSanitizer build needs terabytes of address space).
"""
import os
import pathlib
import re
import resource
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import fault_support  # noqa: E402
from support import terminal_session  # noqa: E402
from support.dialogue_texts import BUILT, Q_FIRST  # noqa: E402

LAWYERS = 1_000_000
MIB = 1 << 20
DRAWN_LINE = re.compile("\rПостроение дерева: \\d+ %[^\r]*".encode())
# The line erased (blanks between carriage returns), then the message, which the terminal ends
# with CR LF.
ERASED_THEN_MESSAGE = re.compile(b"\r +\rdepositors: out of memory\r\n$")


def data_of_distinct_lawyers(count):
    """A record for each of `count` lawyers: a node each to allocate, late in the build."""
    before_lawyer = fault_support.record("Вкладчик", 1, "01.01.01", "")[:42]
    return b"".join(before_lawyer + f"L{number:07}".encode().ljust(22) for number in range(count))


def address_space_in_use(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))


def out_of_memory_during_the_line(session):
    faults = []
    if not session.expect(Q_FIRST.encode(), 30) or not session.key_mode_active():
        return [f"the first question did not come: {session.output[-200:]!r}"]
    session.type(b"n")
    if not session.wait_for_mode(terminal_session.Session.echo_is_off_for_lines, 20):
        return ["the echo was never turned off for the tree build"]
    if not session.pause(1.05):
        return ["the stop and continue were not reported"]
    if not session.wait_until(lambda output: DRAWN_LINE.search(output), 20):
        return [f"no progress line for the build: {session.output[-200:]!r}"]
    os.kill(session.pid, signal.SIGSTOP)
    if session.outcome() != f"stopped {int(signal.SIGSTOP)}":
        return ["the second stop was not reported"]
    limit = address_space_in_use(session.pid) + 4 * MIB
    resource.prlimit(session.pid, resource.RLIMIT_AS, (limit, limit))
    os.kill(session.pid, signal.SIGCONT)
    if session.outcome() != "continued":
        return ["the continue was not reported"]
    ended = session.outcome(60)
    if ended != "exited 1":
        faults.append(f"ended as '{ended}', not with status 1")
    if not session.mode_unchanged():
        faults.append("the terminal's mode differs from before (the echo is still off?)")
    shown = session.rest(0.2)
    if BUILT.rstrip("\n").encode() in shown:
        faults.append("the build ended before memory ran out")
    elif not ERASED_THEN_MESSAGE.search(shown):
        faults.append(f"not the line erased, then the message: {shown[-160:]!r}")
    return faults


def main():
    program, flags = fault_support.program_arguments()
    if "--sanitized" in flags:
        print("skip: the sanitizers need the address space")
        sys.exit(77)
    if not terminal_session.available():
        print("no pseudo-terminal on this machine")
        sys.exit(77)
    failures, passed = [], 0
    with fault_support.scratch_folder() as folder:
        (pathlib.Path(folder) / fault_support.DATA_FILE).write_bytes(
            data_of_distinct_lawyers(LAWYERS))
        session = terminal_session.Session(program, folder, columns=80)
        try:
            faults = out_of_memory_during_the_line(session)
        finally:
            session.close()
    passed += fault_support.check("out of memory while the tree build's line is up", faults,
                                  failures)
    fault_support.report(failures, passed)


if __name__ == "__main__":
    main()
