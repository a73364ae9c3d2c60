#include "console/console_streams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

namespace {

// The erase's first bytes: a carriage return, then a blank for each column a line can take.
constexpr auto erase_bytes = [] {
    std::array<char, widest_progress_line + 1> bytes{};
    bytes.fill(' ');
    bytes[0] = '\r';
    return bytes;
}();

std::atomic<std::size_t> columns_of_the_line_up{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

struct Memory {
    std::string_view input;
    std::size_t position = 0;
    std::string* output = nullptr;
    std::string* errors = nullptr;
};

Memory memory;

std::size_t read_memory(char* bytes, std::size_t size) {
    const std::size_t length = memory.input.copy(bytes, size, memory.position);
    memory.position += length;
    return length;
}

long write_memory(OutputStream stream, const char* bytes, std::size_t length) {
    (stream == OutputStream::output ? memory.output : memory.errors)->append(bytes, length);
    return static_cast<long>(length);
}

constexpr ConsoleStreams streams_in_memory{.read_some = read_memory, .write_some = write_memory};

} // namespace

int write_whole(WriteCall write_some, OutputStream stream, const char* bytes, std::size_t length) {
    while (length > 0) {
        const long written = write_some(stream, bytes, length);
        if (written <= 0) {
            return written < 0 ? static_cast<int>(-written) : EIO;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

void write_progress_erase(std::size_t columns, WriteCall write_some) {
    write_whole(write_some, OutputStream::errors, erase_bytes.data(),
                std::min(columns, widest_progress_line) + 1);
    write_whole(write_some, OutputStream::errors, "\r", 1);
}

void set_columns_to_erase(std::size_t columns) {
    columns_of_the_line_up = columns;
}

std::size_t columns_to_erase() {
    return columns_of_the_line_up;
}

void write_erase_of_the_line_up(WriteCall write_some) {
    if (const std::size_t columns = columns_of_the_line_up; columns > 0) {
        write_progress_erase(columns, write_some);
    }
}

std::chrono::steady_clock::time_point steady_clock_now() {
    return std::chrono::steady_clock::now();
}

bool no_terminal::is_terminal() {
    return false;
}

bool no_terminal::input_arrives_within(int) {
    return false;
}

int no_terminal::columns() {
    return 0;
}

int no_terminal::console_key() {
    return no_console_key;
}

void no_terminal::switch_mode() {}

int no_terminal::end_of_input_key() {
    return -1;
}

void no_terminal::show_again_on_resume(std::string_view) {}

const ConsoleStreams& memory_streams(std::string_view input, std::string* output,
                                     std::string* errors) {
    memory = Memory{input, 0, output, errors};
    return streams_in_memory;
}
