// What the console needs of its platform, chosen once: the standard streams, the terminal and a
// clock, or memory. What the platforms share is in console_streams.cpp: the one write loop,
// the erase of a progress line (for the line itself, an error line and a signal), the clock,
// the streams of no terminal, and memory's. Nothing outside console/ and its tests includes
// this.
#pragma once

#include "console/console_text.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

// What a read returns once the input has ended (or failed).
inline constexpr int end_of_input = -1;
// What read_console_key returns when the key is to come from the byte stream instead.
inline constexpr int no_console_key = -2;
// What a key that gives no character of its own reads as: Escape, the one such key that sends
// a byte of its own.
inline constexpr int escape_key = 0x1B;

enum class OutputStream { output, errors };

// Writes some of `bytes`, at least one, to standard output or standard error: how many, or the
// error number of the failed write, negated.
using WriteCall = long (*)(OutputStream stream, const char* bytes, std::size_t length);

// The clock of the platform's streams and of memory's.
std::chrono::steady_clock::time_point steady_clock_now();

// What streams do where there is no terminal: no terminal, no byte that comes soon, no columns,
// no key of a console's own, no mode to switch, no end-of-input key, no stop to resume from.
// The members' defaults.
namespace no_terminal {
bool is_terminal();
bool input_arrives_within(int milliseconds);
int columns();
int console_key();
void switch_mode();
int end_of_input_key();
void show_again_on_resume(std::string_view line);
} // namespace no_terminal

struct ConsoleStreams {
    // Reads at least one byte and at most `size` of input into `bytes`, waiting until one
    // comes: how many, or 0 at the end of input or on failure.
    std::size_t (*read_some)(char* bytes, std::size_t size);
    // Whether a byte of input comes within `milliseconds`, asked only of a terminal (where the
    // end of input counts as come): to tell the bytes a terminal sends for one key from keys
    // that a person types.
    bool (*input_arrives_within)(int milliseconds) = no_terminal::input_arrives_within;
    WriteCall write_some;
    // Whether standard input, and standard error, is a terminal (on Windows a console).
    bool (*input_is_terminal)() = no_terminal::is_terminal;
    bool (*errors_are_terminal)() = no_terminal::is_terminal;
    // The columns of the terminal that standard error is, or 0 when it does not say.
    int (*error_columns)() = no_terminal::columns;
    // A keystroke read straight from an interactive console, as a Windows-1251 byte, escape_key
    // for a key that gives no character, or end_of_input; or no_console_key.
    int (*read_console_key)() = no_terminal::console_key;
    // The terminal's mode, switched for one key read (single keys, no echo) or for a long step
    // (no echo: keys typed meanwhile stay in the input, unseen), and back. One switch at a
    // time: a switch while one is in force changes nothing, so the mode restored is always the
    // terminal's own. The terminal is also restored on every signal that ends or stops the
    // program, an abort included, and before an error line.
    void (*begin_key_read)() = no_terminal::switch_mode;
    void (*begin_quiet_input)() = no_terminal::switch_mode;
    void (*restore_mode)() = no_terminal::switch_mode;
    // During a key read from a terminal: the byte that terminal takes as the end of input (its
    // end-of-file character, usually Ctrl-D), which its key mode no longer turns into the end;
    // -1 otherwise, and where no such byte is set.
    int (*end_of_input_key)() = no_terminal::end_of_input_key;
    // Until called with an empty line: when the program is continued after a stop, `line` (in
    // the terminal's encoding, which stays in place meanwhile) is written to standard output
    // again, where that is a terminal. The console hands it the line that a read waits at.
    void (*show_again_on_resume)(std::string_view line) = no_terminal::show_again_on_resume;
    // The time, for the progress line: read here rather than from the clock itself, so that
    // tests move it.
    std::chrono::steady_clock::time_point (*now)() = steady_clock_now;
    Encoding encoding = Encoding::utf8;
};

// Writes all of `bytes` with `write_some`: 0, or the error number of the write that failed. It
// calls nothing but `write_some`, so a signal handler may use it with an async-signal-safe one.
int write_whole(WriteCall write_some, OutputStream stream, const char* bytes, std::size_t length);

// The erase of a progress line, one form for the line itself, for an error line and for the
// terminals' signal handlers: a carriage return, a blank over each column, another carriage
// return, written to standard error. No progress line is wider than widest_progress_line, far
// more than the longest label and figures take.
inline constexpr std::size_t widest_progress_line = 200;
void write_progress_erase(std::size_t columns, WriteCall write_some);

// The columns that a signal, or an error line, blanks first: those of the progress line that
// is up; 0 while none is. Kept in one lock-free atomic, which the signal handlers and the
// Windows console's handler thread read at any moment, through write_erase_of_the_line_up.
void set_columns_to_erase(std::size_t columns);

// Writes the erase of the columns set, nothing when they are 0. It reads the atomic and writes
// prepared bytes, so it is async-signal-safe when `write_some` is.
void write_erase_of_the_line_up(WriteCall write_some);

// The streams the console uses now, for the rest of console/ (the progress line).
const ConsoleStreams& console_streams();

// The platform's: terminal_posix.cpp or terminal_windows.cpp. The console uses these unless
// pointed elsewhere (below).
void terminal_start();
extern const ConsoleStreams terminal_streams;

// For the tests, the fuzzers and the benchmarks: no step of the program calls these.

// Points the console at `streams`, with nothing read ahead and nothing waiting: memory (through
// console_use_memory), the platform's again, or a test's own terminal.
void console_use_streams(const ConsoleStreams& streams);

// Memory: input from `input`, output and error lines appended to the strings; UTF-8, no terminal.
const ConsoleStreams& memory_streams(std::string_view input, std::string* output,
                                     std::string* errors);

// The columns that a signal would blank now, as set_columns_to_erase left them.
std::size_t columns_to_erase();
