// Padded keys against the key comparisons: equal exactly when the keys are, and ordered the
// same, on exhaustive windows of telling bytes, on fields built to trip a word-wise reading of
// the key, and on many random ones: zero bytes, blanks and high bytes included.
#include "records/key_comparison.h"
#include "records/padded_key.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

Record record_with(const std::string& name, const std::string& lawyer) {
    Record record{};
    std::memcpy(record.full_name, name.data(), sizeof record.full_name);
    std::memcpy(record.lawyer, lawyer.data(), sizeof record.lawyer);
    return record;
}

std::string shown(const char* field, std::size_t width) {
    return testing::PrintToString(std::string(field, width));
}

void expect_order_kept(const PaddedKey& a, const PaddedKey& b, std::int32_t order,
                       const std::string& what) {
    // Equal keys have the same words, which a table of keys may compare and hash.
    ASSERT_EQ(std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words)), order == 0)
        << what;
    ASSERT_EQ(orders_after(a, b), order > 0) << what;
    ASSERT_EQ(orders_after(b, a), order < 0) << what;
}

void expect_same_order(const Record& a, const Record& b) {
    expect_order_kept(padded_name_key(&a), padded_name_key(&b), compare_names(&a, &b),
                      shown(a.full_name, 32) + " against " + shown(b.full_name, 32));
    expect_order_kept(padded_lawyer_key(&a), padded_lawyer_key(&b), compare_lawyers(&a, &b),
                      shown(a.lawyer, 22) + " against " + shown(b.lawyer, 22));
}

// Fields that are filler except for a window of four telling bytes at the front or at the end,
// where the first byte, trailing blanks and zero bytes meet.
std::vector<std::string> windowed_fields(std::size_t width, char filler, bool at_end) {
    std::vector<std::string> fields;
    constexpr std::size_t window = 4;
    const std::size_t start = at_end ? width - window : 0;
    std::array<std::size_t, window> digit{};
    constexpr std::size_t choices = 4; // '\0', ' ', '\x01', 'A'
    for (std::size_t n = 0; n < choices * choices * choices * choices; ++n) {
        std::string field(width, filler);
        std::size_t rest = n;
        for (std::size_t k = 0; k < window; ++k) {
            digit[k] = rest % choices;
            rest /= choices;
            field[start + k] = telling_bytes[digit[k]];
        }
        fields.push_back(field);
    }
    return fields;
}

TEST(PaddedKey, OrdersAsTheComparisonsOnEveryWindowOfTellingBytes) {
    for (const bool at_end : {false, true}) {
        for (const char filler : {' ', 'x'}) {
            const std::vector<std::string> names = windowed_fields(32, filler, at_end);
            const std::vector<std::string> lawyers = windowed_fields(22, filler, at_end);
            for (std::size_t i = 0; i < names.size(); ++i) {
                for (std::size_t j = 0; j < names.size(); ++j) {
                    expect_same_order(record_with(names[i], lawyers[i]),
                                      record_with(names[j], lawyers[j]));
                }
            }
        }
    }
}

// A random field: a text of telling and ordinary bytes, then blanks, sometimes a zero byte
// with anything after it.
std::string random_field(std::size_t width, std::mt19937& random) {
    std::string field(width, ' ');
    const std::size_t text_length = random() % (width + 1);
    for (std::size_t k = 0; k < text_length; ++k) {
        field[k] = random() % 3 == 0 ? telling_bytes[random() % telling_bytes.size()]
                                     : static_cast<char>('a' + random() % 3);
    }
    if (random() % 4 == 0) {
        field[random() % width] = '\0';
    }
    return field;
}

// A field close to `field`: a few bytes changed, or its end blanked from some position on.
std::string nearby_field(std::string field, std::mt19937& random) {
    switch (random() % 3) {
    case 0:
        for (std::size_t changes = 1 + random() % 2; changes > 0; --changes) {
            field[random() % field.size()] = telling_bytes[random() % telling_bytes.size()];
        }
        break;
    case 1:
        for (std::size_t k = random() % field.size(); k < field.size(); ++k) {
            field[k] = ' ';
        }
        break;
    default:
        break; // the same field
    }
    return field;
}

TEST(PaddedKey, OrdersAsTheComparisonsOnRandomFields) {
    std::mt19937 random(1998);
    for (int round = 0; round < 200'000; ++round) {
        const std::string name = random_field(32, random);
        const std::string lawyer = random_field(22, random);
        const bool close = random() % 4 != 0;
        const std::string other_name =
            close ? nearby_field(name, random) : random_field(32, random);
        const std::string other_lawyer =
            close ? nearby_field(lawyer, random) : random_field(22, random);
        const Record a = record_with(name, lawyer);
        const Record b = record_with(other_name, other_lawyer);
        expect_same_order(a, b);
    }
}

// Each record alone in a block of its own size, so that a read past a field is seen by the
// sanitizers: lawyer is the record's last field, full_name its first.
void expect_same_order_alone(const std::string& a, const std::string& b) {
    const auto first = std::make_unique<Record>(make_record(a, a));
    const auto second = std::make_unique<Record>(make_record(b, b));
    expect_same_order(*first, *second);
    expect_same_order(*second, *first);
}

TEST(PaddedKey, OrdersAsTheComparisonsOnFieldsThatTripAWordWiseReading) {
    const std::string z(1, '\0');
    const std::string s20(20, 'S');
    const std::string s31(31, 'S');
    const std::string pairs[][2] = {
        {"Petrov", "Petrov   "},                           // trailing blanks
        {"Petrov", "Petrova"},                             // a beginning orders first
        {"Petrov", "Petrov" + std::string(15, ' ') + "X"}, // a lawyer's 22nd byte is no key byte
        {s20 + "A", s20 + "B"},                            // the 21st byte is
        {s20 + "A", s20},                                  // and its absence
        {s20 + " ", s20},                                  // a trailing blank at the 21st byte
        {s31 + "A", s31 + "B"},                            // a name's 32nd byte
        {s31 + " ", s31},
        {"Petrov\x1F", "Petrov "},      // a byte below the blank against a blank
        {"Petrov" + z + "x", "Petrov"}, // a zero byte ends the key
        {"Petrov " + z, "Petrov"},      // a blank kept before a zero byte
        {"Petrov" + z, "Petrov" + z + "y"},
        {z, " "},  // the empty key before a blank
        {"", " "}, // blanks only: the key of one blank
        {"", "!"},
        {" Petrov", "Petrov"}, // leading blanks count
        {"A\x7F", "A\x80"},    // unsigned bytes
        {"\xC0", "\xE0"},      // capitals before small letters
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE"},
        {"12345678", "12345678 "}, // word boundaries
        {"1234567890123456", "12345678901234567"},
        {"123456789012345", "1234567890123456"},
        {"12345678" + z + "9", "12345678"},
        {"1234567890123456" + z, "1234567890123456 "},
        {"123456789012345678901234" + z, "123456789012345678901234 "},
    };
    for (const auto& [a, b] : pairs) {
        expect_same_order_alone(a, b);
        expect_same_order_alone(a, a);
    }
}

} // namespace
