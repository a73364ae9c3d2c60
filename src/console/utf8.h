// UTF-8, the encoding of POSIX terminals, against Windows-1251, the program's own.
#pragma once

#include <string>

// A stream of input bytes with one byte of look-ahead; -1 at the end of input or on failure.
struct ByteSource {
    int (*next)();
    int (*peek)();
};

// Appends the UTF-8 encoding of the Windows-1251 character `byte` (0x98 excluded).
void append_utf8_of_windows_1251(unsigned char byte, std::string& out);

// Reads one UTF-8 character and returns its Windows-1251 byte, '?' when the code page has none
// or the input is ill-formed (each maximal ill-formed subpart is one '?', and a byte that
// cannot continue a sequence is left for the next character); -1 at the end of input.
int decode_utf8_to_windows_1251(const ByteSource& source);
