/*
 * Pins down the exact results of the three key comparisons, -1, 0 or 1, on fixed examples. One
 * test checks a ladder of ascending keys, each against each, through all three comparisons. Two
 * tables then cover the edges: record pairs for names or lawyers, and typed texts held against a
 * lawyer key. Each table row becomes a test of its own, which builds its records with make_record
 * and compares the result with the row's expected sign. The rows share no state beyond the
 * constant strings they are built from.
 */
#include "console/windows_1251.h"
#include "records/key_comparison.h"
#include "support/case_names.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Keys in ascending order of their unsigned Windows-1251 bytes: a blank, digits, Latin capitals
// and small letters, Ё (0xA8) and ё (0xB8), Cyrillic capitals (0xC0..0xDF), Cyrillic small
// letters (0xE0..0xFF).
const std::vector<std::string> ascending_keys = {
    " ",        "0",        "9",        "A",        "Z",        "a",        "z",
    "Ё"_cp1251, "ё"_cp1251, "А"_cp1251, "Я"_cp1251, "а"_cp1251, "я"_cp1251,
};

// All 169 ordered pairs of the 13 keys are tried, so both directions and equality are covered. The
// step from z (0x7A) to Ё (0xA8) is the telling one: compared as signed chars, 0xA8 would be
// negative and order first.
TEST(KeyComparison, OrdersByUnsignedBytes) {
    for (std::size_t i = 0; i < ascending_keys.size(); ++i) {
        for (std::size_t j = 0; j < ascending_keys.size(); ++j) {
            const Record a = make_record(ascending_keys[i], ascending_keys[i]);
            const Record b = make_record(ascending_keys[j], ascending_keys[j]);
            // The table's order is the oracle: i = 2 ("9") against j = 3 ("A") expects -1, and the
            // swapped pair expects 1.
            const std::int32_t expected = i < j ? -1 : i > j ? 1 : 0;
            SCOPED_TRACE("key " + std::to_string(i) + " against key " + std::to_string(j));
            EXPECT_EQ(compare_names(&a, &b), expected);
            EXPECT_EQ(compare_lawyers(&a, &b), expected);
            EXPECT_EQ(compare_lawyer_to_text(&a, ascending_keys[j].c_str()), expected);
        }
    }
}

// A row must say which key it is about, because the same bytes can compare differently: texts that
// differ only in their 22nd byte are equal as lawyers but not as names.
enum class Comparison { names, lawyers };

struct RecordPair {
    const char* what;
    Comparison comparison;
    std::string a; // the compared field of each record, padded with blanks
    std::string b;
    std::int32_t expected; // a against b; b against a gives the opposite
};

// A failing case is reported by its description.
void PrintTo(const RecordPair& c, std::ostream* out) {
    *out << c.what;
}

// The last byte is a digit so that a row can swap 1 for 2 and differ in byte 32 alone.
const std::string name_of_32 = "Ivanova Anna Sergeevna Petrovna1"; // fills the 32-byte field
const std::string lawyer_of_21 = "Kuznetsov Aleksandr A";          // fills the 21-byte key
// Built from the constant above, so it must stay below it: namespace-scope objects in one file are
// initialized in the order of their definitions. The tables that use these strings follow for the
// same reason.
const std::string lawyer_of_22 = lawyer_of_21 + "Z";

// The control byte row rules out padding the shorter key with blanks: 0x01 is below a blank
// (0x20), so padding would give -1 where the key that goes on must order last.
const RecordPair record_pairs[] = {
    {"equal names", Comparison::names, "Иванов"_cp1251, "Иванов"_cp1251, 0},
    {"trailing blanks do not count", Comparison::names, "Ivanov", "Ivanov      ", 0},
    {"all blanks equal all blanks", Comparison::names, "", "   ", 0},
    {"a blank in front counts", Comparison::names, " Ivanov", "Ivanov", -1},
    {"blanks between words count", Comparison::names, "Ivan  Ivanov", "Ivan Ivanov", -1},
    {"a prefix orders first", Comparison::names, "Иван"_cp1251, "Иванов"_cp1251, -1},
    {"case counts", Comparison::names, "ivanov", "Ivanov", 1},
    {"all 32 bytes of a name count", Comparison::names, name_of_32, name_of_32.substr(0, 31) + "2",
     -1},
    {"Cyrillic case counts", Comparison::lawyers, "петров"_cp1251, "Петров"_cp1251, 1},
    {"Ё orders before every other Cyrillic capital", Comparison::names, "Ёлкина"_cp1251,
     "Абрамова"_cp1251, -1},
    {"ё orders before е", Comparison::lawyers, "Королёв К.К."_cp1251, "Королев К.К."_cp1251, -1},
    {"lawyer trailing blanks do not count", Comparison::lawyers, "Petrov", "Petrov   ", 0},
    {"the 22nd lawyer byte does not count", Comparison::lawyers, lawyer_of_21 + "X",
     lawyer_of_21 + "Y", 0},
    {"the 21st lawyer byte counts", Comparison::lawyers, lawyer_of_22.substr(0, 20) + "a",
     lawyer_of_22.substr(0, 20) + "b", -1},
    {"a lawyer prefix orders first", Comparison::lawyers, "Petr", "Petrov", -1},
    // A zero byte ends a key; trimming, which starts at the field's last byte, stops at it.
    {"a zero byte ends the name", Comparison::names, "ab\0xx"s, "ab", 0},
    {"names ending at a zero byte", Comparison::names, "a\0x"s, "a\0y"s, 0},
    {"blanks before a zero byte count", Comparison::names, "a \0"s, "a", 1},
    {"a zero last byte keeps every blank", Comparison::names, "ab" + std::string(29, ' ') + "\0"s,
     "ab", 1},
    {"a zero first byte gives the empty key", Comparison::names, "\0"s, "", -1},
    {"a control byte after the other key's end", Comparison::names, "a\x01", "a", 1},
    {"a key cut short by a zero byte", Comparison::lawyers, "a\0"s, "ax", -1},
    {"a zero 22nd lawyer byte does not count", Comparison::lawyers, lawyer_of_21 + "\0"s,
     lawyer_of_21 + "X", 0},
};

class RecordComparison : public testing::TestWithParam<RecordPair> {};

TEST_P(RecordComparison, GivesExactSigns) {
    const RecordPair& pair = GetParam();
    SCOPED_TRACE(pair.what);
    // The text goes into both fields, so a 32-byte name is also handed over as a lawyer, whose
    // field has 22 bytes; only the compared field matters.
    const Record a = make_record(pair.a, pair.a);
    const Record b = make_record(pair.b, pair.b);
    const RecordComparator compare =
        pair.comparison == Comparison::names ? compare_names : compare_lawyers;
    EXPECT_EQ(compare(&a, &b), pair.expected);
    // A sort relies on this symmetry; for equal keys the negated 0 is still 0.
    EXPECT_EQ(compare(&b, &a), -pair.expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RecordComparison, testing::ValuesIn(record_pairs),
                         case_name<RecordPair>);

struct TypedText {
    const char* what;
    std::string lawyer; // padded with blanks to 22 bytes
    std::string typed;
    std::int32_t expected; // the lawyer key against the typed text
};

// A failing case is reported by its description.
void PrintTo(const TypedText& c, std::ostream* out) {
    *out << c.what;
}

// The lawyer side is trimmed and cut to 21 bytes, the typed side is neither. A blank lawyer keeps
// one blank, so one typed blank gives 0, while two are longer than the key and give -1.
const TypedText typed_texts[] = {
    {"the exact name", "Петров"_cp1251, "Петров"_cp1251, 0},
    {"a typed trailing blank matches nothing", "Petrov", "Petrov ", -1},
    {"a typed blank matches a lawyer of blanks", "", " ", 0},
    {"two typed blanks do not", "", "  ", -1},
    {"the empty text orders first", "Petrov", "", 1},
    {"a typed prefix orders first", "Petrov", "Petr", 1},
    {"the typed text is not converted", "Петров"_cp1251, "петров"_cp1251, -1},
    {"21 typed bytes match", lawyer_of_22, lawyer_of_21, 0},
    {"22 typed bytes match nothing", lawyer_of_22, lawyer_of_22, -1},
    {"a zero byte ends the lawyer key", "Li\0musor"s, "Li", 0},
    {"blanks before a zero byte belong to the key", "Li \0"s, "Li", 1},
    {"and are typed to match", "Li \0"s, "Li ", 0},
};

class TextComparison : public testing::TestWithParam<TypedText> {};

TEST_P(TextComparison, TakesTheTextAsGiven) {
    const TypedText& c = GetParam();
    SCOPED_TRACE(c.what);
    const Record record = make_record("Someone", c.lawyer);
    // c_str() ends the typed text at its first zero byte, so a row can put zero bytes to use only
    // in the lawyer.
    EXPECT_EQ(compare_lawyer_to_text(&record, c.typed.c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextComparison, testing::ValuesIn(typed_texts),
                         case_name<TypedText>);

} // namespace
