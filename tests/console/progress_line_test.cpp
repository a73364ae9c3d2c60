// The progress line on a terminal of the test's own, with a clock the test moves: when the line
// starts, how often it is redrawn, its padding, its time left, its erasing and its width.
#include "console/console.h"
#include "console/console_streams.h"
#include "console/progress_line.h"
#include "console/windows_1251.h"
#include "support/test_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;

// The terminal of these tests, which they also call `terminal`.
TestTerminal& terminal = test_terminal;

const char* const sorting = "Сортировка"_cp1251;

class ProgressLine : public testing::Test {
  protected:
    void SetUp() override {
        terminal = TestTerminal{};
        console_use_streams(test_terminal_streams);
    }
    void TearDown() override {
        progress_line_finish();
        console_use_standard_streams();
    }
    // A report `ms` milliseconds into the step.
    static void advance_at(int ms, std::int32_t done, std::int32_t total) {
        terminal.clock = milliseconds(ms);
        progress_line_advance(done, total);
    }
    // What standard error has received since the last call.
    std::string written() {
        std::string recent = terminal.errors.substr(taken);
        taken = terminal.errors.size();
        return recent;
    }
    std::size_t taken = 0;
};

// The texts between carriage returns, as the terminal has them on its one line.
std::vector<std::string> drawn_lines(const std::string& errors) {
    std::vector<std::string> lines;
    for (std::size_t at = errors.find('\r'); at != std::string::npos;) {
        const std::size_t next = errors.find('\r', at + 1);
        lines.push_back(errors.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }
    return lines;
}

// The columns a UTF-8 text takes: one for each character.
std::size_t columns_of(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST_F(ProgressLine, StartsOnlyOnceTheStepHasRunForMoreThanASecond) {
    progress_line_start(sorting);
    advance_at(0, 0, 100);
    advance_at(500, 10, 100);
    advance_at(1000, 20, 100);
    EXPECT_EQ(written(), "");
    advance_at(1001, 20, 100);
    EXPECT_EQ(written(), "\rСортировка: 20 %, осталось около 4 с");
}

TEST_F(ProgressLine, ShowsNothingUnlessInputAndErrorsAreBothTerminals) {
    const bool cases[][2] = {{false, true}, {true, false}, {false, false}};
    for (const auto& [input, errors] : cases) {
        SCOPED_TRACE(testing::Message() << "input " << input << ", errors " << errors);
        terminal = TestTerminal{};
        terminal.input_is_terminal = input;
        terminal.errors_are_terminal = errors;
        progress_line_start(sorting);
        advance_at(1500, 30, 100);
        advance_at(5000, 90, 100);
        progress_line_finish();
        EXPECT_EQ(terminal.errors, "");
        // Not even the echo is touched: a file of errors means nobody watches a line.
        EXPECT_TRUE(terminal.events.empty());
    }
}

TEST_F(ProgressLine, IsRedrawnAtMostFourTimesASecond) {
    progress_line_start(sorting);
    // A report every 10 ms, each with another share, for two seconds after the first second.
    for (int ms = 1010; ms <= 3010; ms += 10) {
        advance_at(ms, ms / 40, 100);
    }
    const std::vector<milliseconds>& times = terminal.error_times;
    ASSERT_GE(times.size(), 8u);
    EXPECT_LE(times.size(), 9u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], milliseconds(250)) << "draw " << i;
    }
}

TEST_F(ProgressLine, IsRedrawnOnlyWhenItsTextChanges) {
    progress_line_start(sorting);
    advance_at(2000, 50, 100);
    advance_at(2400, 50, 100); // the same share, the time left 2.4 s: still "около 2 с"
    EXPECT_EQ(drawn_lines(written()),
              std::vector<std::string>{"Сортировка: 50 %, осталось около 2 с"});
}

TEST_F(ProgressLine, BlanksCoverTheEndOfALongerText) {
    progress_line_start(sorting);
    advance_at(1100, 10, 100); // 9.9 s left
    EXPECT_EQ(written(), "\rСортировка: 10 %, осталось около 10 с");
    advance_at(1400, 14, 100); // 8.6 s left: one character shorter
    EXPECT_EQ(written(), "\rСортировка: 14 %, осталось около 9 с ");
    advance_at(1700, 100, 100); // done: no time left
    EXPECT_EQ(written(), "\rСортировка: 100 %" + std::string(20, ' '));
}

struct TimeLeftCase {
    int ms;
    std::int32_t done;
    std::int32_t total;
    const char* shown;
};

TEST_F(ProgressLine, TellsTheTimeLeftAtThePaceSoFar) {
    const TimeLeftCase cases[] = {
        {2000, 50, 100, "Сортировка: 50 %, осталось около 2 с"},
        {1500, 98, 100, "Сортировка: 98 %, осталось около 1 с"}, // 0.03 s shows as 1 s
        {10000, 1, 3, "Сортировка: 33 %, осталось около 20 с"},
        {1250, 1, 4, "Сортировка: 25 %, осталось около 4 с"},  // 3.75 s rounds up
        {3000, 1, 6, "Сортировка: 16 %, осталось около 15 с"}, // the share rounds down
        {1200, 0, 100, "Сортировка: 0 %"},                     // no pace yet
        {3000, 100, 100, "Сортировка: 100 %"},
        {4000, 1, 2147483647, "Сортировка: 0 %, осталось около 8589934584 с"},
        {60000, 2147483646, 2147483647, "Сортировка: 99 %, осталось около 1 с"},
    };
    for (const TimeLeftCase& test : cases) {
        SCOPED_TRACE(test.shown);
        terminal.clock = milliseconds(0);
        progress_line_start(sorting);
        advance_at(test.ms, test.done, test.total);
        EXPECT_EQ(drawn_lines(written()), std::vector<std::string>{test.shown});
        progress_line_finish();
        written();
    }
}

TEST_F(ProgressLine, FinishErasesTheWidestTextShownAndRestoresTheEcho) {
    progress_line_start(sorting);
    EXPECT_EQ(terminal.events, std::vector<std::string>{"quiet"});
    advance_at(1100, 10, 100);
    EXPECT_EQ(columns_to_erase(), 37u); // what a signal blanks while the line is up
    advance_at(1700, 100, 100);
    EXPECT_EQ(columns_to_erase(), 37u);
    written();
    progress_line_finish();
    EXPECT_EQ(written(), "\r" + std::string(37, ' ') + "\r");
    EXPECT_EQ(columns_to_erase(), 0u);
    EXPECT_EQ(terminal.events.back(), "restore");
    progress_line_finish(); // no step: nothing more
    EXPECT_EQ(written(), "");
}

TEST_F(ProgressLine, ASignalDuringADrawBlanksAllThatItWrites) {
    progress_line_start(sorting);
    advance_at(1100, 10, 100); // the first line
    advance_at(1400, 14, 100); // a shorter one, padded to the first one's width
    terminal.columns = 20;
    advance_at(1700, 40, 100); // the shorter text on a narrower terminal
    const std::size_t expected[] = {37, 37, 19};
    ASSERT_EQ(terminal.error_writes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(terminal.error_writes[i]);
        // The write is a carriage return and the columns it covers.
        EXPECT_EQ(columns_of(terminal.error_writes[i]) - 1, expected[i]);
        EXPECT_EQ(terminal.erase_columns_at_writes[i], expected[i]);
    }
}

TEST_F(ProgressLine, AShortStepWritesNothingAndRestoresTheEcho) {
    progress_line_start(sorting);
    advance_at(900, 90, 100);
    progress_line_finish();
    EXPECT_EQ(terminal.errors, "");
    EXPECT_EQ(terminal.events, (std::vector<std::string>{"quiet", "restore"}));
}

// The rows asked for before a long step reach the screen at its start, not when the line first
// shows a second later, nor at the step's end.
TEST_F(ProgressLine, WritesOutWhatWaitsForStandardOutputAtTheStart) {
    console_print("prompt");
    progress_line_start(sorting);
    EXPECT_EQ(terminal.output, "prompt");
    advance_at(1100, 10, 100);
    EXPECT_EQ(terminal.output, "prompt");
    EXPECT_EQ(terminal.events, (std::vector<std::string>{"output", "quiet", "errors"}));
}

struct WidthCase {
    int columns;
    const char* shown; // nullptr: no line at all
};

TEST_F(ProgressLine, NeverWiderThanTheTerminalLeavesRoomFor) {
    // The whole text takes 37 columns; without the time left, 16. The last column stays free,
    // so the cursor never reaches the place where the terminal wraps.
    const WidthCase cases[] = {
        {0, "Сортировка: 37 %, осталось около 19 с"}, // a terminal that does not say: 80
        {200, "Сортировка: 37 %, осталось около 19 с"},
        {38, "Сортировка: 37 %, осталось около 19 с"},
        {37, "Сортировка: 37 %"},
        {30, "Сортировка: 37 %"},
        {17, "Сортировка: 37 %"},
        {16, nullptr},
        {1, nullptr},
    };
    for (const WidthCase& test : cases) {
        SCOPED_TRACE(test.columns);
        terminal = TestTerminal{};
        terminal.columns = test.columns;
        progress_line_start(sorting);
        advance_at(11100, 37, 100); // 18.9 s left
        const std::vector<std::string> lines = drawn_lines(terminal.errors);
        progress_line_finish();
        if (test.shown == nullptr) {
            EXPECT_EQ(terminal.errors, "") << "nothing drawn, nothing erased";
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{test.shown});
        }
        for (const std::string& line : drawn_lines(terminal.errors)) {
            EXPECT_LE(columns_of(line), static_cast<std::size_t>(std::max(test.columns, 80) - 1));
            if (test.columns > 0) {
                EXPECT_LT(columns_of(line), static_cast<std::size_t>(test.columns)) << line;
            }
        }
    }
}

TEST_F(ProgressLine, ATerminalMadeNarrowerGetsTheShorterText) {
    progress_line_start(sorting);
    advance_at(1100, 10, 100);
    written();
    terminal.columns = 20;
    advance_at(1400, 40, 100);
    // Blanks cover the longer text only as far as the narrower terminal reaches.
    EXPECT_EQ(written(), "\rСортировка: 40 %   ");
    progress_line_finish();
    EXPECT_EQ(written(), "\r" + std::string(19, ' ') + "\r");
}

std::string erased_on_signal;

// A signal handler's write: a byte at a time, as short writes may come.
long append_erased(OutputStream stream, const char* bytes, std::size_t) {
    erased_on_signal += stream == OutputStream::errors ? *bytes : '!';
    return 1;
}

TEST(ProgressErase, ASignalWritesTheEraseOfTheColumnsLastGiven) {
    const std::pair<std::size_t, std::string> cases[] = {
        {37, "\r" + std::string(37, ' ') + "\r"},
        {0, ""}, // no line up
        {1, "\r \r"},
        {widest_progress_line + 50, "\r" + std::string(widest_progress_line, ' ') + "\r"},
    };
    for (const auto& [columns, erase] : cases) {
        SCOPED_TRACE(columns);
        erased_on_signal.clear();
        set_columns_to_erase(columns);
        write_erase_of_the_line_up(append_erased);
        EXPECT_EQ(erased_on_signal, erase);
    }
    set_columns_to_erase(0);
}

} // namespace
