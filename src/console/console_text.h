// The console's text half: what the program's Windows-1251 bytes look like on a terminal, and
// how a format and its arguments become pieces of text. Nothing here reads or writes a stream;
// console.h does that with what this offers.
#pragma once

#include "console/utf8.h"

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>

// What a terminal speaks: UTF-8 (POSIX terminals, and the memory streams of tests and fuzzers)
// or Windows-1251 itself (a Windows console switched to code page 1251).
enum class Encoding { utf8, windows_1251 };

// Where printed bytes come from. Only the program's own text may end a line: a line end in data
// would let a data file add lines that look like the program's.
enum class Origin { own_text, data };

// Appends Windows-1251 text in the terminal's encoding. Control bytes, 0x7F and 0x98 become
// '?', so data can never drive the terminal; a '\n' of the program's own text ends a line, a
// '\n' of data becomes '?' too.
void append_shown(std::string& out, const char* text, std::size_t length, Origin origin,
                  Encoding encoding);

// Reads one character of input in `encoding` as its Windows-1251 byte ('?' when the code page
// has none); -1 at the end.
int decode_character(const ByteSource& source, Encoding encoding);

// One argument of a format: the text of a %s, or the value of a %d or %c.
struct FormatArgument {
    const char* text = nullptr;
    int number = 0;

    FormatArgument() = default;
    FormatArgument(const char* argument_text) : text(argument_text) {}
    template <std::integral Number>
    FormatArgument(Number argument_number) : number(static_cast<int>(argument_number)) {}
};

// A run of printed text: a stretch of the format itself, or what one conversion brings in,
// right-aligned to `width` with blanks in front, as printf does; a longer text is never cut.
struct FormatPiece {
    const char* bytes = nullptr;
    std::size_t length = 0;
    Origin origin = Origin::own_text;
    std::size_t width = 0;
};

// Reads a format piece by piece. It knows %s, %d and %c, each with an optional width of decimal
// digits (no flags, no precision), and %%; any other conversion, or one whose argument is
// missing, is printed as it stands.
struct FormatReader {
    const char* position;
    const FormatArgument* arguments;
    std::size_t argument_count;
    std::size_t next_argument = 0;
    char converted[16]{}; // the digits of a %d, or the character of a %c
};

// The next piece of the format; false once it has none left.
bool read_format_piece(FormatReader& reader, FormatPiece& piece);

// Appends a piece as the terminal shows it: the blanks in front, then the bytes.
void append_piece(std::string& out, const FormatPiece& piece, Encoding encoding);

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
