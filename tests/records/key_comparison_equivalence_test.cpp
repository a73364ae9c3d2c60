// The comparisons work on the keys in place. Here they are held against the straightforward
// form, which copies each trimmed key out of field_scratch and compares with strcmp, on
// exhaustive small fields and on many random ones: zero bytes, blanks and high bytes included.
#include "records/key_comparison.h"
#include "records/record_store.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::int32_t sign_of(int value) {
    return (value > 0) - (value < 0);
}

// The reference: each key copied out of field_scratch, then strcmp on unsigned bytes.
std::int32_t reference_compare(const char* field_a, const char* field_b, int width) {
    char key_a[100];
    char key_b[100];
    std::memcpy(key_a, trimmed_field_text(field_a, width), static_cast<std::size_t>(width) + 1);
    std::memcpy(key_b, trimmed_field_text(field_b, width), static_cast<std::size_t>(width) + 1);
    return sign_of(std::strcmp(key_a, key_b));
}

std::int32_t reference_compare_to_text(const char* field, const char* text) {
    char key[100];
    std::memcpy(key, trimmed_field_text(field, lawyer_key_width),
                static_cast<std::size_t>(lawyer_key_width) + 1);
    return sign_of(std::strcmp(key, text));
}

Record record_with(const std::string& name, const std::string& lawyer) {
    Record record{};
    std::memcpy(record.full_name, name.data(), sizeof record.full_name);
    std::memcpy(record.lawyer, lawyer.data(), sizeof record.lawyer);
    return record;
}

// The lean comparison must not lean on what an earlier field text left in field_scratch.
void scribble_on_scratch(std::mt19937& random) {
    for (char& byte : field_scratch) {
        byte = static_cast<char>(random());
    }
}

void expect_same_as_reference(const Record& a, const Record& b, std::mt19937& random) {
    scribble_on_scratch(random);
    const std::int32_t names = compare_names(&a, &b);
    const std::int32_t lawyers = compare_lawyers(&a, &b);
    ASSERT_EQ(names, reference_compare(a.full_name, b.full_name, name_key_width))
        << testing::PrintToString(std::string(a.full_name, 32)) << " against "
        << testing::PrintToString(std::string(b.full_name, 32));
    ASSERT_EQ(lawyers, reference_compare(a.lawyer, b.lawyer, lawyer_key_width))
        << testing::PrintToString(std::string(a.lawyer, 22)) << " against "
        << testing::PrintToString(std::string(b.lawyer, 22));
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

TEST(LeanKeyComparison, AgreesWithReferenceOnEveryWindowOfTellingBytes) {
    std::mt19937 random(7);
    for (const bool at_end : {false, true}) {
        for (const char filler : {' ', 'x'}) {
            const std::vector<std::string> names = windowed_fields(32, filler, at_end);
            const std::vector<std::string> lawyers = windowed_fields(22, filler, at_end);
            for (std::size_t i = 0; i < names.size(); ++i) {
                for (std::size_t j = 0; j < names.size(); ++j) {
                    expect_same_as_reference(record_with(names[i], lawyers[i]),
                                             record_with(names[j], lawyers[j]), random);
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

TEST(LeanKeyComparison, AgreesWithReferenceOnRandomFields) {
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
        expect_same_as_reference(a, b, random);
        expect_same_as_reference(b, a, random);
    }
}

// Typed texts against a lawyer field: the key itself, the key with more after it, a shorter
// or changed key, random texts and the empty text.
std::vector<std::string> texts_near(const std::string& lawyer, std::mt19937& random) {
    std::string key = lawyer.substr(0, 21);
    key = key.substr(0, std::strlen(key.c_str())); // a text ends at its first zero byte
    std::vector<std::string> texts = {"", key, key + " ", key + "a", key.substr(0, key.size() / 2)};
    std::string changed = key;
    if (!changed.empty()) {
        changed[random() % changed.size()] = static_cast<char>('\x01' + random() % 0xFF);
    }
    texts.push_back(changed);
    std::string trimmed = key;
    while (trimmed.size() > 1 && trimmed.back() == ' ') {
        trimmed.pop_back();
    }
    texts.push_back(trimmed);
    texts.push_back(trimmed + " ");
    std::string noise(random() % 25, 'a');
    for (char& byte : noise) {
        byte = static_cast<char>('\x01' + random() % 0xFF); // no zero inside a typed text
    }
    texts.push_back(noise);
    return texts;
}

TEST(LeanKeyComparison, LawyerToTextAgreesWithReference) {
    std::mt19937 random(31);
    for (int round = 0; round < 50'000; ++round) {
        const Record record = record_with(std::string(32, ' '), random_field(22, random));
        const std::string lawyer(record.lawyer, sizeof record.lawyer);
        for (const std::string& text : texts_near(lawyer, random)) {
            scribble_on_scratch(random);
            const std::int32_t lean = compare_lawyer_to_text(&record, text.c_str());
            ASSERT_EQ(lean, reference_compare_to_text(record.lawyer, text.c_str()))
                << testing::PrintToString(lawyer) << " against " << testing::PrintToString(text);
        }
    }
}

} // namespace
