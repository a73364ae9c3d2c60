#include "console/console.h"

#include "console/console_streams.h"
#include "console/console_text.h"
#include "console/progress_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

const ConsoleStreams* streams = &terminal_streams;

// One byte of look-ahead over the input; the end of input, once looked at, stays looked at.
bool byte_looked_at = false;
int looked_at_byte = end_of_input;
bool input_ended = false;

// Output waits here, already in the terminal's encoding, until the next read, a full buffer, or
// the end.
std::string pending_output;
constexpr std::size_t pending_output_limit = 1 << 16;

std::size_t own_line_ends = 0;

int peek_byte() {
    if (!byte_looked_at) {
        looked_at_byte = streams->read_byte();
        byte_looked_at = true;
    }
    return looked_at_byte;
}

int next_byte() {
    const int byte = peek_byte();
    byte_looked_at = byte == end_of_input;
    return byte;
}

const ByteSource input_source{next_byte, peek_byte};

// A character of input as a Windows-1251 byte; end_of_input once the input has ended.
int read_character() {
    const int character = decode_character(input_source, streams->encoding);
    if (character == end_of_input) {
        input_ended = true;
    }
    return character;
}

// A key from the byte stream. A terminal that reads single keys no longer turns its
// end-of-file character into the end of input, so the console does.
int read_key_character() {
    const int end_key = streams->end_of_input_key();
    if (end_key >= 0 && peek_byte() == end_key) {
        next_byte();
        input_ended = true;
        return end_of_input;
    }
    return read_character();
}

// Reads the rest of a line: its characters go to `line`, `most` of them at the most, and its
// line end is consumed. True when the line ended with a line end, false at the end of input.
bool read_rest_of_line(std::string& line, std::size_t most) {
    for (int byte = peek_byte(); byte != end_of_input; byte = peek_byte()) {
        if (byte == '\n') {
            next_byte();
            return true;
        }
        const int character = read_character();
        if (line.size() < most) {
            line.push_back(static_cast<char>(character));
        }
    }
    return false;
}

void write_error_line(std::string_view line) {
    streams->write_errors(line.data(), line.size());
    streams->write_errors("\n", 1);
}

// Nothing more can reach the user: the dialogue stops instead of running blind. A reader that
// has gone (a closed pipe) is no news to anyone, so that ends quietly.
[[noreturn]] void exit_on_output_failure(int error) {
    streams->restore_mode(); // a flush may fail during a key read or a long step
    if (error != EPIPE) {
        const std::string_view cause = "depositors: cannot write to standard output: ";
        streams->write_errors(cause.data(), cause.size());
        write_error_line(std::strerror(error));
    }
    std::_Exit(1); // no flushing at exit: it would fail again
}

// A run of printed text: a stretch of the format itself, or what one conversion brings in,
// right-aligned to `width` with blanks in front; a longer text is never cut.
struct FormatPiece {
    const char* bytes = nullptr;
    std::size_t length = 0;
    Origin origin = Origin::own_text;
    std::size_t width = 0;
};

// Reads a format piece by piece.
struct FormatReader {
    const char* position;
    const FormatArgument* arguments;
    std::size_t argument_count;
    std::size_t next_argument = 0;
    char converted[16]{}; // the digits of a %d, or the character of a %c
};

// A conversion as written: '%', an optional width, and the letter that names it.
struct Conversion {
    std::size_t width = 0;
    char letter = '\0';
    const char* end = nullptr; // just past the letter
};

Conversion conversion_at(const char* percent) {
    Conversion conversion;
    const char* at = percent + 1;
    for (; *at >= '0' && *at <= '9'; ++at) {
        conversion.width = conversion.width * 10 + static_cast<std::size_t>(*at - '0');
    }
    conversion.letter = *at;
    conversion.end = *at == '\0' ? at : at + 1;
    return conversion;
}

// Whether the reader replaces the conversion by data; otherwise it is text as it stands.
bool is_replaced_by_data(const FormatReader& reader, const Conversion& conversion) {
    if (conversion.letter == '%') {
        return true;
    }
    const bool known =
        conversion.letter == 's' || conversion.letter == 'd' || conversion.letter == 'c';
    return known && reader.next_argument < reader.argument_count;
}

// The next piece of the format; false once it has none left.
bool read_format_piece(FormatReader& reader, FormatPiece& piece) {
    const char* start = reader.position;
    const char* at = start;
    for (; *at != '\0'; ++at) {
        if (*at == '%' && is_replaced_by_data(reader, conversion_at(at))) {
            break;
        }
    }
    if (at != start) {
        piece = FormatPiece{start, static_cast<std::size_t>(at - start), Origin::own_text, 0};
        reader.position = at;
        return true;
    }
    if (*at == '\0') {
        return false;
    }
    const Conversion conversion = conversion_at(at);
    piece = FormatPiece{reader.converted, 0, Origin::data, conversion.width};
    if (conversion.letter == '%') {
        piece.bytes = "%";
        piece.length = 1;
    } else {
        const FormatArgument& argument = reader.arguments[reader.next_argument++];
        if (conversion.letter == 's') {
            piece.bytes = argument.text;
            piece.length = std::strlen(argument.text);
        } else if (conversion.letter == 'd') {
            char* const converted = reader.converted;
            piece.length = static_cast<std::size_t>(
                std::to_chars(converted, converted + sizeof reader.converted, argument.number).ptr -
                converted);
        } else {
            reader.converted[0] = static_cast<char>(argument.number);
            piece.length = 1;
        }
    }
    reader.position = conversion.end;
    return true;
}

// Appends a piece as the terminal shows it: the blanks in front, then the bytes.
void append_piece(std::string& out, const FormatPiece& piece, Encoding encoding) {
    if (piece.length < piece.width) {
        out.append(piece.width - piece.length, ' '); // a blank is one byte in every encoding
    }
    append_shown(out, piece.bytes, piece.length, piece.origin, encoding);
}

} // namespace

const ConsoleStreams& console_streams() {
    return *streams;
}

void console_use_streams(const ConsoleStreams& chosen) {
    streams = &chosen;
    byte_looked_at = false;
    looked_at_byte = end_of_input;
    input_ended = false;
    pending_output.clear();
    own_line_ends = 0;
}

void console_start() {
    terminal_start();
}

void console_print_arguments(const char* format, const FormatArgument* arguments,
                             std::size_t count) {
    FormatReader reader{format, arguments, count};
    FormatPiece piece;
    while (read_format_piece(reader, piece)) {
        if (piece.origin == Origin::own_text) {
            own_line_ends +=
                static_cast<std::size_t>(std::count(piece.bytes, piece.bytes + piece.length, '\n'));
        }
        append_piece(pending_output, piece, streams->encoding);
        if (pending_output.size() >= pending_output_limit) {
            console_flush();
        }
    }
}

std::size_t console_own_line_ends() {
    return own_line_ends;
}

void console_flush() {
    if (pending_output.empty()) {
        return;
    }
    if (const int error = streams->write_output(pending_output.data(), pending_output.size());
        error != 0) {
        exit_on_output_failure(error);
    }
    pending_output.clear();
}

int console_read_key() {
    if (input_ended) {
        console_flush();
        return end_of_input;
    }
    // The key mode is set before the prompt shows, so a key typed as soon as the prompt is
    // visible is read as a key and not taken, and echoed, by the terminal as part of a line.
    streams->begin_key_read();
    console_flush();
    // A console reads its own key only when no byte is read ahead, which would else be lost.
    const int console_key = byte_looked_at ? no_console_key : streams->read_console_key();
    const int key = console_key != no_console_key ? console_key : read_key_character();
    streams->restore_mode();
    // A console echoes its own keys; a key from the byte stream is echoed here when printable.
    if (console_key == no_console_key && key != end_of_input &&
        is_printable(static_cast<unsigned char>(key))) {
        const char echoed = static_cast<char>(key);
        append_shown(pending_output, &echoed, 1, Origin::data, streams->encoding);
    }
    return key;
}

bool console_read_line(char* buffer, int size) {
    console_flush();
    if (input_ended || peek_byte() == end_of_input) {
        input_ended = true;
        return false;
    }
    // One character more than the buffer can take tells a line that is held whole, whose last
    // character may be a '\r' to drop, from a longer one.
    const auto room = static_cast<std::size_t>(size);
    std::string line;
    const bool ended_by_newline = read_rest_of_line(line, room + 1);
    if (ended_by_newline && line.size() <= room && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const std::size_t kept = std::min({line.find('\0'), line.size(), room - 1});
    line.copy(buffer, kept);
    buffer[kept] = '\0';
    return true;
}

bool console_input_ended() {
    return input_ended;
}

void console_report_error(std::string_view line) {
    progress_line_finish();
    console_flush();
    write_error_line(line);
}

std::string console_shown_system_text(std::string_view utf8) {
    const std::string text = windows_1251_of_utf8(utf8);
    std::string shown;
    append_shown(shown, text.data(), text.size(), Origin::data, streams->encoding);
    return shown;
}

void console_exit_with_error(const char* line) {
    console_report_error(line);
    std::exit(1);
}

void console_use_memory(std::string_view input, std::string* output, std::string* errors) {
    console_use_streams(memory_streams(input, output, errors));
}

void console_use_standard_streams() {
    console_use_streams(terminal_streams);
}
