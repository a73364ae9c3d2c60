// The console: the only part of the program that knows the platform. Inside, every text is
// Windows-1251, one byte a character; the console translates at the boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Prepares the console for Windows-1251 text where the platform has a switch for it.
void console_start();

// Formats like printf, on Windows-1251 text, and writes the result to the console. It knows
// %s, %d and %c, each with an optional width of decimal digits (no flags, no precision), and %%;
// another conversion is printed as it stands. The bytes of `format` are the program's own text,
// those that a conversion brings in are data. Control bytes, 0x7F and 0x98 are shown as '?',
// so data can never drive the terminal; only '\n' of the program's own text ends a line, and a
// '\n' in data is shown as '?' too, so data can never forge a line.
void console_print(const char* format, ...);

// The number of line ends that formats have printed since the console was last pointed at
// memory or the standard streams. Tests compare it with the line ends in the output: any other
// would have come from data.
std::size_t console_own_line_ends();

// Everything printed reaches the console before any read; console_finish writes what is left.
void console_flush();
void console_finish();

// Reads one keystroke without waiting for Enter and echoes it when it is printable. Returns its
// Windows-1251 byte, or -1 at the end of input (or when reading fails). At a POSIX terminal
// its end-of-file character (usually Ctrl-D) is the end of input; from a pipe or a file it is a
// key like any other.
int console_read_key();

// Reads one line into `buffer` of `size` bytes: at most size-1 characters, without its line
// end, zero-terminated; the rest of a longer line is discarded. False at the end of input.
bool console_read_line(char* buffer, int size);

// True once a read has met the end of input; every later read meets it again.
bool console_input_ended();

// Writes one line to standard error (or to the memory set below).
void console_report_error(const std::string& line);

// Points the console at memory: input is read from `input`, console output is appended to
// `output`, error lines to `errors`. Used by tests and fuzzers to run a whole dialogue. Memory
// speaks UTF-8 on every platform, like a POSIX terminal, so a transcript reads the same
// everywhere; the platform's own encoding and line ends apply to the standard streams only.
void console_use_memory(std::string_view input, std::string* output, std::string* errors);

// Points the console back at the standard streams (the default).
void console_use_standard_streams();
