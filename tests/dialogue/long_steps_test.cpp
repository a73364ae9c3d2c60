// A whole run at a terminal whose clock runs fast: the load and the tree build, each long to that
// clock, show their progress lines on standard error and erase them before the program goes
// on, and what was asked for before a step reaches the screen as the step starts.
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "records/record_store.h"
#include "support/data_file_fixture.h"
#include "support/test_records.h"
#include "support/test_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

namespace {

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

    test_terminal = TestTerminal{};
    test_terminal.typed = "y"; // the first listing; the lawyer listing's question meets the end
    // Each reading of the clock finds it 0.6 s later, so that every step lasts over a second.
    test_terminal.clock_step = std::chrono::milliseconds(600);
    console_use_streams(test_terminal_streams);
    const char* const program[] = {"depositors"};
    EXPECT_EQ(program_main(1, program), 0);
    console_use_standard_streams();

    const std::string& screen = test_terminal.screen;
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
