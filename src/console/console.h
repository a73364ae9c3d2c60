// The console: the only part of the program that knows the platform. Inside, every text is
// Windows-1251, one byte a character; the console translates at the boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Prepares the console for Windows-1251 text where the platform has a switch for it.
void console_start();

// Formats like printf, on Windows-1251 text, and writes the result to the console. Control
// bytes other than '\n', 0x7F and 0x98 are shown as '?', so data can never drive the terminal.
void console_print(const char* format, ...);

// Everything printed reaches the console before any read; console_finish writes what is left.
void console_flush();
void console_finish();

// Reads one keystroke without waiting for Enter and echoes it when it is printable. Returns its
// Windows-1251 byte, or -1 at the end of input (or when reading fails).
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
