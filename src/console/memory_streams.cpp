/*
 * Runs the console on strings instead of descriptors. memory_streams points the one shared Memory
 * at the caller's input and outputs, and the table's plain functions, which carry no state of
 * their own, reach it there. It must be called before anything is written, as the output pointers
 * start null.
 */
#include "console/console_streams.h"

namespace {

struct Memory {
    std::string_view input;
    std::size_t position = 0;
    std::string* output = nullptr;
    std::string* errors = nullptr;
};

Memory memory;

int read_memory_byte() {
    if (memory.position >= memory.input.size()) {
        return end_of_input;
    }
    // Where char is signed, byte 0xFF would without the cast come back as -1, the same as
    // end_of_input.
    return static_cast<unsigned char>(memory.input[memory.position++]);
}

int write_memory_output(const char* bytes, std::size_t length) {
    memory.output->append(bytes, length);
    return 0;
}

void write_memory_errors(const char* bytes, std::size_t length) {
    memory.errors->append(bytes, length);
}

bool not_a_terminal() {
    return false;
}

int no_columns() {
    return 0;
}

int no_key() {
    return no_console_key;
}

void no_mode_switch() {}

int no_end_of_input_key() {
    return -1;
}

void nothing_to_erase(std::size_t) {}

constexpr ConsoleStreams streams_in_memory{
    .read_byte = read_memory_byte,
    .write_output = write_memory_output,
    .write_errors = write_memory_errors,
    .input_is_terminal = not_a_terminal,
    .errors_are_terminal = not_a_terminal,
    .error_columns = no_columns,
    .read_console_key = no_key,
    .begin_key_read = no_mode_switch,
    .begin_quiet_input = no_mode_switch,
    .restore_mode = no_mode_switch,
    .end_of_input_key = no_end_of_input_key,
    .erase_on_signal = nothing_to_erase,
    .now = steady_clock_now,
    .encoding = Encoding::utf8,
};

} // namespace

const ConsoleStreams& memory_streams(std::string_view input, std::string* output,
                                     std::string* errors) {
    // Reading restarts at 0 on each call; only a view and pointers are kept, so the caller's text
    // and strings must outlive the streams' use.
    memory = Memory{input, 0, output, errors};
    return streams_in_memory;
}
