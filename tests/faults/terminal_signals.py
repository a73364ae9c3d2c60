#!/usr/bin/env python3
"""Signals that reach the program while it waits for a keystroke on a terminal, while it reads
a line, and during a long step with its progress line.

The program runs on a pseudo-terminal as the foreground job of a small job-control shell (a
forked process that owns the terminal's session, as a login shell does), so that Ctrl-C,
Ctrl-\\ and Ctrl-Z come from the terminal itself and a stopped program can be continued. Each
case waits until the terminal is in the key-read mode (or the line read, or the long step's
mode without echo), delivers the signal and checks how the program ended and that the
terminal's mode is exactly what it was before the program started. During a long step the
progress line must be erased as well; after a stop and a continue, the prompt that a read
waits at is shown again.

usage: terminal_signals.py PATH-TO-depositors
Exits with 77 when the machine offers no pseudo-terminal.
"""
import os
import pathlib
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import fault_support  # noqa: E402
from support import terminal_session  # noqa: E402
from support.dialogue_texts import ASK_LAWYER, ASK_SUM, Q_FIRST, Q_LIST  # noqa: E402

QUESTION = Q_FIRST.encode()
NEXT_QUESTION = Q_LIST.encode()
LAWYER_PROMPT = ASK_LAWYER.encode()
HEADER = "ФИО".encode()
LAWYER = "Петров П.П."
# A sort that lasts minutes in any build: the signal comes long before its end.
LONG_SORT_FILE = b"".join(fault_support.record(f"Вкладчик {number:07d}", 1, "01.01.01", LAWYER)
                          for number in range(60000, 0, -1))
DRAWN_LINE = re.compile("\rСортировка: \\d+ %[^\r]*".encode())
ERASED = re.compile(b"\r +\r$")


def start_session(program, folder, ignored=(), output=None):
    """The program as the terminal's foreground job, started with the signals `ignored`
    ignored and its standard output sent to `output` instead of the terminal, if given."""
    def prepare():
        for number in ignored:
            signal.signal(number, signal.SIG_IGN)
        if output == "/dev/full":
            os.dup2(os.open("/dev/full", os.O_WRONLY), 1)
        elif output == "pipe without a reader":
            reading, writing = os.pipe()
            os.close(reading)
            os.dup2(writing, 1)
    return terminal_session.Session(program, folder, before_exec=prepare)


def at_first_question(session):
    if not session.expect(QUESTION):
        return [f"the first question did not come: {session.output!r}"]
    if not session.key_mode_active():
        return ["the terminal never went into the key-read mode"]
    return []


def ending_case(deliver, signal_number, reach=at_first_question, afterwards=lambda session: []):
    """Delivers a signal once `reach` has brought the program there (the first key read by
    default): the program dies of it, the terminal is as it was, and `afterwards` finds no
    fault in what the terminal shows then."""
    def run(session):
        faults = reach(session)
        if faults:
            return faults
        deliver(session)
        ended = session.outcome()
        if ended != f"killed {signal_number}":
            faults.append(f"ended as '{ended}', not killed by signal {signal_number}")
        if not session.mode_unchanged():
            faults.append("the terminal's mode differs from before")
        return faults + afterwards(session)
    return run


def stop_and_continue(deliver_stop, stops=1):
    """Stops the program during the first key read, `stops` times: each time, while stopped the
    terminal is as before, and once continued the key read is in force again and the question
    is shown again, as line editors do. Then the key read takes a key typed without Enter."""
    def run(session):
        faults = at_first_question(session)
        if faults:
            return faults
        for stop in range(1, stops + 1):
            deliver_stop(session)
            stopped = session.outcome()
            if stopped != f"stopped {int(signal.SIGTSTP)}":
                return faults + [f"stop {stop}: '{stopped}' instead of a stop by SIGTSTP"]
            if not session.mode_unchanged():
                faults.append(f"while stopped ({stop}), the terminal's mode differs from before")
            os.kill(session.pid, signal.SIGCONT)
            if session.outcome() != "continued":
                return faults + [f"continue {stop}: no continue reported"]
            if not session.key_mode_active():
                return faults + [f"after continue {stop} the terminal is not in the key mode"]
            if not session.wait_until(lambda output: output.count(QUESTION) == stop + 1):
                return faults + [f"after continue {stop} the question was not shown again: "
                                 f"{session.output!r}"]
        return faults + yes_then_end_of_input(session)
    return run


def stop_at_a_line(session):
    """Ctrl-Z while a line is read, part of it typed: once continued, the prompt shows again and
    what was typed before the stop is gone (the terminal discards it), so the line read is the
    one typed after."""
    faults = to_the_lawyer_prompt(session)
    if faults:
        return faults
    session.type("Пет")
    if not session.expect("Пет".encode()):
        return ["the terminal did not echo the start of the line"]
    session.type(b"\x1a")
    stopped = session.outcome()
    if stopped != f"stopped {int(signal.SIGTSTP)}":
        return [f"'{stopped}' instead of a stop by SIGTSTP"]
    os.kill(session.pid, signal.SIGCONT)
    if session.outcome() != "continued":
        return ["no continue reported"]
    if not session.wait_until(lambda output: output.count(LAWYER_PROMPT) == 2):
        return [f"the prompt was not shown again: {session.output[-200:]!r}"]
    session.type(LAWYER + "\n")
    if not session.expect(ASK_SUM.encode()):
        return [f"the line typed after the stop was not the one read: {session.output[-200:]!r}"]
    return faults + end_of_input_at_a_line(session)


def end_of_input_at_a_line(session):
    """Ctrl-D at a line prompt: status 0, and the terminal as it was."""
    session.type(b"\x04")
    ended = session.outcome()
    faults = [] if ended == "exited 0" else [f"ended as '{ended}', not with status 0"]
    if not session.mode_unchanged():
        faults.append("at the end, the terminal's mode differs from before")
    return faults


def yes_then_end_of_input(session):
    """At the first question, the key read in force: y, typed without Enter and echoed once,
    brings the first listing and the next question; n there, then the end of input at the
    lawyer line, ends the program with status 0 and the terminal as it was."""
    faults = []
    shown_before_key = len(session.output)
    session.type(b"y")
    if not session.expect(HEADER):
        return [f"the key y was not taken: {session.output!r}"]
    # The terminal turns each line end into CR LF.
    if not session.output[shown_before_key:].startswith(b"y\r\n"):
        faults.append(f"the key was not echoed once: {session.output[shown_before_key:][:20]!r}")
    if not session.expect(NEXT_QUESTION) or not session.key_mode_active():
        return faults + ["the next question did not come"]
    session.type(b"n")
    if not session.expect(LAWYER_PROMPT):
        return faults + ["the lawyer prompt did not come"]
    return faults + end_of_input_at_a_line(session)


def hangup_by_closing(session):
    """The terminal goes away (its master side closes) during a key read: the program must end
    and not spin or hang on a terminal that is gone."""
    faults = at_first_question(session)
    if faults:
        return faults
    session.hang_up()
    ended = session.outcome()
    if not ended.startswith(("killed", "exited")):
        faults.append(f"did not end after the hangup: '{ended}'")
    return faults


def ignored_interrupt(session):
    """Started with SIGINT ignored (as a job started in the background by a shell without job
    control is), the program keeps ignoring it during a key read and then takes the key."""
    faults = at_first_question(session)
    if faults:
        return faults
    session.type(b"\x03")
    os.kill(session.pid, signal.SIGINT)
    time.sleep(0.2)
    return yes_then_end_of_input(session)


def unwritable_output(expected_end):
    """Standard input is the terminal, standard output cannot be written: the program ends at
    its first flush, whichever side of the key mode that is, and leaves the terminal as it
    was."""
    def run(session):
        faults = []
        ended = session.outcome()
        if ended != expected_end:
            faults.append(f"ended as '{ended}', not '{expected_end}'")
        if not session.mode_unchanged():
            faults.append("the terminal's mode differs from before")
        return faults
    return run


def into_the_quiet_step(session):
    """Asks for the long sort and waits until the echo is off for it; no line shows yet."""
    for wanted, typed in [(QUESTION, b"n"), (NEXT_QUESTION, b"n"), (LAWYER_PROMPT, LAWYER.encode()
                                                                       + b"\n"),
                          (ASK_SUM.encode(), b"0\n")]:
        if not session.expect(wanted, 20):
            return [f"{wanted.decode()!r} did not come: {session.output[-200:]!r}"]
        session.type(typed)
    if not session.wait_for_mode(terminal_session.Session.echo_is_off_for_lines, 20):
        return ["the echo was never turned off for the sort"]
    return []


def into_the_progress_line(session):
    """Asks for the long sort, and makes it last over a second to the program's clock (a
    SIGSTOP, which the program cannot catch) so that its progress line shows."""
    faults = into_the_quiet_step(session)
    if faults:
        return faults
    if not session.pause(1.05):
        return ["the stop and continue were not reported"]
    if not session.wait_until(lambda output: DRAWN_LINE.search(output), 20):
        return ["no progress line"]
    time.sleep(0.05)
    return []


def line_erased(session):
    if not ERASED.search(session.rest(0.2)):
        return [f"the progress line was not erased: {session.output[-120:]!r}"]
    return []


def no_line_shown(session):
    """The step was ended before its line showed, as an abort for want of memory can."""
    if DRAWN_LINE.search(session.output):
        return ["a progress line showed: the case did not reach the step's quiet start"]
    return []


def ending_during_the_line(deliver, signal_number):
    """A signal that ends the program during a long step: the line is erased as well."""
    return ending_case(deliver, signal_number, into_the_progress_line, line_erased)


def stop_during_the_line(session):
    """Ctrl-Z during a long step: while stopped the line is erased and the echo back; once
    continued the echo is off again for the rest of the step."""
    faults = into_the_progress_line(session)
    if faults:
        return faults
    session.type(b"\x1a")
    stopped = session.outcome()
    if stopped != f"stopped {int(signal.SIGTSTP)}":
        return faults + [f"'{stopped}' instead of a stop by SIGTSTP"]
    if not session.mode_unchanged():
        faults.append("while stopped, the terminal's mode differs from before")
    faults += line_erased(session)
    os.kill(session.pid, signal.SIGCONT)
    if session.outcome() != "continued":
        return faults + ["no continue reported"]
    if not session.wait_for_mode(terminal_session.Session.echo_is_off_for_lines, 10):
        faults.append("after the continue the echo is not off for the step")
    os.kill(session.pid, signal.SIGTERM)
    if session.outcome() != f"killed {int(signal.SIGTERM)}" or not session.mode_unchanged():
        faults.append("SIGTERM after the continue did not end the program as it was")
    return faults


def to_the_lawyer_prompt(session):
    """No to both questions: at the lawyer prompt, in the terminal's own mode."""
    faults = at_first_question(session)
    if faults:
        return faults
    session.type(b"n")
    if not session.expect(NEXT_QUESTION):
        return ["the next question did not come"]
    session.type(b"n")
    if not session.expect(LAWYER_PROMPT) or not session.wait_for_mode(
            lambda s: s.mode_unchanged(), 10):
        return ["the lawyer prompt did not come with the terminal's own mode"]
    return []


def interrupt_at_a_line(session):
    """Ctrl-C while a line is read, the terminal's mode as it is: the handler, taken at the
    start, lets the signal end the program as it would have."""
    faults = to_the_lawyer_prompt(session)
    if faults:
        return faults
    session.type(b"\x03")
    ended = session.outcome()
    if ended != f"killed {int(signal.SIGINT)}":
        faults.append(f"ended as '{ended}', not killed by SIGINT")
    if not session.mode_unchanged():
        faults.append("the terminal's mode differs from before")
    return faults


def signal_to_program(number):
    return lambda session: os.kill(session.pid, number)


def key(byte):
    return lambda session: session.type(byte)


CASES = [
    ("Ctrl-C (SIGINT from the terminal)", ending_case(key(b"\x03"), int(signal.SIGINT))),
    ("SIGINT by kill", ending_case(signal_to_program(signal.SIGINT), int(signal.SIGINT))),
    ("SIGTERM", ending_case(signal_to_program(signal.SIGTERM), int(signal.SIGTERM))),
    ("SIGHUP", ending_case(signal_to_program(signal.SIGHUP), int(signal.SIGHUP))),
    ("Ctrl-\\ (SIGQUIT from the terminal)", ending_case(key(b"\x1c"), int(signal.SIGQUIT))),
    ("SIGABRT, as an abort raises it", ending_case(signal_to_program(signal.SIGABRT),
                                                   int(signal.SIGABRT))),
    ("Ctrl-Z, then SIGCONT, then a key", stop_and_continue(key(b"\x1a"))),
    ("SIGTSTP by kill, then SIGCONT, then a key",
     stop_and_continue(signal_to_program(signal.SIGTSTP))),
    ("Ctrl-Z and SIGCONT twice, then a key", stop_and_continue(key(b"\x1a"), stops=2)),
    ("Ctrl-Z at a line prompt, then SIGCONT, then a line", stop_at_a_line),
    ("hangup: the terminal closes", hangup_by_closing),
    ("SIGINT ignored from the start stays ignored", ignored_interrupt, [signal.SIGINT]),
    ("output to /dev/full", unwritable_output("exited 1"), (), "/dev/full"),
    ("output to a pipe without a reader", unwritable_output(f"killed {int(signal.SIGPIPE)}"),
     (), "pipe without a reader"),
    ("output to a pipe without a reader, SIGPIPE ignored", unwritable_output("exited 1"),
     [signal.SIGPIPE], "pipe without a reader"),
    ("Ctrl-C at a line prompt", interrupt_at_a_line),
]

# During a long sort, with its progress line on the terminal.
PROGRESS_CASES = [
    ("Ctrl-C during the progress line", ending_during_the_line(key(b"\x03"), int(signal.SIGINT))),
    ("SIGTERM during the progress line",
     ending_during_the_line(signal_to_program(signal.SIGTERM), int(signal.SIGTERM))),
    ("SIGHUP during the progress line",
     ending_during_the_line(signal_to_program(signal.SIGHUP), int(signal.SIGHUP))),
    ("Ctrl-\\ during the progress line",
     ending_during_the_line(key(b"\x1c"), int(signal.SIGQUIT))),
    ("Ctrl-Z during the progress line, then SIGCONT", stop_during_the_line),
    ("SIGABRT during the progress line",
     ending_during_the_line(signal_to_program(signal.SIGABRT), int(signal.SIGABRT))),
    ("SIGABRT during a long step before its line shows",
     ending_case(signal_to_program(signal.SIGABRT), int(signal.SIGABRT), into_the_quiet_step,
                 no_line_shown)),
]


def main():
    program, _ = fault_support.program_arguments()
    if not terminal_session.available():
        print("no pseudo-terminal on this machine")
        sys.exit(77)
    failures, passed = [], 0
    for name, run, *ignored in CASES + PROGRESS_CASES:
        data = LONG_SORT_FILE if (name, run) in [case[:2] for case in PROGRESS_CASES] else \
            fault_support.SMALL_FILE
        with fault_support.scratch_folder() as folder:
            (pathlib.Path(folder) / fault_support.DATA_FILE).write_bytes(data)
            session = start_session(program, folder, *ignored)
            try:
                faults = run(session)
            finally:
                session.close()
        passed += fault_support.check(name, faults, failures)
    fault_support.report(failures, passed)


if __name__ == "__main__":
    main()
