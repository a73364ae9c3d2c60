#include "console/windows_1251.h"
#include "records/record_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Where the Cyrillic letters lie in code page 866, written as the letters themselves; their
// Windows-1251 bytes come from the console's code page table, not from the recoding rule.
struct DosLetterRun {
    unsigned first_byte;
    const char* letters; // Windows-1251
};

constexpr DosLetterRun dos_letter_runs[] = {
    {0x80, "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_cp1251},
    {0xA0, "абвгдежзийклмноп"_cp1251},
    {0xE0, "рстуфхцчшщъыьэюя"_cp1251},
};

TEST(RecodeDosCyrillic, ConvertsEveryByteValueOnce) {
    // Every other byte stays: ASCII, the box drawing 0xB0..0xDF, and Ё, ё (0xF0, 0xF1) and the
    // rest of 0xF0..0xFF, which Windows-1251 then shows as р, с, ...
    std::array<unsigned char, 256> expected{};
    for (unsigned value = 0; value < 256; ++value) {
        expected[value] = static_cast<unsigned char>(value);
    }
    for (const DosLetterRun& run : dos_letter_runs) {
        for (std::size_t i = 0; run.letters[i] != '\0'; ++i) {
            expected[run.first_byte + i] = static_cast<unsigned char>(run.letters[i]);
        }
    }

    char bytes[256];
    for (unsigned value = 0; value < 256; ++value) {
        bytes[value] = static_cast<char>(value);
    }
    recode_dos_cyrillic(bytes, sizeof bytes);

    std::string wrong;
    for (unsigned value = 0; value < 256; ++value) {
        const auto got = static_cast<unsigned char>(bytes[value]);
        if (got != expected[value]) {
            char line[48];
            std::snprintf(line, sizeof line, " %02X->%02X (want %02X)", value, got,
                          expected[value]);
            wrong += line;
        }
    }
    EXPECT_EQ(wrong, "") << "bytes converted wrongly";
}

TEST(RecodeDosCyrillic, TouchesOnlyTheGivenRange) {
    char bytes[] = {'\x80', '\x80', '\x80', '\x80'};
    recode_dos_cyrillic(bytes + 1, 2);
    EXPECT_EQ(std::memcmp(bytes, "\x80\xC0\xC0\x80", 4), 0);
    recode_dos_cyrillic(bytes, 0);
    EXPECT_EQ(std::memcmp(bytes, "\x80\xC0\xC0\x80", 4), 0);
}

} // namespace
