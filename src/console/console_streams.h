// The streams under the console, chosen once: the platform's standard streams and terminal, or
// memory. Nothing outside console/ includes this.
#pragma once

#include "console/console_text.h"

#include <cstddef>
#include <string>
#include <string_view>

// What read_console_key returns when the key is to come from the byte stream instead.
inline constexpr int no_console_key = -2;

struct ConsoleStreams {
    // The next input byte; -1 at the end of input or on failure.
    int (*read_byte)();
    // Writes all of `bytes`; 0, or the error number of the write that failed.
    int (*write_output)(const char* bytes, std::size_t length);
    // Writes `bytes` to standard error as they are; a failure is let pass, as nothing can be
    // told of it.
    void (*write_errors)(const char* bytes, std::size_t length);
    // Whether standard input, and standard error, is a terminal (on Windows a console).
    bool (*input_is_terminal)();
    bool (*errors_are_terminal)();
    // A keystroke read straight from an interactive console that echoes it itself, as a
    // Windows-1251 byte, or no_console_key.
    int (*read_console_key)();
    // Around one keystroke read: a terminal is switched to reading single keys without echo,
    // and back.
    void (*begin_key_read)();
    void (*end_key_read)();
    // During a key read from a terminal: the byte that terminal takes as the end of input (its
    // end-of-file character, usually Ctrl-D), which its key mode no longer turns into the end;
    // -1 otherwise, and where no such byte is set.
    int (*end_of_input_key)();
    Encoding encoding;
};

// The streams the console uses now, for the rest of console/ (the progress line).
const ConsoleStreams& console_streams();

// The platform's: terminal_posix.cpp or terminal_windows.cpp.
void terminal_start();
extern const ConsoleStreams terminal_streams;

// Memory: input from `input`, output and error lines appended to the strings; UTF-8.
const ConsoleStreams& memory_streams(std::string_view input, std::string* output,
                                     std::string* errors);
