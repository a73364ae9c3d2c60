// Typed lines: up to the line end, decoded, cut at a zero byte, at most 99 characters kept.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr int line_size = 100; // the dialogue's buffers: 99 characters and a terminator

// What one whole input produced: the lines in reading order, what the console wrote meanwhile, and
// whether it reported the end of input after the failing read.
struct LinesRead {
    std::vector<std::string> lines;
    std::string output;
    bool ended = false;
};

// Reads lines until the end of input.
LinesRead lines_of(const std::string& input) {
    LinesRead result;
    std::string errors;
    console_use_memory(input, &result.output, &errors);
    char line[line_size];
    // An empty line still counts as a successful read, so "\n\r\n\n" gives three empty strings;
    // only a read that finds no input left ends the loop.
    while (console_read_line(line, line_size)) {
        result.lines.emplace_back(line);
    }
    // Asked while the memory input is still in place, before the switch back to the standard
    // streams.
    result.ended = console_input_ended();
    // Pushes out held-back text, so that an unwanted echo would show up in `output`.
    console_flush();
    console_use_standard_streams();
    return result;
}

// Repeats whole strings, not bytes: 150 times the two-byte "я" is 300 bytes of input. Zero times
// gives the empty string.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// `input` is UTF-8 and `lines` holds Windows-1251 bytes. `input` is a std::string so that a case
// can contain zero bytes, given with the s suffix.
struct LineCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

// Defined above the table because its initializers copy these strings, and dynamic initialization
// within a source file runs from top to bottom.
const std::string a98 = repeated("a", 98);
const std::string a99 = repeated("a", 99);

const LineCase line_cases[] = {
    {"line feed ends a line", "abc\ndef\n", {"abc", "def"}},
    {"one carriage return before the line feed is dropped", "abc\r\n", {"abc"}},
    {"only one carriage return is dropped", "abc\r\r\n", {"abc\r"}},
    {"a carriage return elsewhere stays", "a\rb\n", {"a\rb"}},
    {"empty lines", "\n\r\n\n", {"", "", ""}},
    {"last line without a line end", "abc\ndef", {"abc", "def"}},
    {"carriage return kept at the end of the last line", "abc\r", {"abc\r"}},
    {"carriage return alone as the last line", "\r", {"\r"}},
    {"nothing at all", "", {}},
    {"Cyrillic arrives as Windows-1251", "Петров П.П.\n", {"\xCF\xE5\xF2\xF0\xEE\xE2 \xCF.\xCF."}},
    {"ill-formed and foreign characters become one '?' each",
     "\xD0\xE2\x82 😀\xC2\x85\n",
     {"?? ??"}},
    {"lead byte cut off by the line end", "\xD0\nx\n", {"?", "x"}},
    {"lead byte cut off by the carriage return", "\xD0\r\n", {"?"}},
    {"text ends at a zero byte", "ab\0cd\r\n"s, {"ab"}},
    {"zero byte first", "\0abc\n"s, {""}},
    {"zero byte after a carriage return", "\r\0\r\n"s, {"\r"}},
    {"98 characters", a98 + "\n", {a98}},
    {"99 characters", a99 + "\n", {a99}},
    {"100 characters: the last is discarded", a99 + "b\nnext\n", {a99, "next"}},
    {"101 characters: the rest is discarded", a99 + "bc\nnext\n", {a99, "next"}},
    {"99 characters and CR LF", a99 + "\r\n", {a99}},
    {"100 characters and CR LF", a99 + "b\r\n", {a99}},
    {"98 characters and a carriage return at the end", a98 + "\r", {a98 + "\r"}},
    {"99 characters and a carriage return at the end", a99 + "\r", {a99}},
    {"a long line of Cyrillic counts characters, not bytes",
     repeated("я", 150) + "\n",
     {repeated("\xFF", 99)}},
    {"a zero byte beyond the limit changes nothing", a99 + "bb\0c\n"s, {a99}},
};

TEST(ConsoleLines, FollowTheLineRules) {
    for (const LineCase& test : line_cases) {
        SCOPED_TRACE(test.name);
        const LinesRead read = lines_of(test.input);
        EXPECT_EQ(read.lines, test.lines);
        EXPECT_TRUE(read.ended);
        EXPECT_EQ(read.output, "") << "the terminal echoes a line, the program never does";
    }
}

// The text has no line end, so reading it uses up the input, yet the end is reported only once a
// further read has failed. Keys then see the same end.
TEST(ConsoleLines, EndOfInputOnlyAfterTheLastLine) {
    std::string output;
    std::string errors;
    console_use_memory("last", &output, &errors);
    char line[line_size];
    ASSERT_TRUE(console_read_line(line, line_size));
    EXPECT_STREQ(line, "last");
    EXPECT_FALSE(console_input_ended());
    EXPECT_FALSE(console_read_line(line, line_size));
    EXPECT_TRUE(console_input_ended());
    EXPECT_EQ(console_read_key(), -1);
    console_use_standard_streams();
}

// There is no flush between the print and the check, so the prompt can be in `output` only if it
// was written out by the time the read returned.
TEST(ConsoleLines, PromptIsWrittenBeforeTheRead) {
    std::string output;
    std::string errors;
    console_use_memory("x\n", &output, &errors);
    console_print("\xC2\xE2\xE5\xE4\xE8\xF2\xE5: ");
    char line[line_size];
    ASSERT_TRUE(console_read_line(line, line_size));
    EXPECT_EQ(output, "Введите: ");
    console_use_standard_streams();
}

} // namespace
