// The console's text: what the program's Windows-1251 bytes look like on a terminal, and what
// typed bytes become. Nothing here reads or writes a stream; console.h does that with this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a terminal speaks: UTF-8 (POSIX terminals, and the memory streams of tests and fuzzers)
// or Windows-1251 itself (a Windows console switched to code page 1251).
enum class Encoding { utf8, windows_1251 };

// Where printed bytes come from. Only the program's own text may end a line: a line end in data
// would let a data file add lines that look like the program's.
enum class Origin { own_text, data };

// The one printable rule: a byte a terminal shows as a character of its own. Control bytes
// (below 0x20, and 0x7F) could drive the terminal, and 0x98 has no character.
constexpr bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}
constexpr bool is_printable(unsigned char byte) {
    return !is_control(byte) && byte != 0x98;
}

// The most bytes one Windows-1251 byte takes in any encoding, as append_shown writes it.
inline constexpr std::size_t widest_shown_byte = 4;

// Writes Windows-1251 text at `out` in the terminal's encoding and returns the end of what it
// wrote; `out` has room for widest_shown_byte bytes a byte of text. A byte that is not
// printable becomes '?', so data can never drive the terminal; only a '\n' of the program's own
// text ends a line.
char* append_shown(char* out, const char* text, std::size_t length, Origin origin,
                   Encoding encoding);

// What a read returns once the input has ended (or failed).
inline constexpr int end_of_input = -1;

// A stream of input bytes with one byte of look-ahead; each returns a byte or end_of_input.
struct ByteSource {
    int (*next)();
    int (*peek)();
};

// Reads one character of input in `encoding` as its Windows-1251 byte: '?' when the code page
// has none or the UTF-8 is ill-formed (one '?' for each maximal ill-formed subpart, and a byte
// that cannot continue a sequence is left for the next character); end_of_input at the end.
int decode_character(const ByteSource& source, Encoding encoding);

// A UTF-8 text from outside the program, such as a folder's name, in Windows-1251, read as
// decode_character reads typed UTF-8: '?' for a character that the code page lacks and for each
// maximal ill-formed subpart.
std::string windows_1251_of_utf8(std::string_view text);
