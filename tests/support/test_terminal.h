// A terminal of the test's own under the console: the keys typed at it, what standard output and
// standard error receive and in which order, the mode switches asked of it, and a clock that
// the test moves, or that moves by a step at every reading.
#pragma once

#include "console/console_streams.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct TestTerminal {
    bool input_is_terminal = true;
    bool errors_are_terminal = true;
    int columns = 80;
    std::string typed; // read byte by byte, then the end of input
    std::size_t typed_read = 0;
    std::chrono::milliseconds clock{0};
    std::chrono::milliseconds clock_step{0}; // added to the clock before each reading
    std::string output;
    std::string errors;
    std::string screen;              // output and errors together, as they were written
    std::vector<std::string> events; // "output", "errors", "quiet", "restore"
    std::vector<std::chrono::milliseconds> error_times;
    std::vector<std::string> error_writes;
    std::vector<std::size_t> erase_columns_at_writes; // what a signal during each would blank
};

inline TestTerminal test_terminal;

namespace test_terminal_side {

inline std::size_t read_typed(char* bytes, std::size_t size) {
    const std::size_t length = test_terminal.typed.copy(bytes, size, test_terminal.typed_read);
    test_terminal.typed_read += length;
    return length;
}
inline long write_some(OutputStream stream, const char* bytes, std::size_t length) {
    test_terminal.screen.append(bytes, length);
    if (stream == OutputStream::output) {
        test_terminal.output.append(bytes, length);
        test_terminal.events.emplace_back("output");
    } else {
        test_terminal.errors.append(bytes, length);
        test_terminal.events.emplace_back("errors");
        test_terminal.error_times.push_back(test_terminal.clock);
        test_terminal.error_writes.emplace_back(bytes, length);
        test_terminal.erase_columns_at_writes.push_back(columns_to_erase());
    }
    return static_cast<long>(length);
}
inline bool input_is_terminal() {
    return test_terminal.input_is_terminal;
}
inline bool errors_are_terminal() {
    return test_terminal.errors_are_terminal;
}
inline int error_columns() {
    return test_terminal.columns;
}
inline void begin_quiet_input() {
    test_terminal.events.emplace_back("quiet");
}
inline void restore_mode() {
    test_terminal.events.emplace_back("restore");
}
inline std::chrono::steady_clock::time_point now() {
    test_terminal.clock += test_terminal.clock_step;
    return std::chrono::steady_clock::time_point{} + test_terminal.clock;
}

} // namespace test_terminal_side

// Keys come through the byte stream, as on a POSIX terminal.
inline const ConsoleStreams test_terminal_streams{
    .read_some = test_terminal_side::read_typed,
    .write_some = test_terminal_side::write_some,
    .input_is_terminal = test_terminal_side::input_is_terminal,
    .errors_are_terminal = test_terminal_side::errors_are_terminal,
    .error_columns = test_terminal_side::error_columns,
    .begin_quiet_input = test_terminal_side::begin_quiet_input,
    .restore_mode = test_terminal_side::restore_mode,
    .now = test_terminal_side::now,
};
