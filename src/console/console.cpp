#include "console/console.h"

#include "console/console_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const ConsoleStreams* streams = &terminal_streams;

// One byte of look-ahead over the input.
constexpr int nothing_looked_at = -2;
int lookahead = nothing_looked_at;
bool input_ended = false;

// Output waits here, already in the terminal's encoding, until the next read, a full buffer, or
// the end.
std::string pending_output;
constexpr std::size_t pending_output_limit = 1 << 16;

std::size_t own_line_ends = 0;

int peek_byte() {
    if (lookahead == nothing_looked_at) {
        lookahead = streams->read_byte();
    }
    return lookahead;
}

int next_byte() {
    const int byte = peek_byte();
    if (byte != -1) {
        lookahead = nothing_looked_at; // the end of input is sticky: it stays looked at
    }
    return byte;
}

const ByteSource input_source{next_byte, peek_byte};

// A character of input as a Windows-1251 byte; -1 once the input has ended.
int read_character() {
    const int character = decode_character(input_source, streams->encoding);
    if (character < 0) {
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
        return -1;
    }
    return read_character();
}

// Reads the rest of a line: its characters go to `line`, `most` of them at the most, and its
// line end is consumed. True when the line ended with a line end, false at the end of input.
bool read_rest_of_line(std::string& line, std::size_t most) {
    for (int byte = peek_byte(); byte >= 0; byte = peek_byte()) {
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

void write_error_line(std::string line) {
    line.push_back('\n');
    streams->write_errors(line.data(), line.size());
}

// Nothing more can reach the user: the dialogue stops instead of running blind. A reader that
// has gone (a closed pipe) is no news to anyone, so that ends quietly.
[[noreturn]] void exit_on_output_failure(int error) {
    streams->end_key_read(); // a flush may fail during a key read
    if (error != EPIPE) {
        write_error_line(std::string("depositors: cannot write to standard output: ") +
                         std::strerror(error));
    }
    std::_Exit(1); // no flushing at exit: it would fail again
}

void use_streams(const ConsoleStreams& chosen) {
    streams = &chosen;
    lookahead = nothing_looked_at;
    input_ended = false;
    pending_output.clear();
    own_line_ends = 0;
}

} // namespace

const ConsoleStreams& console_streams() {
    return *streams;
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
        return -1;
    }
    // The key mode is set before the prompt shows, so a key typed as soon as the prompt is
    // visible is read as a key and not taken, and echoed, by the terminal as part of a line.
    streams->begin_key_read();
    console_flush();
    // A console reads its own key only when no byte is read ahead, which would else be lost.
    const int console_key =
        lookahead == nothing_looked_at ? streams->read_console_key() : no_console_key;
    const int key = console_key != no_console_key ? console_key : read_key_character();
    streams->end_key_read();
    // A console echoes its own keys; a key from the byte stream is echoed here when printable.
    if (console_key == no_console_key && key >= 0x20 && key != 0x7F) {
        const char echoed = static_cast<char>(key);
        append_shown(pending_output, &echoed, 1, Origin::data, streams->encoding);
    }
    return key;
}

bool console_read_line(char* buffer, int size) {
    console_flush();
    if (input_ended || peek_byte() < 0) {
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

void console_report_error(const std::string& line) {
    console_flush();
    write_error_line(line);
}

void console_use_memory(std::string_view input, std::string* output, std::string* errors) {
    use_streams(memory_streams(input, output, errors));
}

void console_use_standard_streams() {
    use_streams(terminal_streams);
}
