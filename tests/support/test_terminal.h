// A terminal of the test's own under the console: the keys typed at it and when they come, what
// standard output and standard error receive and in which order, the mode switches asked of it,
// the line it would show again on a resume, and a clock that the test moves, or that moves by a
// step at every reading.
#pragma once

#include "console/console_streams.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TestTerminal {
    bool input_is_terminal = true;
    bool errors_are_terminal = true;
    int columns = 80;
    std::string typed; // read as it comes, then the end of input
    std::size_t typed_read = 0;
    // Where in `typed` the person pauses: the bytes from there on come later than the bytes of
    // one key do, and no read returns bytes from both sides of a pause.
    std::vector<std::size_t> pauses;
    // Keys as a console that reads its own gives them (a Windows console): when there are any,
    // every key comes from here, then the end of input.
    std::vector<int> console_keys;
    std::size_t console_keys_read = 0;
    std::chrono::milliseconds clock{0};
    std::chrono::milliseconds clock_step{0}; // added to the clock before each reading
    std::string output;
    std::string errors;
    std::string screen; // output and errors together, as they were written
    // "output", "errors", "key", "quiet", "restore", and "read" for each wait for input
    std::vector<std::string> events;
    std::vector<std::chrono::milliseconds> error_times;
    std::vector<std::string> error_writes;
    std::vector<std::size_t> erase_columns_at_writes; // what a signal during each would blank
    std::string shown_again_on_resume;                // what a resume would show now
    std::vector<std::string> shown_again_at_reads;    // what a resume would show at each wait
};

inline TestTerminal test_terminal;

namespace test_terminal_side {

inline bool paused_at(std::size_t position) {
    return std::find(test_terminal.pauses.begin(), test_terminal.pauses.end(), position) !=
           test_terminal.pauses.end();
}
inline void note_wait() {
    test_terminal.events.emplace_back("read");
    test_terminal.shown_again_at_reads.push_back(test_terminal.shown_again_on_resume);
}
// What was typed, up to the next pause.
inline std::size_t read_typed(char* bytes, std::size_t size) {
    note_wait();
    std::size_t length = 0;
    while (length < size && test_terminal.typed_read < test_terminal.typed.size() &&
           (length == 0 || !paused_at(test_terminal.typed_read))) {
        bytes[length++] = test_terminal.typed[test_terminal.typed_read++];
    }
    return length;
}
inline bool typed_arrives_within(int) {
    return test_terminal.typed_read == test_terminal.typed.size() ||
           !paused_at(test_terminal.typed_read);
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
inline int read_console_key() {
    if (test_terminal.console_keys.empty()) {
        return no_console_key; // keys come through the byte stream, as on a POSIX terminal
    }
    note_wait();
    if (test_terminal.console_keys_read == test_terminal.console_keys.size()) {
        return end_of_input;
    }
    return test_terminal.console_keys[test_terminal.console_keys_read++];
}
inline void begin_key_read() {
    test_terminal.events.emplace_back("key");
}
inline void begin_quiet_input() {
    test_terminal.events.emplace_back("quiet");
}
inline void restore_mode() {
    test_terminal.events.emplace_back("restore");
}
inline void show_again_on_resume(std::string_view line) {
    test_terminal.shown_again_on_resume = line;
}
inline std::chrono::steady_clock::time_point now() {
    test_terminal.clock += test_terminal.clock_step;
    return std::chrono::steady_clock::time_point{} + test_terminal.clock;
}

} // namespace test_terminal_side

inline const ConsoleStreams test_terminal_streams{
    .read_some = test_terminal_side::read_typed,
    .input_arrives_within = test_terminal_side::typed_arrives_within,
    .write_some = test_terminal_side::write_some,
    .input_is_terminal = test_terminal_side::input_is_terminal,
    .errors_are_terminal = test_terminal_side::errors_are_terminal,
    .error_columns = test_terminal_side::error_columns,
    .read_console_key = test_terminal_side::read_console_key,
    .begin_key_read = test_terminal_side::begin_key_read,
    .begin_quiet_input = test_terminal_side::begin_quiet_input,
    .restore_mode = test_terminal_side::restore_mode,
    .show_again_on_resume = test_terminal_side::show_again_on_resume,
    .now = test_terminal_side::now,
};
