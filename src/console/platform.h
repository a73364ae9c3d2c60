// What each platform gives the console: its byte streams, its terminal modes and the encoding
// its terminal speaks. One implementation per platform; nothing outside console/ includes this.
#pragma once

#include <cstddef>
#include <string>

// A stream of input bytes with one byte of look-ahead; -1 at the end of input or on failure.
struct ByteSource {
    int (*next)();
    int (*peek)();
};

void platform_start();

// The standard streams. Writing returns 0, or the error number of the write that failed.
int platform_read_input_byte();
int platform_write_output(const char* bytes, std::size_t length);
void platform_write_error(const std::string& line);

// A keystroke read straight from an interactive console that echoes it itself, as a
// Windows-1251 byte; no_console_key when the key is to come from the byte stream instead.
constexpr int no_console_key = -2;
int platform_read_console_key();

// Around one keystroke read from the standard input: a terminal is switched to reading single
// keys without echo, and back.
void platform_begin_key_read();
void platform_end_key_read();

// During a key read from a terminal: the byte that terminal takes as the end of input (its
// end-of-file character, usually Ctrl-D), which its key mode no longer turns into the end; -1
// otherwise, and where no such byte is set.
int platform_end_of_input_key();

// Appends the terminal's form of one Windows-1251 byte that may be shown.
void platform_encode_output(unsigned char byte, std::string& out);

// Decodes one character of input to its Windows-1251 byte ('?' when it has none); -1 at the end.
int platform_decode_input(const ByteSource& source);
