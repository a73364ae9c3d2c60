#include "console/console.h"

#include "console/platform.h"
#include "console/utf8.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Where the console reads and writes: the standard streams, or memory for tests and fuzzers.
struct MemoryStreams {
    std::string_view input;
    std::size_t position = 0;
    std::string* output = nullptr;
    std::string* errors = nullptr;
};

bool using_memory = false;
MemoryStreams memory;

// One byte of look-ahead over whichever input is in use.
int lookahead = -2; // -2: nothing looked at yet
bool input_ended = false;

// Output waits here, already in the terminal's encoding, until the next read or the end.
std::string pending_output;
constexpr std::size_t pending_output_limit = 1 << 16;

int read_raw_byte() {
    if (!using_memory) {
        return platform_read_input_byte();
    }
    if (memory.position >= memory.input.size()) {
        return -1;
    }
    return static_cast<unsigned char>(memory.input[memory.position++]);
}

int peek_byte() {
    if (lookahead == -2) {
        lookahead = read_raw_byte();
    }
    return lookahead;
}

int next_byte() {
    const int byte = peek_byte();
    if (byte != -1) {
        lookahead = -2; // the end of input is sticky: it stays looked at
    }
    return byte;
}

const ByteSource input_source{next_byte, peek_byte};

// A character of input as a Windows-1251 byte; -1 once the input has ended.
int read_character() {
    const int character = using_memory ? decode_utf8_to_windows_1251(input_source)
                                       : platform_decode_input(input_source);
    if (character < 0) {
        input_ended = true;
    }
    return character;
}

// A key from the byte stream. A terminal that reads single keys no longer turns its
// end-of-file character into the end of input, so the console does.
int read_key_character() {
    const int end_key = using_memory ? -1 : platform_end_of_input_key();
    if (end_key >= 0 && peek_byte() == end_key) {
        next_byte();
        input_ended = true;
        return -1;
    }
    return read_character();
}

// Where printed bytes come from. Only the program's own text may end a line: a line end in
// data would let a data file add lines that look like the program's.
enum class Origin { own_text, data };

bool is_shown_as_question_mark(unsigned char byte, Origin origin) {
    if (byte == '\n') {
        return origin == Origin::data;
    }
    return byte < 0x20 || byte == 0x7F || byte == 0x98;
}

// What every Windows-1251 byte becomes on the way out, worked out once per encoding and origin,
// so that printing costs one look-up a byte and no call. A character takes at most 4 bytes of
// UTF-8.
struct ShownByte {
    char bytes[4];
    std::uint8_t length;
};
using ShownBytes = std::array<ShownByte, 256>;

ShownBytes make_shown_bytes(void (*encode)(unsigned char, std::string&), Origin origin) {
    ShownBytes table{};
    std::string encoded;
    for (unsigned value = 0; value < table.size(); ++value) {
        const auto byte = static_cast<unsigned char>(value);
        encoded.clear();
        encode(is_shown_as_question_mark(byte, origin) ? '?' : byte, encoded);
        ShownByte& shown = table[value];
        shown.length = static_cast<std::uint8_t>(encoded.copy(shown.bytes, sizeof shown.bytes));
    }
    return table;
}

struct ShownTables {
    ShownBytes own_text;
    ShownBytes data;
};

ShownTables make_shown_tables(void (*encode)(unsigned char, std::string&)) {
    return {make_shown_bytes(encode, Origin::own_text), make_shown_bytes(encode, Origin::data)};
}

const ShownBytes& shown_bytes(Origin origin) {
    static const ShownTables in_memory = make_shown_tables(append_utf8_of_windows_1251);
    static const ShownTables on_platform = make_shown_tables(platform_encode_output);
    const ShownTables& tables = using_memory ? in_memory : on_platform;
    return origin == Origin::own_text ? tables.own_text : tables.data;
}

void append_shown(const char* text, std::size_t length, Origin origin) {
    const ShownBytes& table = shown_bytes(origin);
    const std::size_t start = pending_output.size();
    pending_output.resize(start + length * sizeof(ShownByte::bytes));
    char* end = pending_output.data() + start;
    for (std::size_t i = 0; i < length; ++i) {
        const ShownByte& shown = table[static_cast<unsigned char>(text[i])];
        std::memcpy(end, shown.bytes, sizeof shown.bytes);
        end += shown.length;
    }
    pending_output.resize(static_cast<std::size_t>(end - pending_output.data()));
    if (pending_output.size() >= pending_output_limit) {
        console_flush();
    }
}

std::size_t own_line_ends = 0;

// One conversion of a format: the data it brings in, right-aligned to `width` by blanks in
// front, as printf does; a text longer than the width is never cut.
void append_converted(const char* data, std::size_t length, std::size_t width) {
    if (length < width) {
        pending_output.append(width - length, ' '); // a blank is one byte in every encoding
    }
    append_shown(data, length, Origin::data);
}

// Nothing more can reach the user: the dialogue stops instead of running blind. A reader that
// has gone (a closed pipe) is no news to anyone, so that ends quietly.
[[noreturn]] void exit_on_output_failure(int error) {
    platform_end_key_read(); // a flush may fail during a key read
    if (error != EPIPE) {
        platform_write_error(std::string("depositors: cannot write to standard output: ") +
                             std::strerror(error));
    }
    std::_Exit(1); // no flushing at exit: it would fail again
}

} // namespace

void console_start() {
    platform_start();
}

void console_print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const char* own_text = format; // the start of the format's text not yet printed
    const char* position = format;
    while (*position != '\0') {
        if (*position != '%') {
            own_line_ends += *position == '\n' ? 1 : 0;
            ++position;
            continue;
        }
        const char* conversion = position + 1;
        std::size_t width = 0;
        for (; *conversion >= '0' && *conversion <= '9'; ++conversion) {
            width = width * 10 + static_cast<std::size_t>(*conversion - '0');
        }
        char small[16]; // an int in decimal, or one character
        const char* data = small;
        std::size_t length = 0;
        switch (*conversion) {
        case 's':
            data = va_arg(arguments, const char*);
            length = std::strlen(data);
            break;
        case 'd':
            length = static_cast<std::size_t>(
                std::to_chars(small, small + sizeof small, va_arg(arguments, int)).ptr - small);
            break;
        case 'c':
            small[0] = static_cast<char>(va_arg(arguments, int));
            length = 1;
            break;
        case '%':
            data = "%";
            length = 1;
            break;
        default:
            position = conversion; // not a conversion of ours: printed as it stands
            continue;
        }
        append_shown(own_text, static_cast<std::size_t>(position - own_text), Origin::own_text);
        append_converted(data, length, width);
        position = conversion + 1;
        own_text = position;
    }
    append_shown(own_text, static_cast<std::size_t>(position - own_text), Origin::own_text);
    va_end(arguments);
}

std::size_t console_own_line_ends() {
    return own_line_ends;
}

void console_flush() {
    if (pending_output.empty()) {
        return;
    }
    if (using_memory) {
        memory.output->append(pending_output);
    } else if (const int error =
                   platform_write_output(pending_output.data(), pending_output.size());
               error != 0) {
        exit_on_output_failure(error);
    }
    pending_output.clear();
}

void console_finish() {
    console_flush();
}

int console_read_key() {
    if (input_ended) {
        console_flush();
        return -1;
    }
    // The key mode is set before the prompt shows, so a key typed as soon as the prompt is
    // visible is read as a key and not taken, and echoed, by the terminal as part of a line.
    if (!using_memory) {
        platform_begin_key_read();
    }
    console_flush();
    // A console reads its own key only when no byte is read ahead, which would else be lost.
    const int console_key =
        !using_memory && lookahead == -2 ? platform_read_console_key() : no_console_key;
    const int key = console_key != no_console_key ? console_key : read_key_character();
    if (!using_memory) {
        platform_end_key_read();
    }
    if (console_key != no_console_key) {
        return key; // the console has echoed it
    }
    if (key >= 0x20 && key != 0x7F) {
        const char echoed = static_cast<char>(key);
        append_shown(&echoed, 1, Origin::data);
    }
    return key;
}

bool console_read_line(char* buffer, int size) {
    console_flush();
    if (input_ended || peek_byte() < 0) {
        input_ended = true;
        return false;
    }
    // Up to `size` characters are held before the first zero: one more than can be kept, so
    // that a '\r' before the line end can still be dropped.
    const auto limit = static_cast<std::size_t>(size);
    std::string held;
    bool stopped_holding = false;
    bool ended_by_newline = false;
    int last = -1;
    for (;;) {
        const int byte = peek_byte();
        if (byte < 0) {
            break;
        }
        if (byte == '\n') {
            next_byte();
            ended_by_newline = true;
            break;
        }
        last = read_character();
        if (last == 0 || held.size() == limit) {
            stopped_holding = true;
        }
        if (!stopped_holding) {
            held.push_back(static_cast<char>(last));
        }
    }
    if (ended_by_newline && last == '\r' && !stopped_holding) {
        held.pop_back();
    }
    const std::size_t kept = held.size() < limit ? held.size() : limit - 1;
    held.copy(buffer, kept);
    buffer[kept] = '\0';
    return true;
}

bool console_input_ended() {
    return input_ended;
}

void console_report_error(const std::string& line) {
    console_flush();
    if (using_memory) {
        memory.errors->append(line).push_back('\n');
    } else {
        platform_write_error(line);
    }
}

void console_use_memory(std::string_view input, std::string* output, std::string* errors) {
    using_memory = true;
    memory = MemoryStreams{input, 0, output, errors};
    lookahead = -2;
    input_ended = false;
    pending_output.clear();
    own_line_ends = 0;
}

void console_use_standard_streams() {
    using_memory = false;
    memory = MemoryStreams{};
    lookahead = -2;
    input_ended = false;
    pending_output.clear();
    own_line_ends = 0;
}
