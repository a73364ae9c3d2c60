// What reaches the terminal for every byte the program prints.
#include "console/console.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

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

// A format of one byte for each byte but 0; formats are checked at compile time, so these are
// constants.
constexpr auto one_byte_formats = [] {
    std::array<std::array<char, 2>, 256> formats{};
    for (std::size_t byte = 0; byte < formats.size(); ++byte) {
        formats[byte] = {static_cast<char>(byte), '\0'};
    }
    return formats;
}();

// A '%' begins a conversion: it is no text of its own.
template <std::size_t byte> void expect_own_byte_shown() {
    if constexpr (byte != 0 && byte != '%') {
        SCOPED_TRACE(byte);
        EXPECT_EQ(printed(one_byte_formats[byte].data()), expected_output_of(byte, true));
    }
}

template <std::size_t... byte> void expect_own_bytes_shown(std::index_sequence<byte...>) {
    (expect_own_byte_shown<byte>(), ...);
}

TEST(ConsoleOutput, EveryByteOfTheProgramsOwnTextIsShownByTheOutputRule) {
    expect_own_bytes_shown(std::make_index_sequence<256>());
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

struct FormatCase {
    const char* format;
    const char* text;
    int number;
};

// Each format is checked at compile time, so the table is a constant and each case a call of
// its own.
constexpr FormatCase pad_cases[] = {
    {"|%32s|%6d|", "\xC8\xE2\xE0\xED\xEE\xE2", 0},
    {"%8s|%6d|", "01.02.99", 65535},
    {"%3s%3d", "longer than three", -2147483647 - 1},
    {"%s Y/N : %d", "", -1},
    {"%1s%1d", "x", 12},
    {"100 %s%d", "of", 100},
    {"%22s|%d", "\xC0\xE4\xE2\xEE\xEA\xE0\xF2       ", 2147483647},
    {"%0s|%12d", "", 7},
};

template <std::size_t... index> void expect_pads_as_printf(std::index_sequence<index...>) {
    const auto expect = [](const FormatCase& test, const std::string& output) {
        SCOPED_TRACE(test.format);
        char expected[256];
        std::snprintf(expected, sizeof expected, test.format, test.text, test.number);
        EXPECT_EQ(output, printed("%s", expected));
    };
    (expect(pad_cases[index],
            printed(pad_cases[index].format, pad_cases[index].text, pad_cases[index].number)),
     ...);
}

// Texts and numbers without control bytes come out as printf writes them.
TEST(ConsoleOutput, PadsAsPrintfDoes) {
    expect_pads_as_printf(std::make_index_sequence<std::size(pad_cases)>());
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

} // namespace
