// The typed minimum sum as a number: the C library's decimal rules, clamped to 32 bits.
#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct SumCase {
    std::string line;
    std::int32_t value;
};

TEST(MinimumSum, ParsesLikeTheCLibraryWithClamping) {
    const SumCase cases[] = {
        {"150", 150},
        {"  150", 150},
        {"150 abc", 150},
        {"150abc", 150},
        {"abc", 0},
        {"abc 150", 0},
        {" ", 0},
        {"0", 0},
        {"-1", -1},
        {"+7", 7},
        {"-0", 0},
        {"+-7", 0},
        {"- 7", 0},
        {"\t\v\f\r 5", 5},
        {"\xA0"
         "5",
         0}, // the no-break space is no white space
        {"00065535", 65535},
        {"65536", 65536},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999999999999999999", 2147483647},
        {"-99999999999999999999999999999999999999", -2147483647 - 1},
        {"18446744073709551616", 2147483647}, // 2 to the 64th: its digits wrap a 64-bit value
        {"-18446744073709551616", -2147483647 - 1},
        {"1e5", 1},
        {"0x10", 0},
        {"\xE0\xE1", 0}, // Cyrillic letters
    };
    for (const SumCase& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(parse_minimum_sum(test.line.c_str()), test.value);
    }
}

} // namespace
