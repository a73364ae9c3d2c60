// A line of progress for a person waiting at a terminal, such as "Сортировка: 37 %, осталось
// около 19 с", written to standard error and rewritten in place while a long step runs, then
// erased. Nothing is written unless standard input and standard error are a terminal (a console
// on Windows), and nothing for a step that ends within a second; standard output is never
// touched.
#pragma once

#include <cstdint>

// Starts a step named `label` (Windows-1251 text, which must outlive the step): its clock
// starts, and nothing is shown yet.
void progress_line_start(const char* label);

// The step has come `done` parts of `total`. Reads the clock and, once the step has run for
// more than a second, shows the share done and an estimate of the time left. The line is
// rewritten when what it shows changes, at most four times a second. Its signature is that of
// a sort's progress function.
void progress_line_advance(std::int32_t done, std::int32_t total);

// Ends the step. A line that was shown is erased: carriage return, blanks over it, carriage
// return; what is printed next starts where the line started.
void progress_line_finish();
