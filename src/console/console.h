// The console: how the program talks to its user. It prints checked printf-like formats,
// reads single keys and lines, and reports errors, on the program's standard streams or, for
// tests and fuzzers, on memory. Inside, every text is Windows-1251, one byte a character; the
// console translates at the boundary (UTF-8 on POSIX terminals, code page 1251 on Windows) and
// never lets data drive the terminal: the main header of console/. Beside it: what a byte looks
// like and the printable rule (console_text.h), a long step's progress line (progress_line.h),
// and the streams under the console (console_streams.h): memory, or the platform's terminal
// (terminal_posix.cpp, terminal_windows.cpp).
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of a format: the text of a %s, or the value of a %d or %c. console_print makes
// them; console_print_arguments takes them, for a format known only at run time.
struct FormatArgument {
    const char* text = nullptr;
    int number = 0;

    FormatArgument() = default;
    FormatArgument(const char* argument_text) : text(argument_text) {}
    template <std::integral Number>
    FormatArgument(Number argument_number) : number(static_cast<int>(argument_number)) {}
};

// The compile-time side of a format: the program's formats are literals, so the compiler can
// match their conversions against the arguments' types and stop at a mismatch.
template <typename Argument>
inline constexpr bool is_text_argument = std::is_convertible_v<const Argument&, const char*>;
template <typename Argument>
inline constexpr bool is_number_argument =
    std::is_integral_v<Argument> && !std::is_same_v<Argument, bool>;

template <typename... Arguments> consteval void check_format(const char* format) {
    constexpr bool texts[] = {is_text_argument<Arguments>..., false};
    constexpr bool numbers[] = {is_number_argument<Arguments>..., false};
    std::size_t used = 0;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            continue;
        }
        do {
            ++at;
        } while (*at >= '0' && *at <= '9');
        if (*at == '%') {
            continue;
        }
        if (*at != 's' && *at != 'd' && *at != 'c') {
            throw "a console format knows %s, %d, %c and %% only";
        }
        if (used == sizeof...(Arguments)) {
            throw "this format has more conversions than arguments";
        }
        if (*at == 's' ? !texts[used] : !numbers[used]) {
            throw "%s takes a text, %d and %c take an integer";
        }
        ++used;
    }
    if (used != sizeof...(Arguments)) {
        throw "this format has more arguments than conversions";
    }
}

// A format checked against its arguments where it is written; a literal, or a "..."_cp1251 text.
template <typename... Arguments> struct CheckedFormat {
    const char* text;

    consteval CheckedFormat(const char* format) : text(format) {
        check_format<Arguments...>(format);
    }
};

// Prepares the console for Windows-1251 text where the platform has a switch for it, and takes
// the signals that must leave the terminal as it was.
void console_start();

// Formats like printf, on Windows-1251 text, and writes the result to the console. It knows %s,
// %d and %c, each with an optional width of decimal digits that right-aligns with blanks in
// front (a longer text is never cut), and %%. The bytes of `format` are the program's own text,
// those that a conversion brings in are data: a byte that is not printable shows as '?', and
// only the program's own '\n' ends a line. The format is checked against the arguments at
// compile time.
template <typename... Arguments>
void console_print(CheckedFormat<std::type_identity_t<Arguments>...> format,
                   const Arguments&... arguments);

// The same on a format known only at run time, with its arguments in an array; a conversion it
// does not know, or one whose argument is missing, is printed as it stands.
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

// Writes one line to standard error (or to the memory set below). A progress line is erased
// and what waits for standard output is written first, so that the error comes last. Allocates
// nothing, so that it can tell that memory ran out.
void console_report_error(std::string_view line);

// A text of the system's in UTF-8, such as a folder's name, as a line of console_report_error
// shows it: read as typed text is ('?' for a character that Windows-1251 lacks), then shown as
// data is, in the terminal's encoding ('?' for each byte that is not printable, a line end
// included), so that it cannot drive the terminal.
std::string console_shown_system_text(std::string_view utf8);

// Reports `line` as console_report_error does and ends the program with status 1.
[[noreturn]] void console_exit_with_error(const char* line);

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
