// The console dialogue: the program's start, the questions, the record table, the lawyer listing
// and the query loop; the main header of dialogue/. Its files: main.cpp starts the program,
// program.cpp holds the command line, the load and the first listing, questions_and_tables.cpp
// the Y/N question, the table rows and the lawyer lines, query_loop.cpp the tree build and each
// query (find, minimum sum, filter, sort, print).
#pragma once

#include "records/record.h"

// Prints "<question> Y/N : ", reads a key and prints a newline; again, the question and all,
// until the key is Y, y, N or n. True for Y or y. At the end of input it returns false after
// that newline, and console_input_ended() tells why.
bool ask_yes_no(const char* question);

// One row of the record table, preceded by the header row when `with_header` is true. Its four
// columns are 32, 6, 8 and 22 wide: each text exactly as wide as its field, the sum (a field of
// 2 bytes) as wide as its largest value, 65535, and one more; all right-aligned.
void print_record_row(const Record* record, bool with_header);

// The trimmed lawyer of `record` on a line of its own, preceded by the heading when
// `with_header` is true. A RecordVisitor.
void print_lawyer_line(const Record* record, bool with_header);

// Builds the lawyer tree from record_store, announces it, answers queries until the user
// declines to continue or the input ends, and releases the tree.
void run_query_loop();

// The whole program on the standard streams, as main runs it: the command line (--help and
// --version answer and end; any other argument is ignored, with one line on standard error),
// then the console's start, the load and the dialogue. Returns the exit status: 0 when the
// dialogue ends or the command line is answered, 1 when the data file cannot be used.
int program_main(int argc, const char* const* argv);

// The dialogue on a loaded record_store: the first listing, the query loop, the last flush.
// It ends when the user declines to continue or the input ends.
void hold_dialogue();
