// What reaches the terminal for every byte the program prints.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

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

std::string expected_output_of(int byte) {
    if (byte == '\n') {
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

std::string printed(const char* format, const auto&... arguments) {
    std::string output;
    std::string errors;
    console_use_memory("", &output, &errors);
    console_print(format, arguments...);
    console_flush();
    console_use_standard_streams();
    return output;
}

TEST(ConsoleOutput, EveryByteIsShownByTheOutputRule) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(printed("%c", byte), expected_output_of(byte));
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

TEST(ConsoleOutput, LongTextIsPrintedWhole) {
    const std::string long_text(1000, '\xC0');
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        expected += "А";
    }
    EXPECT_EQ(printed("%s\n", long_text.c_str()), expected + "\n");
}

} // namespace
