// Keystrokes: one UTF-8 character of input each, turned into its Windows-1251 byte.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr int q = '?';

// Reads keys until the end of input.
std::vector<int> keys_of(const std::string& input, std::string* echoed = nullptr) {
    std::string output;
    std::string errors;
    console_use_memory(input, &output, &errors);
    std::vector<int> keys;
    for (int key = console_read_key(); key >= 0; key = console_read_key()) {
        keys.push_back(key);
    }
    console_flush();
    console_use_standard_streams();
    if (echoed != nullptr) {
        *echoed = output;
    }
    return keys;
}

struct KeyCase {
    const char* name;
    std::string input;
    std::vector<int> keys;
};

// Ill-formed input follows the "maximal subpart" rule, as Python's errors="replace" does (the
// expectations were checked against it): each maximal ill-formed subsequence is one '?', and a
// byte that cannot continue a sequence starts the next character.
const KeyCase key_cases[] = {
    {"ascii and control bytes", "aZ 9\x1B\x7F\t", {'a', 'Z', ' ', '9', 0x1B, 0x7F, '\t'}},
    {"zero byte is a key", "\0y"s, {0, 'y'}},
    {"two-byte letters", "ПяНТ", {0xCF, 0xFF, 0xCD, 0xD2}},
    {"Yo in both cases", "Ёё", {0xA8, 0xB8}},
    {"three-byte characters of the code page", "€№—", {0x88, 0xB9, 0x97}},
    {"no-break space has a byte", "\xC2\xA0", {0xA0}},
    {"characters without a byte", "ß中😀", {q, q, q}},
    {"C1 controls have no byte", "\xC2\x80\xC2\x98\xC2\x9F", {q, q, q}},
    {"overlong two bytes", "\xC0\x80", {q, q}},
    {"overlong three bytes", "\xE0\x80\x80", {q, q, q}},
    {"overlong four bytes", "\xF0\x80\x80\x80", {q, q, q, q}},
    {"surrogate", "\xED\xA0\x80", {q, q, q}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {q, q, q, q}},
    {"bytes that are never leads", "\xF5\xFF\xC1\xBF", {q, q, q, q}},
    {"lone continuation bytes",
     "\x80\xBF"
     "a",
     {q, q, 'a'}},
    {"lead cut off by another lead", "\xD0\xD0\x9F", {q, 0xCF}},
    {"lead cut off by a line end", "\xD0\n", {q, '\n'}},
    {"three-byte sequence cut off after two",
     "\xE2\x82"
     "A",
     {q, 'A'}},
    {"four-byte sequence cut off after three", "\xF0\x9F\x98y", {q, 'y'}},
    {"lead cut off by the end of input", "\xD0", {q}},
    {"three-byte sequence cut off by the end of input", "\xE2\x82", {q}},
    {"four-byte sequence cut off by the end of input", "\xF0\x9F\x98", {q}},
    {"cursor key is three keys", "\x1B[A", {0x1B, '[', 'A'}},
};

TEST(ConsoleKeys, DecodeUtf8ToWindows1251) {
    for (const KeyCase& test : key_cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(keys_of(test.input), test.keys);
    }
}

TEST(ConsoleKeys, EchoesPrintableKeysOnly) {
    std::string echoed;
    // Enter, Esc, Tab, Delete and the zero byte echo nothing; a character without a byte shows
    // as the '?' it became.
    keys_of("a\n\x1B\t\x7F\0Н\xC2\x85 ~"s, &echoed);
    EXPECT_EQ(echoed, "aН? ~");
}

TEST(ConsoleKeys, EndOfInputIsFinal) {
    std::string output;
    std::string errors;
    console_use_memory("y", &output, &errors);
    EXPECT_FALSE(console_input_ended());
    EXPECT_EQ(console_read_key(), 'y');
    EXPECT_FALSE(console_input_ended());
    EXPECT_EQ(console_read_key(), -1);
    EXPECT_TRUE(console_input_ended());
    EXPECT_EQ(console_read_key(), -1);
    char line[100];
    EXPECT_FALSE(console_read_line(line, sizeof line));
    console_use_standard_streams();
}

TEST(ConsoleKeys, KeysAndLinesShareTheInput) {
    std::string output;
    std::string errors;
    // The lead byte before the line cannot be continued by the line's first letter, which is
    // therefore left for the line.
    console_use_memory("y\xD0Петров\nн", &output, &errors);
    char line[100];
    EXPECT_EQ(console_read_key(), 'y');
    EXPECT_EQ(console_read_key(), q);
    ASSERT_TRUE(console_read_line(line, sizeof line));
    EXPECT_STREQ(line, "\xCF\xE5\xF2\xF0\xEE\xE2");
    EXPECT_EQ(console_read_key(), 0xED);
    EXPECT_EQ(console_read_key(), -1);
    console_flush();
    EXPECT_EQ(output, "y?н");
    console_use_standard_streams();
}

} // namespace
