// The key words against compare_lawyers: equal exactly when the keys are, and ordered the same,
// on fields built to trip a word-wise reading of the key.
#include "index/lawyer_key_words.h"
#include "records/key_comparison.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Each record alone in a block of its own size, so that a read past its end is seen by the
// sanitizers: lawyer is the record's last field.
std::unique_ptr<Record> record_with_lawyer(const std::string& field) {
    auto record = std::make_unique<Record>(make_record("Depositor", field));
    return record;
}

void expect_same_order(const std::string& a, const std::string& b) {
    const auto first = record_with_lawyer(a);
    const auto second = record_with_lawyer(b);
    const std::int32_t order = compare_lawyers(first.get(), second.get());
    const LawyerKeyWords key_a = lawyer_key_words(first.get());
    const LawyerKeyWords key_b = lawyer_key_words(second.get());
    EXPECT_EQ(same_key(key_a, key_b), order == 0) << '"' << a << "\" against \"" << b << '"';
    EXPECT_EQ(orders_before(key_a, key_b), order < 0) << '"' << a << "\" against \"" << b << '"';
    EXPECT_EQ(orders_before(key_b, key_a), order > 0) << '"' << b << "\" against \"" << a << '"';
}

TEST(LawyerKeyWords, OrderAsCompareLawyersOnTellingFields) {
    const std::string z(1, '\0');
    const std::string s20(20, 'S');
    const std::string pairs[][2] = {
        {"Petrov", "Petrov   "},                           // trailing blanks
        {"Petrov", "Petrova"},                             // a beginning orders first
        {"Petrov", "Petrov" + std::string(15, ' ') + "X"}, // the 22nd byte is no key byte
        {s20 + "A", s20 + "B"},                            // the 21st byte is
        {s20 + "A", s20},                                  // and its absence
        {s20 + " ", s20},                                  // a trailing blank at the 21st byte
        {"Petrov\x1F", "Petrov "},                         // a byte below the blank against a blank
        {"Petrov" + z + "x", "Petrov"},                    // a zero byte ends the key
        {"Petrov " + z, "Petrov"},                         // a blank kept before a zero byte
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
    };
    for (const auto& [a, b] : pairs) {
        expect_same_order(a, b);
        expect_same_order(a, a);
    }
}

TEST(LawyerKeyWords, OrderAsCompareLawyersOnRandomFields) {
    std::mt19937 random(21);
    // Blanks and zero bytes often, at any position; bytes on both sides of 0x80.
    const std::string alphabet = std::string("  \x1F!a\x7F\x80\xFF") + '\0';
    std::vector<std::string> fields;
    for (int i = 0; i < 3000; ++i) {
        std::string field;
        const std::size_t length = random() % 23;
        for (std::size_t k = 0; k < length; ++k) {
            field += alphabet[random() % alphabet.size()];
        }
        fields.push_back(field);
    }
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        expect_same_order(fields[i], fields[i + 1]);
        // A near twin: the same field with one byte changed.
        std::string twin = fields[i];
        if (!twin.empty()) {
            twin[random() % twin.size()] = alphabet[random() % alphabet.size()];
        }
        expect_same_order(fields[i], twin);
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
