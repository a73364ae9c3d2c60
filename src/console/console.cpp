#include "console/console.h"

#include "console/console_streams.h"
#include "console/console_text.h"
#include "console/windows_1251.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

const ConsoleStreams* streams = &terminal_streams;

// Input read ahead of the console's reads, a buffer's worth at the most.
char input_bytes[4096];
std::size_t input_length = 0;
std::size_t input_position = 0;
bool input_at_end = false; // the streams have no more: every later look meets the end
bool input_ended = false;  // a read has returned the end of input

// Output waits here, already in the terminal's encoding, until the next read, a full buffer, a
// long step's start at a terminal, an error line, or the last flush.
char pending_output[1 << 16];
std::size_t pending_length = 0;

std::size_t own_line_ends = 0;

// What standard output shows on its last line: what was written since its last line end, or
// since a line typed at the terminal ended it. A longer line than this is not kept.
struct LastLine {
    char bytes[1024];
    std::size_t length = 0;
    bool kept = true;
};

LastLine last_line;

// How long the bytes of one key may take to come after the byte before.
constexpr int key_bytes_wait_milliseconds = 50;

int peek_byte() {
    if (input_position == input_length && !input_at_end) {
        input_length = streams->read_some(input_bytes, sizeof input_bytes);
        input_position = 0;
        input_at_end = input_length == 0;
    }
    return input_at_end ? end_of_input : static_cast<unsigned char>(input_bytes[input_position]);
}

int next_byte() {
    const int byte = peek_byte();
    input_position += byte != end_of_input ? 1 : 0;
    return byte;
}

bool input_read_ahead() {
    return input_position < input_length || input_at_end;
}

// The next character of a UTF-8 text, with peek and next as windows_1251.h has them, as its
// Windows-1251 byte: '?' where the code page has none and for each maximal ill-formed subpart;
// end_of_input at the end, where `peek` gives it.
template <typename Peek, typename Next> int next_utf8_character(Peek peek, Next next) {
    const int byte = next_windows_1251_byte(peek, next);
    return byte == no_windows_1251_byte ? '?' : byte;
}

// A character of input as a Windows-1251 byte; end_of_input once the input has ended.
int read_character() {
    const int character = streams->encoding == Encoding::utf8
                              ? next_utf8_character(peek_byte, next_byte)
                              : next_byte();
    if (character == end_of_input) {
        input_ended = true;
    }
    return character;
}

// An Escape read from a terminal: the rest of the key that it begins, if any, is read too,
// each byte only if it is there or comes within the wait (see console_read_key).
void read_rest_of_escape_key() {
    bool waited_in_vain = false;
    const auto comes = [&waited_in_vain] {
        waited_in_vain =
            waited_in_vain ||
            !(input_read_ahead() || streams->input_arrives_within(key_bytes_wait_milliseconds));
        return !waited_in_vain && peek_byte() != end_of_input;
    };
    const auto take = [&comes](int lowest, int highest) {
        const bool taken = comes() && peek_byte() >= lowest && peek_byte() <= highest;
        if (taken) {
            next_byte();
        }
        return taken;
    };
    while (take(escape_key, escape_key)) {
    }
    if (take('[', '[')) {
        if (take('[', '[')) {
            take('A', 'Z');
            return;
        }
        while (take(0x20, 0x3F)) {
        }
        take(0x40, 0x7E);
    } else if (take('O', 'O')) {
        take(0x20, 0x7E);
    } else if (comes()) {
        read_character();
    }
}

// A keystroke: from the console where it reads its own, else from the byte stream.
int read_key() {
    // A console reads its own key only when nothing is read ahead, which would else be lost.
    const int console_key = input_read_ahead() ? no_console_key : streams->read_console_key();
    if (console_key != no_console_key) {
        input_ended = console_key == end_of_input; // a console that fails is gone for good
        return console_key;
    }
    // A terminal that reads single keys no longer turns its end-of-file character into the end
    // of input, so the console does.
    const int end_key = streams->end_of_input_key();
    if (end_key >= 0 && peek_byte() == end_key) {
        next_byte();
        input_ended = true;
        return end_of_input;
    }
    const int character = read_character();
    if (character == escape_key && streams->input_is_terminal()) {
        read_rest_of_escape_key();
    }
    return character;
}

// Reads a line into `buffer` of `size` bytes as console_read_line does; false, and nothing
// read, at the end of input.
bool read_line(char* buffer, std::size_t size) {
    if (input_ended || peek_byte() == end_of_input) {
        input_ended = true;
        return false;
    }
    std::size_t length = 0; // of the whole line
    std::size_t kept = 0;   // up to its first zero character, size-1 at the most
    bool zero_met = false;
    bool ended_by_newline = false;
    int character = end_of_input;
    for (int byte = peek_byte(); byte != end_of_input; byte = peek_byte()) {
        if (byte == '\n') {
            next_byte();
            ended_by_newline = true;
            break;
        }
        character = read_character();
        zero_met = zero_met || character == 0;
        if (!zero_met && kept < size - 1) {
            buffer[kept++] = static_cast<char>(character);
        }
        ++length;
    }
    // A '\r' right before the line end goes, from a line that the buffer holds whole: else it
    // is beyond what is kept anyway.
    if (ended_by_newline && character == '\r' && kept == length) {
        --kept;
    }
    buffer[kept] = '\0';
    return true;
}

void append_output(const char* text, std::size_t length, Origin origin) {
    while (length > 0) {
        if (sizeof pending_output - pending_length < widest_shown_byte) {
            console_flush();
        }
        const std::size_t room = (sizeof pending_output - pending_length) / widest_shown_byte;
        const std::size_t piece = std::min(length, room);
        char* const end =
            append_shown(pending_output + pending_length, text, piece, origin, streams->encoding);
        pending_length = static_cast<std::size_t>(end - pending_output);
        text += piece;
        length -= piece;
    }
}

void append_blanks(std::size_t count) {
    static constexpr char blanks[] = "                ";
    while (count > 0) {
        const std::size_t piece = std::min(count, sizeof blanks - 1);
        append_output(blanks, piece, Origin::own_text); // a blank is one byte in every encoding
        count -= piece;
    }
}

void start_last_line() {
    last_line.length = 0;
    last_line.kept = true;
}

void note_written(const char* bytes, std::size_t length) {
    const char* const end = bytes + length;
    const char* const line =
        std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(bytes), '\n').base();
    if (line != bytes) {
        start_last_line();
    }
    const auto added = static_cast<std::size_t>(end - line);
    last_line.kept = last_line.kept && added <= sizeof last_line.bytes - last_line.length;
    if (last_line.kept) {
        std::memcpy(last_line.bytes + last_line.length, line, added);
        last_line.length += added;
    }
}

// The line a read waits at, for the terminal to show again on a resume.
std::string_view waiting_line() {
    return last_line.kept ? std::string_view(last_line.bytes, last_line.length)
                          : std::string_view();
}

void write_error_line(std::string_view line) {
    write_whole(streams->write_some, OutputStream::errors, line.data(), line.size());
    write_whole(streams->write_some, OutputStream::errors, "\n", 1);
}

// Nothing more can reach the user: the dialogue stops instead of running blind. A reader that
// has gone (a closed pipe) is no news to anyone, so that ends quietly.
[[noreturn]] void exit_on_output_failure(int error) {
    streams->restore_mode(); // a flush may fail during a key read or a long step
    if (error != EPIPE) {
        const std::string_view cause = "depositors: cannot write to standard output: ";
        write_whole(streams->write_some, OutputStream::errors, cause.data(), cause.size());
        write_error_line(std::strerror(error));
    }
    std::_Exit(1); // no flushing at exit: it would fail again
}

} // namespace

const ConsoleStreams& console_streams() {
    return *streams;
}

void console_use_streams(const ConsoleStreams& chosen) {
    streams = &chosen;
    input_length = 0;
    input_position = 0;
    input_at_end = false;
    input_ended = false;
    pending_length = 0;
    own_line_ends = 0;
    start_last_line();
}

void console_start() {
    terminal_start();
}

void console_print_checked(const char* format, const FormatArgument* arguments) {
    for (const char* at = format; *at != '\0';) {
        const FormatPiece piece = format_piece_at(at);
        if (piece.kind == FormatPieceKind::own_text) {
            own_line_ends += static_cast<std::size_t>(std::count(at, piece.end, '\n'));
            append_output(at, static_cast<std::size_t>(piece.end - at), Origin::own_text);
        } else {
            const FormatArgument& argument = *arguments++;
            char digits[16];
            const char* text = argument.text;
            std::size_t length = 0;
            if (piece.kind == FormatPieceKind::number_argument) {
                text = digits;
                length = static_cast<std::size_t>(
                    std::to_chars(digits, digits + sizeof digits, argument.number).ptr - digits);
            } else {
                length = std::strlen(text);
            }
            if (length < piece.width) {
                append_blanks(piece.width - length);
            }
            append_output(text, length, Origin::data);
        }
        at = piece.end;
    }
}

std::size_t console_own_line_ends() {
    return own_line_ends;
}

void console_flush() {
    if (pending_length == 0) {
        return;
    }
    if (const int error =
            write_whole(streams->write_some, OutputStream::output, pending_output, pending_length);
        error != 0) {
        exit_on_output_failure(error);
    }
    note_written(pending_output, pending_length);
    pending_length = 0;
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
    streams->show_again_on_resume(waiting_line());
    const int key = read_key();
    streams->show_again_on_resume({});
    streams->restore_mode();
    if (key != end_of_input && !is_control(static_cast<unsigned char>(key))) {
        const char echoed = static_cast<char>(key);
        append_output(&echoed, 1, Origin::data);
    }
    return key;
}

bool console_read_line(char* buffer, int size) {
    console_flush();
    streams->show_again_on_resume(waiting_line());
    const bool read = read_line(buffer, static_cast<std::size_t>(size));
    streams->show_again_on_resume({});
    if (streams->input_is_terminal()) {
        start_last_line(); // the terminal has echoed the line and its end
    }
    return read;
}

bool console_input_ended() {
    return input_ended;
}

void console_report_error(std::string_view line) {
    // As a signal leaves it: the progress line erased, the terminal's own mode back.
    write_erase_of_the_line_up(streams->write_some);
    set_columns_to_erase(0);
    streams->restore_mode();
    console_flush();
    write_error_line(line);
}

void console_show_system_text(std::string& text) {
    std::size_t read = 0;
    std::size_t written = 0;
    const auto peek = [&text, &read] {
        return read < text.size() ? static_cast<unsigned char>(text[read]) : end_of_input;
    };
    const auto next = [&read] { ++read; };
    for (int character = next_utf8_character(peek, next); character != end_of_input;
         character = next_utf8_character(peek, next)) {
        // Shown apart first: append_shown writes widest_shown_byte bytes whatever it keeps.
        const char byte = static_cast<char>(character);
        char shown[widest_shown_byte];
        const auto length = static_cast<std::size_t>(
            append_shown(shown, &byte, 1, Origin::data, streams->encoding) - shown);
        // The character's own UTF-8 again, or one byte ('?', or itself on Windows): never past
        // what has been read.
        std::memcpy(text.data() + written, shown, length);
        written += length;
    }
    text.resize(written);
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
