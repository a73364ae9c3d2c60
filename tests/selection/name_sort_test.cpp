// The program's name sort compares keys held beside the records and moves entries of an
// array. Here it is held against the plain sort on the linked list with compare_names: the key
// order against compare_names on every telling field, and every pass against the plain pass on
// random and hostile lists.
#include "records/key_comparison.h"
#include "reference_sort.h"
#include "selection/name_sort.h"
#include "selection/selection_list.h"
#include "support/test_records.h"
#include "test_lists.h"

#include <gtest/gtest.h>

#include <array>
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

// Bytes that matter to the trimming and the order: the terminator, a blank, a byte below the
// blank, letters on both sides of 0x80 and the extremes.
constexpr std::array<char, 8> telling_bytes = {'\0', ' ', '\x01', 'A', 'a', '\x7f', '\xc0', '\xff'};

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

// A pass starts from a list and ends in another: the same list after every pass, and the same
// answer to whether it swapped, means the same swaps pass by pass.
void expect_same_passes(const std::vector<Record>& records) {
    SelectionList list = list_of(records);
    std::vector<NameSortEntry> entries;
    for (const Record& record : records) {
        entries.push_back(name_sort_entry(&record));
    }
    for (std::size_t pass = 1; pass <= records.size(); ++pass) {
        const bool plain_sorted = reference_pass(list, compare_names);
        const bool fast_sorted = name_sort_pass(entries.data(), entries.size()) == 0;
        ASSERT_EQ(fast_sorted, plain_sorted) << "pass " << pass;
        ASSERT_EQ(records_of(entries), records_of(list)) << "pass " << pass;
        if (plain_sorted) {
            break;
        }
    }
    release_selection(list);
}

// The whole sort: the same records in the same order after the same number of passes.
void expect_same_sort(const std::vector<Record>& records) {
    SelectionList plain = list_of(records);
    std::int32_t plain_passes = 0;
    plain = reference_sort(plain, compare_names, &plain_passes);
    SelectionList fast = list_of(records);
    SortTally tally;
    fast = sort_by_name(fast, tally);
    EXPECT_EQ(tally.passes, plain_passes);
    EXPECT_EQ(records_of(fast), records_of(plain));
    release_selection(plain);
    release_selection(fast);
}

TEST(NameSortPasses, EqualThePlainPassesOnHostileLists) {
    std::mt19937 random(3);
    const std::vector<std::string> pool = hostile_names();
    for (int list = 0; list < 400; ++list) {
        const std::vector<Record> records =
            random_list(random, pool, 1 + static_cast<std::size_t>(list % 60));
        SCOPED_TRACE("list " + std::to_string(list));
        expect_same_passes(records);
        expect_same_sort(records);
    }
}

TEST(NameSortPasses, EqualThePlainPassesOnRandomLists) {
    std::mt19937 random(5);
    for (int list = 0; list < 300; ++list) {
        const std::vector<std::string> pool = random_names(random, 1 + random() % 80);
        const std::vector<Record> records =
            random_list(random, pool, 1 + static_cast<std::size_t>(random() % 120));
        SCOPED_TRACE("list " + std::to_string(list));
        expect_same_passes(records);
        expect_same_sort(records);
    }
}

// The extremes of the pass count: n passes for distinct names in descending order, the last
// swapping nothing; one for names already in order; none for the empty list.
TEST(NameSortPasses, CountsThePassesAtTheExtremes) {
    std::vector<Record> descending;
    for (char letter = 'Z'; letter >= 'A'; --letter) {
        descending.push_back(record_with_name(std::string(30, 'N') + letter));
    }
    SortTally tally;
    SelectionList list = sort_by_name(list_of(descending), tally);
    EXPECT_EQ(tally.passes, 26);
    EXPECT_EQ(tally.comparisons, 26 * 25);
    release_selection(list);

    const std::vector<Record> ascending(descending.rbegin(), descending.rend());
    list = sort_by_name(list_of(ascending), tally);
    EXPECT_EQ(tally.passes, 1);
    EXPECT_EQ(tally.comparisons, 25);
    release_selection(list);

    list = sort_by_name(SelectionList{}, tally);
    EXPECT_EQ(tally.passes, 0);
    EXPECT_EQ(tally.comparisons, 0);
    EXPECT_EQ(list.head, nullptr);
}

} // namespace
