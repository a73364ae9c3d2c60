// The console's output text: what the program's Windows-1251 bytes look like on a terminal, by
// the one printable rule. Nothing here writes a stream; console.cpp and the progress line write
// what this makes. Typed bytes are read through windows_1251.h.
#pragma once

#include <cstddef>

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

// The room that append_shown needs for each byte of text: it copies this many bytes a byte, and
// keeps one to three of them.
inline constexpr std::size_t widest_shown_byte = 4;

// Writes Windows-1251 text at `out` in the terminal's encoding and returns the end of what it
// wrote; `out` has room for widest_shown_byte bytes a byte of text. A byte that is not
// printable becomes '?', so data can never drive the terminal; only a '\n' of the program's own
// text ends a line.
char* append_shown(char* out, const char* text, std::size_t length, Origin origin,
                   Encoding encoding);
