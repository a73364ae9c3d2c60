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

// Byte `position` of round `round`: over the 256 rounds every position takes every value.
char pattern_byte(std::size_t position, unsigned round) {
    return static_cast<char>((round + 37 * position) & 0xFFu);
}

// The vector code against the byte-at-a-time reference: every length from 0 to 70, from every
// start within a 16-byte lane, every byte value at every position, and the bytes around the
// range untouched.
TEST(RecodeDosCyrillic, AgreesWithTheByteAtATimeReferenceEverywhere) {
    constexpr std::size_t guard = 16, longest = 70;
    std::string wrong;
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t length = 0; length <= longest; ++length) {
            for (unsigned round = 0; round < 256; ++round) {
                char fast[guard + longest + guard];
                for (std::size_t i = 0; i < sizeof fast; ++i) {
                    fast[i] = pattern_byte(i, round);
                }
                char reference[sizeof fast];
                std::memcpy(reference, fast, sizeof fast);
                recode_dos_cyrillic(fast + start, length);
                recode_text_by_table(reference + start, length);
                if (std::memcmp(fast, reference, sizeof fast) != 0 && wrong.size() < 400) {
                    wrong += " start " + std::to_string(start) + " length " +
                             std::to_string(length) + " round " + std::to_string(round) + ";";
                }
            }
        }
    }
    EXPECT_EQ(wrong, "");
}

// The loader's recode of whole records: name and lawyer converted as the reference converts
// them, sum and date as they were, whatever byte lies where, at every start of the block a
// record may have.
TEST(RecodeDosCyrillic, RecodesRecordsAsTheReferenceDoes) {
    constexpr std::size_t records = 3;
    std::string wrong;
    for (std::size_t start = 0; start < 16; start += alignof(Record)) {
        for (unsigned round = 0; round < 256; ++round) {
            alignas(16) char fast[16 + records * sizeof(Record)];
            for (std::size_t i = 0; i < sizeof fast; ++i) {
                fast[i] = pattern_byte(i, round);
            }
            alignas(16) char reference[sizeof fast];
            std::memcpy(reference, fast, sizeof fast);
            recode_record_texts(reinterpret_cast<Record*>(fast + start), records);
            recode_record_texts_by_table(reinterpret_cast<Record*>(reference + start), records);
            if (std::memcmp(fast, reference, sizeof fast) != 0 && wrong.size() < 400) {
                wrong += " start " + std::to_string(start) + " round " + std::to_string(round);
            }
            for (std::size_t k = 0; k < records; ++k) {
                const std::size_t record = start + k * sizeof(Record);
                for (std::size_t at = record + offsetof(Record, sum);
                     at < record + offsetof(Record, lawyer); ++at) {
                    if (fast[at] != pattern_byte(at, round) && wrong.size() < 400) {
                        wrong += " sum or date changed at " + std::to_string(at);
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, "");
}

} // namespace
