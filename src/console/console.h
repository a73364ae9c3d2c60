// The console: the program's standard streams, or memory for tests and fuzzers. Inside, every
// text is Windows-1251, one byte a character; the console translates at the boundary. Its
// platform side (terminal modes, keys, signals, code pages) is in terminal_posix.cpp and
// terminal_windows.cpp. The other platform and processor files, in records/, index/ and
// selection/, are listed in the README's layout.
#pragma once

#include "console/console_text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// Prepares the console for Windows-1251 text where the platform has a switch for it.
void console_start();

// Formats like printf, on Windows-1251 text, and writes the result to the console (see
// FormatReader for the conversions). The bytes of `format` are the program's own text, those
// that a conversion brings in are data, and each is shown by append_shown's rule. The format
// is checked against the arguments at compile time.
template <typename... Arguments>
void console_print(CheckedFormat<std::type_identity_t<Arguments>...> format,
                   const Arguments&... arguments);

// The same on a format known only at run time, with its arguments in an array.
void console_print_arguments(const char* format, const FormatArgument* arguments,
                             std::size_t count);

// The number of line ends that formats have printed since the console was last pointed at
// memory or the standard streams. Tests compare it with the line ends in the output: any other
// would have come from data.
std::size_t console_own_line_ends();

// Printed text waits in a buffer, which is written out whenever it grows past 64 KiB and before
// any read; console_flush writes what waits, and the dialogue calls it last.
void console_flush();

// Reads one keystroke without waiting for Enter and echoes it when it is printable. Returns its
// Windows-1251 byte, or -1 at the end of input (or when reading fails). At a POSIX terminal
// its end-of-file character (usually Ctrl-D) is the end of input; from a pipe or a file it is a
// key like any other.
int console_read_key();

// Reads one line into `buffer` of `size` bytes: at most size-1 characters, without its line
// end and a '\r' right before it, cut at its first zero character, zero-terminated; the rest of
// a longer line is discarded. False at the end of input.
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

template <typename... Arguments>
void console_print(CheckedFormat<std::type_identity_t<Arguments>...> format,
                   const Arguments&... arguments) {
    // The first element only keeps the array from being empty.
    const FormatArgument list[] = {FormatArgument{}, FormatArgument(arguments)...};
    console_print_arguments(format.text, list + 1, sizeof...(Arguments));
}
