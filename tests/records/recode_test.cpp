#include "console/windows_1251.h"
#include "records/recode.h"
#include "records/record_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Where the characters that both code pages hold lie in code page 866, written as the
// characters themselves; their Windows-1251 bytes come from the console's code page table, not
// from the recoding rule.
struct DosCharacterRun {
    unsigned first_byte;
    const char* characters; // Windows-1251
};

constexpr DosCharacterRun dos_character_runs[] = {
    {0x80, "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_cp1251},
    {0xA0, "абвгдежзийклмноп"_cp1251},
    {0xE0, "рстуфхцчшщъыьэюя"_cp1251},
    {0xF0, "ЁёЄєЇїЎў°"_cp1251},
    {0xFA, "·"_cp1251},
    {0xFC, "№¤"_cp1251},
    {0xFF, "\u00A0"_cp1251}, // no-break space
};

// Every byte value's conversion. The others stay: ASCII, the box drawing 0xB0..0xDF, and ∙
// (0xF9), √ (0xFB) and ■ (0xFE), which Windows-1251 lacks.
std::array<unsigned char, 256> expected_conversion() {
    std::array<unsigned char, 256> expected{};
    for (unsigned value = 0; value < 256; ++value) {
        expected[value] = static_cast<unsigned char>(value);
    }
    for (const DosCharacterRun& run : dos_character_runs) {
        for (std::size_t i = 0; run.characters[i] != '\0'; ++i) {
            expected[run.first_byte + i] = static_cast<unsigned char>(run.characters[i]);
        }
    }
    return expected;
}

TEST(RecodeDosCyrillic, ConvertsEveryByteValueOnce) {
    const std::array<unsigned char, 256> expected = expected_conversion();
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

// Byte `position` of round `round`: over the 256 rounds every position takes every value.
char pattern_byte(std::size_t position, unsigned round) {
    return static_cast<char>((round + 37 * position) & 0xFFu);
}

// The loader's recode of whole records, and the table's: name and lawyer converted byte by byte
// as expected_conversion says, sum and date as they were, whatever byte lies where (every value
// at every position), at every start of the block a record may have.
TEST(RecodeDosCyrillic, RecodesRecordsTextsOnlyEverywhere) {
    constexpr std::size_t records = 3;
    const std::array<unsigned char, 256> conversion = expected_conversion();
    std::string wrong;
    for (std::size_t start = 0; start < 16; start += alignof(Record)) {
        for (unsigned round = 0; round < 256; ++round) {
            alignas(16) char fast[16 + records * sizeof(Record)];
            for (std::size_t i = 0; i < sizeof fast; ++i) {
                fast[i] = pattern_byte(i, round);
            }
            alignas(16) char by_table[sizeof fast];
            std::memcpy(by_table, fast, sizeof fast);
            alignas(16) char expected[sizeof fast];
            std::memcpy(expected, fast, sizeof fast);
            for (std::size_t k = 0; k < records; ++k) {
                const std::size_t record = start + k * sizeof(Record);
                for (std::size_t at = record; at < record + sizeof(Record); ++at) {
                    const std::size_t field = at - record;
                    const bool text =
                        field < offsetof(Record, sum) || field >= offsetof(Record, lawyer);
                    if (text) {
                        expected[at] =
                            static_cast<char>(conversion[static_cast<unsigned char>(fast[at])]);
                    }
                }
            }
            recode_record_texts(reinterpret_cast<Record*>(fast + start), records);
            recode_record_texts_by_table(reinterpret_cast<Record*>(by_table + start), records);
            for (const auto& [path, bytes] :
                 {std::pair{"loader", fast}, std::pair{"table", by_table}}) {
                if (std::memcmp(bytes, expected, sizeof expected) != 0 && wrong.size() < 400) {
                    wrong += std::string(" ") + path + " start " + std::to_string(start) +
                             " round " + std::to_string(round);
                }
            }
        }
    }
    EXPECT_EQ(wrong, "");
}

// Not skipped anywhere: where the build holds the vector form and the processor has SSSE3, a
// loader that takes the table instead fails here, though it converts alike.
TEST(RecodeDosCyrillic, LoadsThroughTheVectorFormWhereTheProcessorHasIt) {
#if defined(RECODE_FORM_x86_64)
    const bool expected = __builtin_cpu_supports("ssse3") != 0;
#else
    const bool expected = false;
#endif
    EXPECT_EQ(recode_vector_available(), expected);
}

} // namespace
