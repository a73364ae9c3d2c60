// The key table as the build leaves it between its calls, looked at from inside: a load bounded
// through every growth, the keys and their counts kept by each growth, and a seed of each
// table's own that the places of its keys follow.
#include "index/key_table.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<Record> records_of_lawyers(std::int32_t lawyers) {
    std::vector<Record> records;
    for (std::int32_t i = 0; i < lawyers; ++i) {
        records.push_back(make_record("Depositor", "Lawyer " + std::to_string(i * 7919)));
    }
    return records;
}

// The slot of each group, by group.
std::vector<std::size_t> slots_of_groups(const KeyTable& table) {
    std::vector<std::size_t> slots(static_cast<std::size_t>(table.groups));
    for (std::size_t at = 0; at < table.capacity; ++at) {
        if (table.slots[at].group >= 0) {
            slots[static_cast<std::size_t>(table.slots[at].group)] = at;
        }
    }
    return slots;
}

// Kept only a little below full, a table of many keys makes each probe walk long runs of
// taken slots: the count of 131,070 lawyers took 1.5 times as long.
TEST(KeyTable, StaysAtMostHalfFullThroughEveryGrowth) {
    const std::vector<Record> records = records_of_lawyers(5000);
    KeyTable table = new_key_table(records.data());
    int growths = 0;
    for (std::int32_t i = 0; i < 5000; ++i) {
        const std::size_t capacity = table.capacity;
        std::int32_t group = -1;
        count_groups(table, &records[static_cast<std::size_t>(i)], 1, &group);
        ASSERT_EQ(group, i) << "a new key takes the next group";
        ASSERT_EQ(table.groups, i + 1);
        ASSERT_LE(2 * static_cast<std::size_t>(table.groups), table.capacity) << "key " << i;
        ASSERT_EQ(table.capacity, std::size_t{1} << (64 - table.shift));
        growths += table.capacity != capacity;
    }
    EXPECT_EQ(growths, 4) << "1,024 slots doubled to 16,384";
    release_key_table(table);
}

TEST(KeyTable, KeepsEveryKeyAndItsCountThroughGrowth) {
    // Each key again after all of them, in the reverse order, counted in one call: each finds
    // the group it was given before the table grew.
    std::vector<Record> records = records_of_lawyers(3000);
    records.insert(records.end(), records.rbegin(), records.rend());
    KeyTable table = new_key_table(records.data());
    std::vector<std::int32_t> group_of(records.size(), -1);
    count_groups(table, records.data(), static_cast<std::int32_t>(records.size()), group_of.data());
    ASSERT_EQ(table.groups, 3000);
    for (std::size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(group_of[i], static_cast<std::int32_t>(i));
        ASSERT_EQ(group_of[records.size() - 1 - i], static_cast<std::int32_t>(i));
    }
    std::int32_t* size = group_sizes(table);
    EXPECT_TRUE(std::all_of(size, size + table.groups, [](std::int32_t n) { return n == 2; }));
    std::free(size);
    release_key_table(table);
}

// With a seed that a data file could know, a file could be made of keys that all fall on one
// slot, and the count would take time in the square of its lawyers. Two runs differ by the
// clock, which the tables made here one after another stand in for.
TEST(KeyTable, TakesASeedOfItsOwnThatPlacesItsKeys) {
    const std::vector<Record> records = records_of_lawyers(500);
    std::set<std::uint64_t> seeds;
    std::vector<std::vector<std::size_t>> placings;
    for (int run = 0; run < 4; ++run) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() == start) {
        }
        KeyTable table = new_key_table(records.data());
        std::vector<std::int32_t> group_of(records.size());
        count_groups(table, records.data(), static_cast<std::int32_t>(records.size()),
                     group_of.data());
        seeds.insert(table.seed);
        placings.push_back(slots_of_groups(table));
        release_key_table(table);
    }
    EXPECT_EQ(seeds.size(), 4u);
    for (std::size_t run = 1; run < placings.size(); ++run) {
        EXPECT_NE(placings[run], placings[0])
            << "the keys of run " << run << " lie where run 0's did";
    }
}

} // namespace
