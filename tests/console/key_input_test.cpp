// Keystrokes: one UTF-8 character of input each, turned into its Windows-1251 byte; at a
// terminal, one key for all the bytes or codes that the terminal sends for it.
#include "console/console.h"
#include "console/console_streams.h"
#include "support/test_terminal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr int q = '?';

// Reads keys from the streams the console is pointed at until the end of input, then points it
// back at the standard streams.
std::vector<int> keys_until_the_end() {
    std::vector<int> keys;
    for (int key = console_read_key(); key >= 0; key = console_read_key()) {
        keys.push_back(key);
    }
    console_flush();
    console_use_standard_streams();
    return keys;
}

// Reads keys until the end of input.
std::vector<int> keys_of(const std::string& input, std::string* echoed = nullptr) {
    std::string output;
    std::string errors;
    console_use_memory(input, &output, &errors);
    const std::vector<int> keys = keys_until_the_end();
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

// Reads keys at the test's terminal until the end of input; `echoed` gets what they showed.
std::vector<int> keys_at_terminal(std::string* echoed = nullptr) {
    console_use_streams(test_terminal_streams);
    const std::vector<int> keys = keys_until_the_end();
    if (echoed != nullptr) {
        *echoed = test_terminal.output;
    }
    return keys;
}

struct TerminalKeyCase {
    const char* name;
    std::string typed;
    std::vector<std::size_t> pauses; // where in `typed` the person pauses
    std::vector<int> keys;
    const char* echoed;
};

constexpr int esc = 0x1B;

const TerminalKeyCase terminal_key_cases[] = {
    {"Up, then n", "\x1B[An", {3}, {esc, 'n'}, "n"},
    {"Up, then n typed at once", "\x1B[An", {}, {esc, 'n'}, "n"},
    {"F1 as ESC O P", "\x1BOP", {}, {esc}, ""},
    {"arrows of the keypad mode", "\x1BOA\x1BOB", {}, {esc, esc}, ""},
    {"Ctrl-Up", "\x1B[1;5Ay", {}, {esc, 'y'}, "y"},
    {"F5 and Delete", "\x1B[15~\x1B[3~", {}, {esc, esc}, ""},
    {"the Linux console's F1", "\x1B[[Ay", {}, {esc, 'y'}, "y"},
    {"Alt-y", "\x1By", {}, {esc}, ""},
    {"Alt with a Cyrillic letter", "\x1BНn", {3}, {esc, 'n'}, "n"},
    {"Alt-Up", "\x1B\x1B[A", {}, {esc}, ""},
    {"two arrows typed back to back", "\x1B[A\x1B[B", {}, {esc, esc}, ""},
    {"a lone Escape, then n", "\x1Bn", {1}, {esc, 'n'}, "n"},
    {"a lone Escape at the end of input", "\x1B", {}, {esc}, ""},
    {"Escape, then an arrow's bytes typed later", "\x1B[A", {1}, {esc, '[', 'A'}, "[A"},
    {"a sequence whose end comes later", "\x1B[1;5A", {4}, {esc, '5', 'A'}, "5A"},
    {"a byte that continues no sequence", "\x1B[\x01n", {}, {esc, 0x01, 'n'}, "n"},
};

// Whatever a terminal sends for one key is one wrong answer, none of its bytes echoed; what a
// person types later is a key of its own.
TEST(ConsoleTerminalKeys, AKeyOfSeveralBytesIsOneKey) {
    for (const TerminalKeyCase& test : terminal_key_cases) {
        SCOPED_TRACE(test.name);
        test_terminal = TestTerminal{};
        test_terminal.typed = test.typed;
        test_terminal.pauses = test.pauses;
        std::string echoed;
        EXPECT_EQ(keys_at_terminal(&echoed), test.keys);
        EXPECT_EQ(echoed, test.echoed);
    }
}

// A pipe or a file has no keys, only bytes: each is read as it comes.
TEST(ConsoleTerminalKeys, AnEscapeSequenceFromAPipeIsBytes) {
    test_terminal = TestTerminal{};
    test_terminal.input_is_terminal = false;
    test_terminal.typed = "\x1B[A\x1BOP";
    std::string echoed;
    EXPECT_EQ(keys_at_terminal(&echoed), (std::vector<int>{esc, '[', 'A', esc, 'O', 'P'}));
    EXPECT_EQ(echoed, "[AOP");
}

// A console that reads its own keys (Windows) gives a key without a character as Escape: one
// wrong answer, no echo. Its keys are echoed as the byte stream's are: 0x98, which has no
// character, as '?'.
TEST(ConsoleTerminalKeys, AConsolesOwnKeysAreEchoedAsTheByteStreamsAre) {
    test_terminal = TestTerminal{};
    test_terminal.console_keys = {esc, 'n', 0x98, 0xFF, '\r', '\t', 0x03, 0xE0};
    std::string echoed;
    EXPECT_EQ(keys_at_terminal(&echoed), test_terminal.console_keys);
    EXPECT_EQ(echoed, "n?яа");
    EXPECT_EQ(test_terminal.console_keys_read, test_terminal.console_keys.size());
}

// On Windows a pipe's bytes are Windows-1251 as they are: 0x98 is a key, echoed as '?'.
TEST(ConsoleTerminalKeys, AnUnshowableByteOfWindows1251IsEchoedAsAQuestionMark) {
    test_terminal = TestTerminal{};
    test_terminal.input_is_terminal = false;
    test_terminal.typed = "\x98\xFFy";
    ConsoleStreams windows_pipe = test_terminal_streams;
    windows_pipe.encoding = Encoding::windows_1251;
    console_use_streams(windows_pipe);
    EXPECT_EQ(console_read_key(), 0x98);
    EXPECT_EQ(console_read_key(), 0xFF);
    EXPECT_EQ(console_read_key(), 'y');
    console_flush();
    console_use_standard_streams();
    EXPECT_EQ(test_terminal.output, "?\xFFy");
}

TEST(ConsoleTerminalKeys, AConsoleThatFailsHasEndedForGood) {
    test_terminal = TestTerminal{};
    test_terminal.console_keys = {'x'};
    test_terminal.console_keys_read = 1;
    console_use_streams(test_terminal_streams);
    EXPECT_EQ(console_read_key(), -1);
    EXPECT_TRUE(console_input_ended());
    EXPECT_EQ(console_read_key(), -1);
    EXPECT_EQ(test_terminal.console_keys_read, 1u);
    console_use_standard_streams();
}

// A key typed the moment the prompt shows must find the key mode in force, or the terminal
// takes it, and echoes it, as part of a line.
TEST(ConsoleTerminalKeys, TheKeyModeIsSwitchedBeforeThePromptIsWritten) {
    test_terminal = TestTerminal{};
    test_terminal.typed = "y";
    console_use_streams(test_terminal_streams);
    console_print("Y/N : ");
    EXPECT_EQ(console_read_key(), 'y');
    console_use_standard_streams();
    EXPECT_EQ(test_terminal.events, (std::vector<std::string>{"key", "output", "read", "restore"}));
}

// What a resume after a stop shows again is the line that the read waits at, as the screen has
// it: since the last line end written, or since the line end that the terminal echoed after a
// typed line. Nothing is shown again between reads, nor for a line too long to keep.
TEST(ConsoleTerminalKeys, AReadHandsTheLineItWaitsAtToBeShownAgainOnAResume) {
    test_terminal = TestTerminal{};
    test_terminal.typed = "x"
                          "abc\n"
                          "n";
    test_terminal.pauses = {1, 5}; // each answer typed once its prompt shows
    console_use_streams(test_terminal_streams);
    console_print("\xC4\xE0? Y/N : "); // "Да? Y/N : "
    EXPECT_EQ(console_read_key(), 'x');
    EXPECT_EQ(test_terminal.shown_again_on_resume, "");
    console_print("\nName: ");
    char line[100];
    ASSERT_TRUE(console_read_line(line, sizeof line));
    console_print("[%s] not found", line);
    console_print("More? Y/N : ");
    EXPECT_EQ(console_read_key(), 'n');
    const std::string long_line(1100, 'z');
    console_print("%s", long_line.c_str());
    EXPECT_EQ(console_read_key(), -1);
    console_use_standard_streams();
    EXPECT_EQ(
        test_terminal.shown_again_at_reads,
        (std::vector<std::string>{"Да? Y/N : ", "Name: ", "[abc] not foundMore? Y/N : ", ""}));
}

// Typed lines that come from elsewhere are not echoed: the prompts run on along one line.
TEST(ConsoleTerminalKeys, WithoutATerminalsEchoTheLineRunsOn) {
    test_terminal = TestTerminal{};
    test_terminal.input_is_terminal = false;
    test_terminal.typed = "abc\nn";
    test_terminal.pauses = {4};
    console_use_streams(test_terminal_streams);
    console_print("Name: ");
    char line[100];
    ASSERT_TRUE(console_read_line(line, sizeof line));
    console_print("More? Y/N : ");
    EXPECT_EQ(console_read_key(), 'n');
    console_use_standard_streams();
    EXPECT_EQ(test_terminal.shown_again_at_reads,
              (std::vector<std::string>{"Name: ", "Name: More? Y/N : "}));
}

} // namespace
