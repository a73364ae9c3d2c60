// What the console needs of its platform, chosen once: the standard streams, the terminal and a
// clock, or memory. Nothing outside console/ and its tests includes this.
#pragma once

#include "console/console_text.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

// What read_console_key returns when the key is to come from the byte stream instead.
inline constexpr int no_console_key = -2;

struct ConsoleStreams {
    // The next input byte, or end_of_input at the end of input or on failure.
    int (*read_byte)();
    // Writes all of `bytes`; 0, or the error number of the write that failed.
    int (*write_output)(const char* bytes, std::size_t length);
    // Writes `bytes` to standard error as they are; a failure is let pass, as nothing can be
    // told of it.
    void (*write_errors)(const char* bytes, std::size_t length);
    // Whether standard input, and standard error, is a terminal (on Windows a console).
    bool (*input_is_terminal)();
    bool (*errors_are_terminal)();
    // The columns of the terminal that standard error is, or 0 when it does not say.
    int (*error_columns)();
    // A keystroke read straight from an interactive console that echoes it itself, as a
    // Windows-1251 byte, or no_console_key.
    int (*read_console_key)();
    // The terminal's mode, switched for one key read (single keys, no echo) or for a long step
    // (no echo: keys typed meanwhile stay in the input, unseen), and back. One switch at a
    // time: a switch while one is in force changes nothing, so the mode restored is always the
    // terminal's own. The terminal is also restored on every signal that ends or stops the
    // program, an abort included.
    void (*begin_key_read)();
    void (*begin_quiet_input)();
    void (*restore_mode)();
    // During a key read from a terminal: the byte that terminal takes as the end of input (its
    // end-of-file character, usually Ctrl-D), which its key mode no longer turns into the end;
    // -1 otherwise, and where no such byte is set.
    int (*end_of_input_key)();
    // Until called with 0: a signal that ends or stops the program first blanks `columns`
    // columns of standard error's line and returns to its start, so that no progress line stays
    // on the screen. Both terminals take erase_progress_line_on_signal.
    void (*erase_on_signal)(std::size_t columns);
    // The time, for the progress line.
    std::chrono::steady_clock::time_point (*now)();
    Encoding encoding;
};

// The clock of the platform's streams and of memory's.
std::chrono::steady_clock::time_point steady_clock_now();

// Erasing a progress line, one form for the line itself and for the terminals' signal
// handlers: a carriage return, a blank over each column, another carriage return. No progress
// line is wider than widest_progress_line, far more than the longest label and figures take.
inline constexpr std::size_t widest_progress_line = 200;
using ErrorWriter = void (*)(const char* bytes, std::size_t length);

// Writes the erase of `columns` columns (at most widest_progress_line) with `write`, from
// prepared bytes.
void write_progress_erase(std::size_t columns, ErrorWriter write);

// The terminals' erase_on_signal: keeps `columns` where a signal handler finds it.
void erase_progress_line_on_signal(std::size_t columns);

// For a signal handler, or the Windows console's handler thread: writes the erase of the
// columns last given to erase_progress_line_on_signal with `write`, nothing when they are 0.
// It reads one lock-free atomic and writes prepared bytes, so it is async-signal-safe when
// `write` is.
void write_progress_erase_on_signal(ErrorWriter write);

// The streams the console uses now, for the rest of console/ (the progress line).
const ConsoleStreams& console_streams();

// Points the console at `streams`, with nothing read ahead and nothing waiting: memory, the
// platform's, or a test's own.
void console_use_streams(const ConsoleStreams& streams);

// The platform's: terminal_posix.cpp or terminal_windows.cpp.
void terminal_start();
extern const ConsoleStreams terminal_streams;

// Memory: input from `input`, output and error lines appended to the strings; UTF-8, no terminal.
const ConsoleStreams& memory_streams(std::string_view input, std::string* output,
                                     std::string* errors);
