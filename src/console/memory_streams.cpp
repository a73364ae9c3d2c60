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
        return -1;
    }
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

int no_key() {
    return no_console_key;
}

void no_mode_switch() {}

int no_end_of_input_key() {
    return -1;
}

constexpr ConsoleStreams streams_in_memory{
    .read_byte = read_memory_byte,
    .write_output = write_memory_output,
    .write_errors = write_memory_errors,
    .input_is_terminal = not_a_terminal,
    .errors_are_terminal = not_a_terminal,
    .read_console_key = no_key,
    .begin_key_read = no_mode_switch,
    .end_key_read = no_mode_switch,
    .end_of_input_key = no_end_of_input_key,
    .encoding = Encoding::utf8,
};

} // namespace

const ConsoleStreams& memory_streams(std::string_view input, std::string* output,
                                     std::string* errors) {
    memory = Memory{input, 0, output, errors};
    return streams_in_memory;
}
