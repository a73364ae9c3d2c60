// A whole run at a terminal whose clock runs fast: the load and the tree build, each long to that
// clock, show their progress lines on standard error and erase them before the program goes
// on, and what was asked for before a step reaches the screen as the step starts.
#include "console/console.h"
#include "console/console_streams.h"
#include "dialogue/dialogue.h"
#include "records/record_store.h"
#include "support/data_file_fixture.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// What the terminal shows, standard output and standard error in the order they were written,
// and the keys typed at it.
struct FastClockTerminal {
    std::string typed;
    std::size_t read_at = 0;
    std::string screen;
    std::chrono::milliseconds clock{0};
};

FastClockTerminal terminal;

int read_typed_byte() {
    if (terminal.read_at == terminal.typed.size()) {
        return end_of_input;
    }
    return static_cast<unsigned char>(terminal.typed[terminal.read_at++]);
}
int write_to_screen(const char* bytes, std::size_t length) {
    terminal.screen.append(bytes, length);
    return 0;
}
void write_errors_to_screen(const char* bytes, std::size_t length) {
    terminal.screen.append(bytes, length);
}
bool a_terminal() {
    return true;
}
int eighty_columns() {
    return 80;
}
int no_console_key_here() {
    return no_console_key;
}
void no_switch() {}
int no_end_key() {
    return -1;
}
void no_erase(std::size_t) {}
// Each reading of the clock finds it 0.6 s later, so that every step lasts more than a second.
std::chrono::steady_clock::time_point fast_now() {
    terminal.clock += std::chrono::milliseconds(600);
    return std::chrono::steady_clock::time_point{} + terminal.clock;
}

const ConsoleStreams fast_clock_terminal{
    .read_byte = read_typed_byte,
    .write_output = write_to_screen,
    .write_errors = write_errors_to_screen,
    .input_is_terminal = a_terminal,
    .errors_are_terminal = a_terminal,
    .error_columns = eighty_columns,
    .read_console_key = no_console_key_here,
    .begin_key_read = no_switch,
    .begin_quiet_input = no_switch,
    .restore_mode = no_switch,
    .end_of_input_key = no_end_key,
    .erase_on_signal = no_erase,
    .now = fast_now,
    .encoding = Encoding::utf8,
};

using LongSteps = DataFileTest;

TEST_F(LongSteps, TheLoadAndTheBuildShowTheirLinesAndEraseThemBeforeGoingOn) {
    // More than the loader's 64 MiB piece, so that it reports twice; one lawyer.
    constexpr std::size_t records = (std::size_t{64} << 20) / sizeof(Record) + 1;
    const Record record = make_record("Ivanov Ivan", "Petrov P.P.");
    std::string file;
    file.reserve(records * sizeof(Record));
    for (std::size_t i = 0; i < records; ++i) {
        file.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    write_data_file(file);
    file = {};

    terminal = FastClockTerminal{};
    terminal.typed = "y"; // the first listing; the lawyer listing's question meets the end
    console_use_streams(fast_clock_terminal);
    const char* const program[] = {"depositors"};
    EXPECT_EQ(program_main(1, program), 0);
    console_use_standard_streams();

    const std::string& screen = terminal.screen;
    const std::size_t load_line = screen.find("\rЗагрузка: ");
    const std::size_t first_question = screen.find("Вывести начальные записи?");
    const std::size_t last_row = screen.rfind("|Ivanov Ivan");
    const std::size_t build_line = screen.find("\rПостроение дерева: ");
    const std::size_t built = screen.find("Дерево построено");
    ASSERT_NE(load_line, std::string::npos) << screen.substr(0, 400);
    ASSERT_NE(build_line, std::string::npos) << screen.substr(0, 2000);
    ASSERT_NE(built, std::string::npos);
    EXPECT_LT(load_line, first_question);
    EXPECT_LT(last_row, build_line) << "the rows asked for wait behind the build";
    EXPECT_LT(build_line, built);
    // Each line ends erased: blanks over it between carriage returns, just before what follows.
    for (const auto& [line, next] :
         {std::pair{load_line, first_question}, std::pair{build_line, built}}) {
        const std::string before_next = screen.substr(line, next - line);
        ASSERT_GE(before_next.size(), 2u);
        const std::size_t erase = before_next.rfind('\r', before_next.size() - 2);
        EXPECT_EQ(before_next.back(), '\r');
        EXPECT_EQ(before_next.find_first_not_of(' ', erase + 1), before_next.size() - 1)
            << "no erase right before what follows the line";
    }
}

} // namespace
