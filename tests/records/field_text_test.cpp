#include "records/record_store.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

struct FieldCase {
    const char* what;
    std::string field; // exactly `width` bytes, zero bytes included
    std::string text;
    std::string trimmed;
};

// A failing case is reported by its description.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.what;
}

// A field's text ends at the field's width or at its first zero byte; trimming removes blanks
// from the last byte backwards, stops at anything else, and never removes the first byte.
const FieldCase field_cases[] = {
    {"name followed by blanks", "Ivanov    ", "Ivanov    ", "Ivanov"},
    {"blanks before and between words stay", "  Iv an  ", "  Iv an  ", "  Iv an"},
    {"only blanks keep one blank", "     ", "     ", " "},
    {"a single blank is kept", " ", " ", " "},
    {"no blank at the end", "Petrov", "Petrov", "Petrov"},
    {"a zero byte inside ends the text", "ab\0cd  "s, "ab", "ab"},
    {"a trailing zero byte stops the trimming", "ab   \0"s, "ab   ", "ab   "},
    {"a zero byte first gives the empty text", "\0    "s, "", ""},
};

class FieldText : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldText, CopiesTerminatesAndTrims) {
    const FieldCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const int width = static_cast<int>(c.field.size());
    std::memset(field_scratch, 'x', sizeof field_scratch); // what an earlier text left there

    const char* text = field_text(c.field.data(), width);
    EXPECT_EQ(text, field_scratch);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(std::memcmp(field_scratch, c.field.data(), c.field.size()), 0);
    EXPECT_EQ(field_scratch[width], '\0');

    std::memset(field_scratch, 'x', sizeof field_scratch);
    const char* trimmed = trimmed_field_text(c.field.data(), width);
    EXPECT_EQ(trimmed, field_scratch);
    EXPECT_EQ(std::string(trimmed), c.trimmed);
    EXPECT_EQ(field_scratch[width], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldText, testing::ValuesIn(field_cases), case_name<FieldCase>);

TEST(FieldTextWidth, ReadsOnlyTheGivenWidth) {
    // The lawyer key: 21 of the 22 bytes, so the 22nd never shows in it.
    const char lawyer[22] = {'S', 'm', 'i', 't', 'h', ' ', ' ', ' ', ' ', ' ', ' ',
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'X'};
    EXPECT_STREQ(trimmed_field_text(lawyer, 21), "Smith");
    EXPECT_EQ(std::strlen(field_text(lawyer, 21)), 21u);
    EXPECT_STREQ(trimmed_field_text(lawyer, 22), "Smith                X");

    // The widest field the buffer takes: 99 bytes and the terminator.
    const std::string widest(99, 'w');
    EXPECT_EQ(std::string(field_text(widest.data(), 99)), widest);
}

TEST(FieldTextScratch, HoldsOnlyTheLatestText) {
    const char* first = field_text("first   ", 8);
    const char* second = trimmed_field_text("second  ", 8);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "second");
    EXPECT_STREQ(field_scratch, "second");
}

} // namespace
