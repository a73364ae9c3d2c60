// The console: how the program talks to its user. It prints checked printf-like formats,
// reads single keys and lines, and reports errors, on the program's standard streams or, for
// tests and fuzzers, on memory. Inside, every text is Windows-1251, one byte a character; the
// console translates at the boundary (UTF-8 on POSIX terminals, code page 1251 on Windows) and
// never lets data drive the terminal. It allocates nothing: output waits in a buffer of fixed
// size, a line is read straight into the caller's buffer, and a text of the system's is shown
// in place, in the caller's own string.
//
// The main header of console/, whose other files are:
// - console.cpp: the printing, the reads of keys and lines, and the error lines;
// - windows_1251.h: the code page, the one UTF-8 decoder (typed input, the system's texts) and
//   the _cp1251 literal of the program's own texts;
// - console_text.h, console_text.cpp: what a printed byte looks like, by the printable rule;
// - progress_line.h, progress_line.cpp: a long step's line of progress on standard error;
// - console_streams.h, console_streams.cpp: the streams under the console, and what the
//   platforms share: the write loop, the erase of a progress line, memory's streams;
// - terminal_posix.cpp, terminal_windows.cpp: the platform's terminal, its modes and signals.
#pragma once

#include <concepts>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

// A format is read piece by piece, by its compile-time check and by the printing alike: a
// stretch of the format's own text, or a conversion: '%', an optional width of decimal digits,
// and the letter that names it, s for a text or d for an integer.
enum class FormatPieceKind { own_text, text_argument, number_argument, unknown_conversion };

struct FormatPiece {
    FormatPieceKind kind;
    const char* end;       // just past the piece
    std::size_t width = 0; // a conversion's: blanks in front of a shorter result up to this
};

// The piece that begins at `at`, which is not the format's end.
constexpr FormatPiece format_piece_at(const char* at) {
    FormatPiece piece{FormatPieceKind::own_text, at};
    if (*at != '%') {
        while (*piece.end != '\0' && *piece.end != '%') {
            ++piece.end;
        }
        return piece;
    }
    for (++piece.end; *piece.end >= '0' && *piece.end <= '9'; ++piece.end) {
        piece.width = piece.width * 10 + static_cast<std::size_t>(*piece.end - '0');
    }
    piece.kind = *piece.end == 's'   ? FormatPieceKind::text_argument
                 : *piece.end == 'd' ? FormatPieceKind::number_argument
                                     : FormatPieceKind::unknown_conversion;
    if (*piece.end != '\0') {
        ++piece.end;
    }
    return piece;
}

// What a conversion takes: %s a text, %d an integer that int holds whole (no bool). A wider
// integer is refused rather than cut: its caller knows its range and converts it.
template <typename Argument>
inline constexpr bool is_text_argument = std::is_convertible_v<const Argument&, const char*>;
template <typename Argument>
inline constexpr bool is_number_argument =
    std::is_integral_v<Argument> && !std::is_same_v<Argument, bool>;
template <typename Argument>
inline constexpr bool fits_int =
    std::numeric_limits<std::conditional_t<std::is_integral_v<Argument>, Argument, int>>::digits <=
    std::numeric_limits<int>::digits;

// The program's formats are literals, so the compiler matches their conversions against the
// arguments' types and stops at a mismatch, with the reason in its message.
template <typename... Arguments> consteval void check_format(const char* format) {
    constexpr bool texts[] = {is_text_argument<Arguments>..., false};
    constexpr bool numbers[] = {is_number_argument<Arguments>..., false};
    constexpr bool fitting[] = {fits_int<Arguments>..., false};
    std::size_t used = 0;
    for (const char* at = format; *at != '\0';) {
        const FormatPiece piece = format_piece_at(at);
        at = piece.end;
        if (piece.kind == FormatPieceKind::own_text) {
            continue;
        }
        if (piece.kind == FormatPieceKind::unknown_conversion) {
            throw "a console format knows %s and %d only";
        }
        if (used == sizeof...(Arguments)) {
            throw "this format has more conversions than arguments";
        }
        if (piece.kind == FormatPieceKind::text_argument && !texts[used]) {
            throw "%s takes a text";
        }
        if (piece.kind == FormatPieceKind::number_argument && !numbers[used]) {
            throw "%d takes an integer, not a text or a bool";
        }
        if (piece.kind == FormatPieceKind::number_argument && !fitting[used]) {
            throw "%d takes an integer that int holds whole: convert a wider one first";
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

// One argument of a checked format, as console_print hands it on: the text of a %s, or the
// value of a %d.
struct FormatArgument {
    const char* text = nullptr;
    int number = 0;

    FormatArgument(const char* argument_text) : text(argument_text) {}
    template <std::integral Number>
    requires fits_int<Number> FormatArgument(Number argument_number) : number(argument_number) {}
};

// Prepares the console for Windows-1251 text where the platform has a switch for it, and takes
// the signals that must leave the terminal as it was.
void console_start();

// Formats like printf, on Windows-1251 text, and appends the result to the output that waits.
// It knows %s and %d, each with an optional width of decimal digits that right-aligns with
// blanks in front (a longer text is never cut). The bytes of `format` are the program's own
// text, those that a conversion brings in are data. In both a byte that is not printable shows
// as '?', but for the program's own '\n', which alone ends a line. The format is checked
// against the arguments at compile time.
template <typename... Arguments>
void console_print(CheckedFormat<std::type_identity_t<Arguments>...> format,
                   const Arguments&... arguments);

// Printed text waits in a buffer of 64 KiB, which is written out whenever it is full, before
// every read, as a long step starts at a terminal, and before an error line; console_flush
// writes what waits, and the program calls it last.
void console_flush();

// Reads one keystroke without waiting for Enter. Returns its Windows-1251 byte, or -1 at the
// end of input (or when reading fails). A key that is a character is echoed as data is shown,
// as '?' where Windows-1251 has no character for it; a control key (Enter, Tab, Escape) is not
// echoed. At a POSIX terminal its end-of-file character (usually Ctrl-D) is the end of input;
// from a pipe or a file it is a key like any other, as every byte is, Escape included.
//
// At a terminal a key without a character (Escape, an arrow, a function key, Alt with a key)
// is one key, read as Escape (0x1B) and not echoed, however many bytes it sends. On POSIX it
// is Escape and the bytes that come with it, in the input already or within 50 ms of the one
// before, as far as they form what a terminal sends for one key: '[' and a control sequence
// up to its final byte, the Linux console's "[[" and a letter, 'O' and one byte, or one more
// character for Alt (an Escape too, for Alt with an arrow). A terminal sends the bytes of a
// key at once, and a person takes longer than 50 ms from one key to the next; so Escape and a
// key typed within 50 ms read as Alt with that key. A Windows console tells such keys apart.
int console_read_key();

// Reads one line into `buffer` of `size` bytes: at most size-1 characters, without its line
// end and a '\r' right before it, cut at its first zero character, zero-terminated; the rest of
// a longer line is discarded. False at the end of input.
//
// While a key or a line is awaited at a POSIX terminal, a stop (Ctrl-Z) and a continue show
// the line that the read waits at again (the prompt), as line editors do; a stop from the
// terminal has discarded what was typed of a line.
bool console_read_line(char* buffer, int size);

// True once a read has met the end of input; every later read meets it again.
bool console_input_ended();

// Writes one line to standard error (or to the memory set below), the terminal left as it was
// first: a progress line is erased, the terminal's mode restored, and what waits for standard
// output is written, so that the error comes last. For the lines before the dialogue, and for
// the line that ends the program when memory runs out, which may come in the middle of it.
// Allocates nothing, so that it can tell that memory ran out.
void console_report_error(std::string_view line);

// Makes `text`, a text of the system's in UTF-8 such as a folder's name, what a line of
// console_report_error is to show of it: read as typed text is ('?' for a character that
// Windows-1251 lacks), then shown as data is, in the terminal's encoding ('?' for each byte that
// is not printable, a line end included), so that it cannot drive the terminal. No character
// is shown longer than it was in UTF-8, so the text only shrinks, in place.
void console_show_system_text(std::string& text);

// Reports `line` as console_report_error does and ends the program with status 1.
[[noreturn]] void console_exit_with_error(const char* line);

// console_print's run-time half: `format` has passed check_format against the `arguments`.
// Only console_print calls it, and a test with formats of one byte of text, which pass anyway.
void console_print_checked(const char* format, const FormatArgument* arguments);

template <typename... Arguments>
void console_print(CheckedFormat<std::type_identity_t<Arguments>...> format,
                   const Arguments&... arguments) {
    // The last element only keeps the array from being empty.
    const FormatArgument list[] = {FormatArgument(arguments)..., FormatArgument(0)};
    console_print_checked(format.text, list);
}

// For the tests, the fuzzers and the benchmarks: no step of the program calls these.

// Points the console at memory: input is read from `input`, console output is appended to
// `output`, error lines to `errors`, to run a whole dialogue. Memory speaks UTF-8 on every
// platform, like a POSIX terminal, so a transcript reads the same everywhere; the platform's own
// encoding and line ends apply to the standard streams only. These strings, which the caller
// owns, are all that the console grows.
void console_use_memory(std::string_view input, std::string* output, std::string* errors);

// Points the console back at the standard streams, which it uses from the start.
void console_use_standard_streams();

// The number of line ends that formats have printed since the console was last pointed at
// streams. Tests compare it with the line ends in the output: any other would have come from
// data.
std::size_t console_own_line_ends();
