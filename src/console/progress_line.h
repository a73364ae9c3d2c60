// A line of progress for a person waiting at a terminal through a long step, such as
// "Сортировка: 37 %, осталось около 19 с", written to standard error and rewritten in place
// while the step runs, then erased.
//
// Nothing is written unless standard input and standard error are both a terminal (a console on
// Windows), and nothing for a step that ends within a second; standard output is never touched
// but to write out what waits there as a step starts at a terminal. The line always fits the
// terminal: without its time left when the whole does not, not at all on a terminal too narrow
// even for that. While the step runs, keys typed at the terminal are not echoed: they stay in
// the input for the questions after the step. Ctrl-C and the other signals that end or stop the
// program erase the line first, and so does an error line (console_report_error).
#pragma once

#include <cstdint>

// Starts a step named `label` (Windows-1251 text, which must outlive the step): its clock
// starts, and nothing is shown yet.
void progress_line_start(const char* label);

// The step has come `done` parts of `total`. Reads the clock and, once the step has run for
// more than a second, shows the share done and an estimate of the time left at the pace so far.
// The line is rewritten when what it shows changes, at most four times a second. A
// ProgressReport (records/progress_report.h).
void progress_line_advance(std::int32_t done, std::int32_t total);

// Ends the step, and does nothing when none runs. A line that was shown is erased: carriage
// return, blanks over it, carriage return; what is printed next starts where the line started.
// The ways out in the middle of a step need not call it: an error line and the signals erase
// the line themselves.
void progress_line_finish();
