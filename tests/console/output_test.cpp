// What reaches the terminal for every byte the program prints.
#include "console/console.h"
#include "console/console_streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

// The UTF-8 form of Windows-1251 bytes 0x80..0xFF, taken from Python's cp1251 codec; 0x98 has
// no character and is shown as '?'. The no-break space (0xA0) and the soft hyphen (0xAD) are
// spelled out because they are invisible.
const char* const high_half_utf8[128] = {
    "Ђ",        "Ѓ", "‚", "ѓ", "„", "…",        "†", "‡", // 0x80
    "€",        "‰", "Љ", "‹", "Њ", "Ќ",        "Ћ", "Џ", // 0x88
    "ђ",        "‘", "’", "“", "”", "•",        "–", "—", // 0x90
    "?",        "™", "љ", "›", "њ", "ќ",        "ћ", "џ", // 0x98
    "\xC2\xA0", "Ў", "ў", "Ј", "¤", "Ґ",        "¦", "§", // 0xA0
    "Ё",        "©", "Є", "«", "¬", "\xC2\xAD", "®", "Ї", // 0xA8
    "°",        "±", "І", "і", "ґ", "µ",        "¶", "·", // 0xB0
    "ё",        "№", "є", "»", "ј", "Ѕ",        "ѕ", "ї", // 0xB8
    "А",        "Б", "В", "Г", "Д", "Е",        "Ж", "З", // 0xC0
    "И",        "Й", "К", "Л", "М", "Н",        "О", "П", // 0xC8
    "Р",        "С", "Т", "У", "Ф", "Х",        "Ц", "Ч", // 0xD0
    "Ш",        "Щ", "Ъ", "Ы", "Ь", "Э",        "Ю", "Я", // 0xD8
    "а",        "б", "в", "г", "д", "е",        "ж", "з", // 0xE0
    "и",        "й", "к", "л", "м", "н",        "о", "п", // 0xE8
    "р",        "с", "т", "у", "ф", "х",        "ц", "ч", // 0xF0
    "ш",        "щ", "ъ", "ы", "ь", "э",        "ю", "я", // 0xF8
};

// What a byte becomes: the program's own text may end a line, data never does.
std::string expected_output_of(int byte, bool own_text) {
    if (byte == '\n' && own_text) {
        return "\n";
    }
    if (byte < 0x20 || byte == 0x7F) {
        return "?"; // control bytes never reach the terminal
    }
    if (byte < 0x80) {
        return std::string(1, static_cast<char>(byte));
    }
    return high_half_utf8[byte - 0x80];
}

template <typename... Arguments>
std::string printed(CheckedFormat<std::type_identity_t<Arguments>...> format,
                    const Arguments&... arguments) {
    std::string output;
    std::string errors;
    console_use_memory("", &output, &errors);
    console_print<Arguments...>(format, arguments...);
    console_flush();
    console_use_standard_streams();
    return output;
}

// A text ends at its first zero byte, so no zero byte of data reaches the output.
TEST(ConsoleOutput, EveryByteOfDataIsShownByTheOutputRule) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char text[] = {static_cast<char>(byte), '\0'};
        EXPECT_EQ(printed("%s", text), expected_output_of(byte, false));
    }
}

// Every byte but '%' and 0 as a format of its own, handed to console_print's run-time half as
// console_print hands a checked one.
TEST(ConsoleOutput, EveryByteOfTheProgramsOwnTextIsShownByTheOutputRule) {
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '%') {
            continue; // a conversion, not text
        }
        SCOPED_TRACE(byte);
        const char format[] = {static_cast<char>(byte), '\0'};
        std::string output;
        std::string errors;
        console_use_memory("", &output, &errors);
        console_print_checked(format, nullptr);
        console_flush();
        console_use_standard_streams();
        EXPECT_EQ(output, expected_output_of(byte, true));
    }
}

TEST(ConsoleOutput, KnownCharactersAndAnEscapeSequence) {
    EXPECT_EQ(printed("%s", "\xC4\xE5\xF0\xE5\xE2\xEE \xA8\xB8"), "Дерево Ёё");
    EXPECT_EQ(printed("%s", "\x88 \xB0 \xB9"), "€ ° №");
    // A crafted text cannot clear the screen or ring the bell.
    EXPECT_EQ(printed("%s", "\x1B[2J\a\r\x98\x7F"), "?[2J????");
}

TEST(ConsoleOutput, FormatsWidthsOnWindows1251Bytes) {
    // Five Cyrillic letters are five bytes wide, so one blank pads them to six.
    EXPECT_EQ(printed("%6s|%6d|", "\xD1\xF3\xEC\xEC\xE0", 65535), " Сумма| 65535|");
}

// A data file's line end would start a line of the data's own, looking like a table row.
TEST(ConsoleOutput, ALineEndInDataIsShownAndTheWidthStays) {
    EXPECT_EQ(printed("|%32s|\n", "Evil\n|Forged row"), "|                Evil?|Forged row|\n");
    EXPECT_EQ(printed("%s\n", "\n\r\n"), "???\n");
}

TEST(ConsoleOutput, CountsTheLineEndsOfItsOwnTextOnly) {
    std::string output;
    std::string errors;
    console_use_memory("", &output, &errors);
    console_print("a\n%s\n", "b\nc");
    console_print("%s|%d\n\n", "\n", 7);
    EXPECT_EQ(console_own_line_ends(), 4u);
    // The own text before a conversion keeps its line end; the data's is shown.
    console_flush();
    EXPECT_EQ(output, "a\nb?c\n?|7\n\n");
    console_use_memory("", &output, &errors);
    EXPECT_EQ(console_own_line_ends(), 0u);
    console_use_standard_streams();
}

template <typename... Arguments>
void expect_pads_as_printf(CheckedFormat<std::type_identity_t<Arguments>...> format,
                           const Arguments&... arguments) {
    SCOPED_TRACE(format.text);
    char expected[256];
    std::snprintf(expected, sizeof expected, format.text, arguments...);
    EXPECT_EQ(printed<Arguments...>(format, arguments...), printed("%s", expected));
}

// Texts and numbers without control bytes come out as printf writes them.
TEST(ConsoleOutput, PadsAsPrintfDoes) {
    expect_pads_as_printf("|%32s|%6d|", "\xC8\xE2\xE0\xED\xEE\xE2", 0);
    expect_pads_as_printf("%8s|%6d|", "01.02.99", 65535);
    expect_pads_as_printf("%3s%3d", "longer than three", -2147483647 - 1);
    expect_pads_as_printf("%s Y/N : %d", "", -1);
    expect_pads_as_printf("%1s%1d", "x", 12);
    expect_pads_as_printf("100 %s%d", "of", 100);
    expect_pads_as_printf("%22s|%d", "\xC0\xE4\xE2\xEE\xEA\xE0\xF2       ", 2147483647);
    expect_pads_as_printf("%0s|%12d", "", 7);
}

TEST(ConsoleOutput, LongTextIsPrintedWhole) {
    const std::string long_text(1000, '\xC0');
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        expected += "А";
    }
    EXPECT_EQ(printed("%s\n", long_text.c_str()), expected + "\n");
}

// A long table must reach the terminal while it is printed, not all at once at the next read:
// the console holds back at most 64 KiB before it writes them out.
TEST(ConsoleOutput, ALongTableArrivesWhileItIsPrinted) {
    constexpr std::size_t held_back_at_most = 64 * 1024;
    std::string output;
    std::string errors;
    console_use_memory("", &output, &errors);
    std::string expected;
    for (int sum = 0; expected.size() < 16 * held_back_at_most; ++sum) {
        console_print("|%32s|%6d|\n", "x", sum);
        char row[64];
        std::snprintf(row, sizeof row, "|%32s|%6d|\n", "x", sum);
        expected += row;
    }
    // No read and no flush yet: all but the last buffer's worth has arrived, in order.
    EXPECT_GE(output.size() + held_back_at_most, expected.size());
    EXPECT_TRUE(expected.compare(0, output.size(), output) == 0) << "what arrived is not the start";
    console_flush();
    EXPECT_TRUE(output == expected) << "the whole table did not arrive";
    console_use_standard_streams();
}

// A text of the system's is read as typed UTF-8 and shown as data, rewritten where it lies: a
// character shown as long as it was, the text after it not yet read, must come out whole.
TEST(ConsoleOutput, ATextOfTheSystemsIsShownAsDataInPlace) {
    const auto repeated = [](const std::string& piece) {
        std::string text;
        for (int i = 0; i < 20000; ++i) {
            text += piece;
        }
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        std::string shown;
        std::string shown_in_windows_1251;
    } cases[] = {
        {"plain", "/home/user", "/home/user", "/home/user"},
        {"Cyrillic and three-byte characters as they are", "/Данные/€№", "/Данные/€№",
         "/\xC4\xE0\xED\xED\xFB\xE5/\x88\xB9"},
        {"characters that Windows-1251 lacks", "日本 é", "?? ?", "?? ?"},
        {"ill-formed UTF-8, one '?' a maximal subpart", "\xD0\xE2\x82 \xD0Я\xF0\x9F", "?? ?Я?",
         "?? ?\xDF?"},
        {"controls that could drive the terminal", "red\x1B[31m\ntwo\xC2\x9B", "red?[31m?two?",
         "red?[31m?two?"},
        {"nothing", "", "", ""},
        {"longer than any buffer of the console's", repeated("Ё€a"), repeated("Ё€a"),
         repeated("\xA8\x88"
                  "a")},
    };
    std::string output;
    std::string errors;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        console_use_memory("", &output, &errors);
        std::string text = test.text;
        console_show_system_text(text);
        EXPECT_TRUE(text == test.shown) << text.substr(0, 100);
        // A Windows console is shown the Windows-1251 bytes themselves.
        ConsoleStreams windows_console = memory_streams("", &output, &errors);
        windows_console.encoding = Encoding::windows_1251;
        console_use_streams(windows_console);
        text = test.text;
        console_show_system_text(text);
        EXPECT_TRUE(text == test.shown_in_windows_1251) << text.substr(0, 100);
    }
    console_use_standard_streams();
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
}

} // namespace
