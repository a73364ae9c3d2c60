// The program's name sort compares keys held beside the records and moves entries of arrays,
// one pass at a time or several passes in one sweep. Here it is held against the plain sort on
// the linked list with compare_names: the key order against compare_names on every telling
// field, and on each path every pass, every swap, the early exit and the pass limit against
// the plain passes.
#include "records/key_comparison.h"
#include "reference_sort.h"
#include "selection/name_sort.h"
#include "selection/name_wavefront.h"
#include "selection/selection_list.h"
#include "sort_paths.h"
#include "support/test_records.h"
#include "test_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t name_width = sizeof(Record{}.full_name);

Record record_with_name(const std::string& bytes) {
    Record record = make_record("", "Lawyer");
    std::memcpy(record.full_name, bytes.data(), std::min(bytes.size(), name_width));
    return record;
}

// Every field that holds a window of three telling bytes at `start`, on a background of
// letters or of blanks: the window meets a word boundary of the key, or the end of the key.
std::vector<Record> windowed_fields(std::size_t start, char background) {
    std::vector<Record> fields;
    for (const char first : telling_bytes) {
        for (const char second : telling_bytes) {
            for (const char third : telling_bytes) {
                std::string bytes(name_width, background);
                bytes[start] = first;
                if (start + 1 < name_width) {
                    bytes[start + 1] = second;
                }
                if (start + 2 < name_width) {
                    bytes[start + 2] = third;
                }
                fields.push_back(record_with_name(bytes));
            }
        }
    }
    return fields;
}

bool names_after(const Record& a, const Record& b) {
    return compare_names(&a, &b) > 0;
}

TEST(NameKeyOrder, AgreesWithCompareNamesOnEveryTellingField) {
    for (const std::size_t start : {0u, 6u, 7u, 8u, 15u, 16u, 23u, 24u, 29u, 31u}) {
        for (const char background : {'m', ' '}) {
            const std::vector<Record> fields = windowed_fields(start, background);
            std::vector<NameSortEntry> entries;
            for (const Record& field : fields) {
                entries.push_back(name_sort_entry(&field));
            }
            std::size_t disagreements = 0;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                for (std::size_t j = 0; j < fields.size(); ++j) {
                    const bool expected = names_after(fields[i], fields[j]);
                    disagreements += name_key_after(entries[i], entries[j]) != expected;
                    disagreements += name_key_after_portable(entries[i], entries[j]) != expected;
                }
            }
            EXPECT_EQ(disagreements, 0u) << "window at " << start << " on '" << background << "'";
        }
    }
}

TEST(NameKeyOrder, AgreesWithCompareNamesOnRandomFields) {
    std::mt19937 random(11);
    auto random_field = [&random] {
        std::string bytes(name_width, ' ');
        const std::size_t length = random() % (name_width + 1);
        for (std::size_t i = 0; i < length; ++i) {
            bytes[i] = random() % 4 == 0 ? telling_bytes[random() % telling_bytes.size()]
                                         : static_cast<char>('a' + random() % 3);
        }
        return record_with_name(bytes);
    };
    for (int i = 0; i < 100'000; ++i) {
        const Record a = random_field();
        const Record b = random_field();
        const NameSortEntry entry_a = name_sort_entry(&a);
        const NameSortEntry entry_b = name_sort_entry(&b);
        ASSERT_EQ(name_key_after(entry_a, entry_b), names_after(a, b)) << "pair " << i;
        ASSERT_EQ(name_key_after_portable(entry_a, entry_b), names_after(a, b)) << "pair " << i;
    }
}

// Names that a key of only the first bytes, or raw bytes without the trimming, would order
// wrongly: long shared beginnings, differences in the last bytes, trailing blanks against bytes
// below the blank, zero bytes inside, one-character and all-blank names, an empty key.
std::vector<std::string> hostile_names() {
    const std::string shared(24, 'S');
    std::vector<std::string> names = {
        shared + "AAAAAAAA",
        shared + "AAAAAAAB",
        shared + "AAAAAAA ",
        shared + "AAAAAAA\x01",
        shared + "AAAAAAA",
        shared,
        shared + " ",
        shared + "\x01",
        shared + std::string("A\0Z", 3),
        shared + std::string("A\0A", 3),
        std::string("A\0B", 3),
        "A",
        "A ",
        "A\x01",
        " ",
        "  ",
        std::string(32, ' '),
        std::string(1, '\0'),
        std::string("\0Z", 2),
        "\xff",
        "\xc0\xe0",
        "B",
        "Ab",
        std::string(31, 'S') + "\xff",
        std::string(32, '\xff'),
    };
    return names;
}

// Lists of `length` names drawn from `pool` with repeats, so that equal keys meet and the
// order of equal names (the append order) shows.
std::vector<Record> random_list(std::mt19937& random, const std::vector<std::string>& pool,
                                std::size_t length) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < length; ++i) {
        Record record = record_with_name(pool[random() % pool.size()]);
        record.sum = static_cast<std::uint16_t>(i); // tells equal names apart in a failure
        records.push_back(record);
    }
    return records;
}

std::vector<std::string> random_names(std::mt19937& random, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(random() % (name_width + 1), ' ');
        for (char& byte : name) {
            byte = random() % 8 == 0 ? telling_bytes[random() % telling_bytes.size()]
                                     : static_cast<char>("AaBb"[random() % 4]);
        }
        names.push_back(name);
    }
    return names;
}

std::vector<const Record*> records_of(const std::vector<NameSortEntry>& entries) {
    std::vector<const Record*> records;
    for (const NameSortEntry& entry : entries) {
        records.push_back(entry.record);
    }
    return records;
}

std::vector<const Record*> records_of(const SelectionList& list) {
    std::vector<const Record*> records;
    for (const SelectionNode* node = list.head; node != nullptr; node = node->next) {
        records.push_back(node->record);
    }
    return records;
}

std::vector<const Record*> addresses_of(const std::vector<Record>& records) {
    std::vector<const Record*> addresses;
    for (const Record& record : records) {
        addresses.push_back(&record);
    }
    return addresses;
}

// A pass starts from a list and ends in another: the same list after every pass, and the same
// swaps in it, mean the same pass.
void expect_same_passes_one_at_a_time(const std::vector<Record>& records) {
    SelectionList list = list_of(records);
    std::vector<NameSortEntry> entries;
    for (const Record& record : records) {
        entries.push_back(name_sort_entry(&record));
    }
    for (std::size_t pass = 1; pass <= records.size(); ++pass) {
        const std::int64_t plain_swaps = reference_pass(list, compare_names);
        const auto swaps =
            static_cast<std::int64_t>(name_sort_pass(entries.data(), entries.size()));
        ASSERT_EQ(swaps, plain_swaps) << "pass " << pass;
        ASSERT_EQ(records_of(entries), records_of(list)) << "pass " << pass;
        if (plain_swaps == 0) {
            break;
        }
    }
    release_selection(list);
}

// One sweep of each depth from the start, against as many plain passes: each pass's swaps and
// the order after the last of them. A sweep deeper than the passes needed runs on past the
// first pass without a swap, and must change nothing there.
void expect_same_passes_in_sweeps(const std::vector<Record>& records) {
    for (std::size_t depth = 1; depth <= wavefront_depth; ++depth) {
        SelectionList list = list_of(records);
        std::vector<std::int64_t> plain_swaps;
        for (std::size_t pass = 0; pass < depth; ++pass) {
            plain_swaps.push_back(reference_pass(list, compare_names));
        }
        std::vector<const Record*> swept = addresses_of(records);
        NameWavefront* wavefront = name_wavefront_start(swept.data(), swept.size());
        std::size_t swaps[wavefront_depth];
        name_wavefront_sweep(wavefront, depth, swaps);
        name_wavefront_finish(wavefront, swept.data());
        for (std::size_t pass = 0; pass < depth; ++pass) {
            ASSERT_EQ(static_cast<std::int64_t>(swaps[pass]), plain_swaps[pass])
                << "pass " << pass + 1 << " of a sweep of " << depth;
        }
        ASSERT_EQ(swept, records_of(list)) << "after a sweep of " << depth;
        release_selection(list);
    }
}

// The whole sort: the same records in the same order after the same passes and swaps.
void expect_same_sort(const std::vector<Record>& records) {
    SelectionList plain = list_of(records);
    ReferenceTally plain_tally;
    plain = reference_sort(plain, compare_names, &plain_tally);
    SelectionList fast = list_of(records);
    SortTally tally;
    fast = sort_by_name(fast, tally);
    EXPECT_EQ(tally.passes, plain_tally.passes);
    EXPECT_EQ(tally.swaps, plain_tally.swaps);
    EXPECT_EQ(tally.comparisons,
              std::int64_t{tally.passes} * std::max<std::int64_t>(0, fast.count - 1));
    EXPECT_EQ(records_of(fast), records_of(plain));
    release_selection(plain);
    release_selection(fast);
}

// Lists to sort, drawn from a pool of names with repeats.
struct ListSource {
    const char* what;
    unsigned seed;
    int lists;
    std::vector<Record> (*draw)(std::mt19937& random, int list);
};

const ListSource list_sources[] = {
    {"hostile names", 3, 400,
     [](std::mt19937& random, int list) {
         static const std::vector<std::string> pool = hostile_names();
         return random_list(random, pool, 1 + static_cast<std::size_t>(list % 60));
     }},
    {"random names", 5, 300,
     [](std::mt19937& random, int) {
         const std::vector<std::string> pool = random_names(random, 1 + random() % 80);
         return random_list(random, pool, 1 + static_cast<std::size_t>(random() % 120));
     }},
};

using NameSortPasses = OnEachSortPath<NameSortPath>;

TEST_P(NameSortPasses, EqualThePlainPasses) {
    for (const ListSource& source : list_sources) {
        std::mt19937 random(source.seed);
        for (int list = 0; list < source.lists; ++list) {
            const std::vector<Record> records = source.draw(random, list);
            SCOPED_TRACE(std::string(source.what) + ", list " + std::to_string(list));
            if (GetParam() == NameSortPath::wavefront) {
                expect_same_passes_in_sweeps(records);
            } else {
                expect_same_passes_one_at_a_time(records);
            }
            expect_same_sort(records);
        }
    }
}

// n distinct names in descending order need every pass up to the limit of n, the last without
// a swap: lists shorter than a sweep, as long as one, and not a multiple of it.
TEST_P(NameSortPasses, StopAtThePassLimit) {
    constexpr std::size_t depth = wavefront_depth;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, depth - 1,
                                    depth, depth + 1, 2 * depth + 3}) {
        SCOPED_TRACE(std::to_string(count) + " names");
        std::vector<Record> descending;
        for (std::size_t i = count; i > 0; --i) {
            descending.push_back(record_with_name("Name " + std::to_string(1000 + i)));
        }
        const auto n = static_cast<std::int64_t>(count);
        SortTally tally;
        const SelectionList list = sort_by_name(list_of(descending), tally);
        EXPECT_EQ(tally.passes, n);
        EXPECT_EQ(tally.comparisons, n * std::max<std::int64_t>(0, n - 1));
        EXPECT_EQ(tally.swaps, n * (n - 1) / 2);
        std::vector<const Record*> ascending = addresses_of(descending);
        std::reverse(ascending.begin(), ascending.end());
        EXPECT_EQ(records_of(list), ascending);
        release_selection(list);
        expect_same_sort(descending);
    }
}

// Names in order but for the smallest, put at position p - 1: it moves one place a pass, so p - 1
// passes swap one pair each and pass p swaps nothing, wherever p falls in a sweep.
TEST_P(NameSortPasses, StopAfterThePassThatSwapsNothing) {
    constexpr std::size_t depth = wavefront_depth;
    constexpr std::size_t count = 3 * depth + 5;
    for (const std::size_t passes : {std::size_t{1}, std::size_t{2}, std::size_t{3}, depth - 1,
                                     depth, depth + 1, 2 * depth - 1, 2 * depth + 1, 3 * depth}) {
        SCOPED_TRACE(std::to_string(passes) + " passes");
        std::vector<Record> records;
        for (std::size_t i = 1; i < count; ++i) {
            records.push_back(record_with_name("Name " + std::to_string(1000 + i)));
        }
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(passes - 1),
                       record_with_name("Name 1000"));
        SortTally tally;
        const SelectionList list = sort_by_name(list_of(records), tally);
        EXPECT_EQ(tally.passes, static_cast<std::int32_t>(passes));
        EXPECT_EQ(tally.swaps, static_cast<std::int64_t>(passes - 1));
        EXPECT_EQ(tally.comparisons, static_cast<std::int64_t>(passes * (count - 1)));
        EXPECT_EQ(records_of(list).front(), &records[passes - 1]);
        release_selection(list);
    }
}

std::vector<std::int32_t> reported_passes;
std::vector<std::int32_t> reported_limits;

void record_progress(std::int32_t passes_made, std::int32_t pass_limit) {
    reported_passes.push_back(passes_made);
    reported_limits.push_back(pass_limit);
}

// A long sort reports the passes it has made, now and then and always growing, against the
// list's count; a short one, of a few thousand comparisons, reports nothing.
TEST_P(NameSortPasses, TellTheProgressFunctionThePassesMade) {
    for (const std::size_t count : {std::size_t{100}, std::size_t{4000}}) {
        SCOPED_TRACE(std::to_string(count) + " names");
        std::vector<Record> descending;
        for (std::size_t i = count; i > 0; --i) {
            descending.push_back(record_with_name("Name " + std::to_string(100000 + i)));
        }
        reported_passes.clear();
        reported_limits.clear();
        SortTally tally;
        const SelectionList list = sort_by_name(list_of(descending), tally, record_progress);
        release_selection(list);
        if (count == 100) {
            EXPECT_TRUE(reported_passes.empty());
            continue;
        }
        // 16 million comparisons: a report about every four million.
        ASSERT_GE(reported_passes.size(), 2u);
        EXPECT_TRUE(std::is_sorted(reported_passes.begin(), reported_passes.end()));
        EXPECT_EQ(std::adjacent_find(reported_passes.begin(), reported_passes.end()),
                  reported_passes.end());
        EXPECT_GT(reported_passes.front(), 0);
        EXPECT_LE(reported_passes.back(), tally.passes);
        EXPECT_EQ(std::count(reported_limits.begin(), reported_limits.end(),
                             static_cast<std::int32_t>(count)),
                  static_cast<std::ptrdiff_t>(reported_limits.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NameSortPasses, testing::ValuesIn(sort_paths), sort_path_test_name);

} // namespace
