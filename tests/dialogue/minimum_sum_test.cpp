// The typed minimum sum, through the whole dialogue in memory: the C library's decimal rules,
// clamped to 32 bits. The rows a query prints show where its minimum lies among the sums.
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "records/record_store.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sums on both sides of every boundary the cases' values fall on.
const std::vector<std::uint16_t> sums = {0, 1, 5, 6, 7, 149, 150, 151, 65534, 65535};

// The sums of the rows that the query for the one lawyer prints, with `sum_line` typed.
std::vector<std::uint16_t> sums_selected_by(const std::string& sum_line) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        records.push_back(make_record("N" + std::to_string(10 + i), "L", sums[i]));
    }
    EXPECT_TRUE(load_records_from_memory(reinterpret_cast<const char*>(records.data()),
                                         records.size() * sizeof(Record))
                    .ok);
    std::string output;
    std::string errors;
    const std::string typed = "nnL\n" + sum_line + "\nn";
    console_use_memory(typed, &output, &errors);
    hold_dialogue();
    console_use_standard_streams();
    release_records();
    // Rows are "|N1x   ...|   sum|...": the names order them as the records are.
    std::vector<std::uint16_t> selected;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|N", 0) == 0) {
            selected.push_back(static_cast<std::uint16_t>(std::atoi(line.c_str() + 34)));
        }
    }
    return selected;
}

std::vector<std::uint16_t> sums_from(std::int64_t minimum) {
    std::vector<std::uint16_t> selected;
    for (const std::uint16_t sum : sums) {
        if (sum >= minimum) {
            selected.push_back(sum);
        }
    }
    return selected;
}

struct SumCase {
    std::string line; // typed in UTF-8
    std::int64_t value;
};

constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();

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
        {"\u00A05", 0}, // the no-break space is no white space
        {"00065535", 65535},
        {"65534", 65534},
        {"65536", 65536},
        {"2147483647", highest},
        {"2147483648", highest},
        {"-2147483648", lowest},
        {"-2147483649", lowest},
        {"99999999999999999999999999999999999999", highest},
        {"-99999999999999999999999999999999999999", lowest},
        {"18446744073709551616", highest}, // 2 to the 64th: its digits wrap a 64-bit value
        {"18446744073709551766", highest}, // ... to 150
        {"-18446744073709551616", lowest},
        {"4294967446", highest}, // 2 to the 32nd and 150: wrapped to 32 bits it is 150
        {"1e5", 1},
        {"0x10", 0},
        {"аб", 0}, // Cyrillic letters
    };
    for (const SumCase& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(sums_selected_by(test.line), sums_from(test.value));
    }
}

} // namespace
