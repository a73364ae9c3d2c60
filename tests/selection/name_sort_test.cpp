// The program's name sort compares keys held beside the records and moves entries of an array,
// one pass at a time or several passes in one sweep. Here it is held against the plain sort on
// the linked list with compare_names: on each path every pass, every swap, the comparisons,
// the early exit and the pass limit; which path a sort takes; and when it reports its progress.
#include "records/key_comparison.h"
#include "records/padded_key.h"
#include "reference_sort.h"
#include "selection/name_sort.h"
#include "selection/name_sort_passes.h"
#include "selection/selection_list.h"
#include "sort_paths.h"
#include "support/test_records.h"
#include "test_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Every name that holds a window of three telling bytes at `start` on a background of letters
// or of blanks: the window meets a word boundary of the key, or the end of the key.
std::vector<std::string> windowed_names(std::size_t start, char background) {
    std::vector<std::string> names;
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
                names.push_back(bytes);
            }
        }
    }
    return names;
}

bool names_after(const Record& a, const Record& b) {
    return compare_names(&a, &b) > 0;
}

// The pass's comparison in this processor's form against compare_names, on every pair.
TEST(NameKeyAfter, AgreesWithCompareNamesOnEveryTellingField) {
    for (const std::size_t start : {0u, 6u, 7u, 8u, 15u, 16u, 23u, 24u, 29u, 31u}) {
        for (const char background : {'m', ' '}) {
            std::vector<Record> fields;
            std::vector<PaddedKey> keys;
            for (const std::string& name : windowed_names(start, background)) {
                fields.push_back(record_with_name(name));
                keys.push_back(padded_name_key(&fields.back()));
            }
            std::size_t disagreements = 0;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                for (std::size_t j = 0; j < fields.size(); ++j) {
                    disagreements +=
                        name_key_after(keys[i], keys[j]) != names_after(fields[i], fields[j]);
                }
            }
            EXPECT_EQ(disagreements, 0u) << "window at " << start << " on '" << background << "'";
        }
    }
}

TEST(NameKeyAfter, AgreesWithCompareNamesOnRandomFields) {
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
        ASSERT_EQ(name_key_after(padded_name_key(&a), padded_name_key(&b)), names_after(a, b))
            << "pair " << i;
    }
}

// Names that a key of only the first bytes, or raw bytes without the trimming, would order
// wrongly: long shared beginnings, differences in the last bytes, trailing blanks against bytes
// below the blank, zero bytes inside, one-character and all-blank names, an empty key, and the
// keys of all zero and all one bits that the sweep keeps before and after the records.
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

std::vector<const Record*> records_of(const SelectionList& list) {
    std::vector<const Record*> records;
    for (const SelectionNode* node = list.head; node != nullptr; node = node->next) {
        records.push_back(node->record);
    }
    return records;
}

std::vector<const Record*> records_of(const NameSortEntry* entries, std::size_t count) {
    std::vector<const Record*> records;
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(entries[i].record);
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
    NameSortEntry* entries = gather_name_sort_entries(list);
    for (std::size_t pass = 1; pass <= records.size(); ++pass) {
        const std::int64_t plain_swaps = reference_pass(list, compare_names);
        const auto swaps = static_cast<std::int64_t>(name_sort_pass(entries, records.size()));
        ASSERT_EQ(swaps, plain_swaps) << "pass " << pass;
        ASSERT_EQ(records_of(entries, records.size()), records_of(list)) << "pass " << pass;
        if (plain_swaps == 0) {
            break;
        }
    }
    scatter_name_sort_entries(entries, list);
    release_selection(list);
}

// One sweep of each depth from the start, against as many plain passes: each pass's swaps and
// the order after the last of them. A sweep deeper than the passes needed runs on past the
// first pass without a swap, and must change nothing there.
void expect_same_passes_in_sweeps(const std::vector<Record>& records) {
    for (std::size_t depth = 1; depth <= wavefront_depth; ++depth) {
        SelectionList plain = list_of(records);
        std::vector<std::int64_t> plain_swaps;
        for (std::size_t pass = 0; pass < depth; ++pass) {
            plain_swaps.push_back(reference_pass(plain, compare_names));
        }
        SelectionList swept = list_of(records);
        NameSortEntry* entries = gather_name_sort_entries(swept);
        std::size_t swaps[wavefront_depth];
        name_wavefront_start(entries, records.size());
        name_wavefront_sweep(entries, records.size(), depth, swaps);
        name_wavefront_finish(entries, records.size());
        scatter_name_sort_entries(entries, swept);
        for (std::size_t pass = 0; pass < depth; ++pass) {
            ASSERT_EQ(static_cast<std::int64_t>(swaps[pass]), plain_swaps[pass])
                << "pass " << pass + 1 << " of a sweep of " << depth;
        }
        ASSERT_EQ(records_of(swept), records_of(plain)) << "after a sweep of " << depth;
        release_selection(plain);
        release_selection(swept);
    }
}

// The whole sort: the same records in the same order after the same passes, comparisons and
// swaps as the plain sort counted through compare_names.
void expect_same_sort(SortPath path, const std::vector<Record>& records) {
    SelectionList plain = list_of(records);
    ReferenceTally plain_tally;
    plain = reference_sort(plain, plain_tally);
    SortTally tally;
    const SelectionList sorted = sort_on(path, list_of(records), tally);
    EXPECT_EQ(tally.passes, plain_tally.passes);
    EXPECT_EQ(tally.comparisons, plain_tally.comparisons);
    EXPECT_EQ(tally.swaps, plain_tally.swaps);
    EXPECT_EQ(records_of(sorted), records_of(plain));
    release_selection(plain);
    release_selection(sorted);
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
    // Each comparison's deciding byte at every word boundary of the key and at its end.
    {"telling bytes at word boundaries", 9, 200,
     [](std::mt19937& random, int list) {
         constexpr std::size_t starts[] = {0, 6, 7, 8, 15, 16, 23, 24, 29, 31};
         const std::vector<std::string> pool = windowed_names(
             starts[static_cast<std::size_t>(list) % std::size(starts)], list % 2 == 0 ? 'm' : ' ');
         return random_list(random, pool, 1 + static_cast<std::size_t>(random() % 100));
     }},
};

using NameSortPasses = OnEachSortPath<SortPath>;

TEST_P(NameSortPasses, EqualThePlainPasses) {
    for (const ListSource& source : list_sources) {
        std::mt19937 random(source.seed);
        for (int list = 0; list < source.lists; ++list) {
            const std::vector<Record> records = source.draw(random, list);
            SCOPED_TRACE(std::string(source.what) + ", list " + std::to_string(list));
            if (GetParam() == SortPath::wavefront) {
                expect_same_passes_in_sweeps(records);
            } else {
                expect_same_passes_one_at_a_time(records);
            }
            expect_same_sort(GetParam(), records);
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
        const SelectionList list = sort_on(GetParam(), list_of(descending), tally);
        EXPECT_EQ(tally.passes, n);
        EXPECT_EQ(tally.comparisons, n * std::max<std::int64_t>(0, n - 1));
        EXPECT_EQ(tally.swaps, n * (n - 1) / 2);
        std::vector<const Record*> ascending = addresses_of(descending);
        std::reverse(ascending.begin(), ascending.end());
        EXPECT_EQ(records_of(list), ascending);
        release_selection(list);
        expect_same_sort(GetParam(), descending);
    }
}

// Names in order but for the smallest, put at position p - 1: it moves one place a pass, so p - 1
// passes swap one pair each and pass p swaps nothing, wherever p falls in a sweep.
std::vector<Record> one_out_of_place(std::size_t count, std::size_t passes) {
    std::vector<Record> records;
    for (std::size_t i = 1; i < count; ++i) {
        records.push_back(record_with_name("Name " + std::to_string(100000 + i)));
    }
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(passes - 1),
                   record_with_name("Name 100000"));
    return records;
}

TEST_P(NameSortPasses, StopAfterThePassThatSwapsNothing) {
    constexpr std::size_t depth = wavefront_depth;
    constexpr std::size_t count = 3 * depth + 5;
    for (const std::size_t passes : {std::size_t{1}, std::size_t{2}, std::size_t{3}, depth - 1,
                                     depth, depth + 1, 2 * depth - 1, 2 * depth + 1, 3 * depth}) {
        SCOPED_TRACE(std::to_string(passes) + " passes");
        const std::vector<Record> records = one_out_of_place(count, passes);
        SortTally tally;
        const SelectionList list = sort_on(GetParam(), list_of(records), tally);
        EXPECT_EQ(tally.passes, static_cast<std::int32_t>(passes));
        EXPECT_EQ(tally.swaps, static_cast<std::int64_t>(passes - 1));
        EXPECT_EQ(tally.comparisons, static_cast<std::int64_t>(passes * (count - 1)));
        EXPECT_EQ(records_of(list).front(), &records[passes - 1]);
        release_selection(list);
        expect_same_sort(GetParam(), records);
    }
}

struct Report {
    std::int32_t passes_made;
    std::int32_t pass_limit;
};

std::vector<Report> reports;

void record_report(std::int32_t passes_made, std::int32_t pass_limit) {
    reports.push_back({passes_made, pass_limit});
}

// The promised spacing of the reports, in comparisons.
constexpr std::int64_t report_spacing = std::int64_t{1} << 22;

// A report comes at the first break between runs of passes (one pass, or one sweep) once
// report_spacing comparisons have been made since the last report, and never before; a sort of
// fewer comparisons reports nothing. The long lists end at the pass limit and, part-way
// through a sweep, at an early exit.
TEST_P(NameSortPasses, ReportTheProgressAtThePromisedSpacing) {
    const std::size_t run = GetParam() == SortPath::wavefront ? wavefront_depth : 1;
    struct Case {
        const char* what;
        std::vector<Record> records;
    };
    std::vector<Record> descending;
    for (std::size_t i = 4000; i > 0; --i) {
        descending.push_back(record_with_name("Name " + std::to_string(100000 + i)));
    }
    const Case cases[] = {
        {"100 names in descending order",
         std::vector<Record>(descending.end() - 100, descending.end())},
        {"4000 names in descending order", descending},
        {"3000 names, one 2996 places out", one_out_of_place(3000, 2997)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        SortTally tally;
        const SelectionList list = sort_on(GetParam(), list_of(c.records), tally, record_report);
        release_selection(list);
        const auto comparisons_a_pass = static_cast<std::int64_t>(c.records.size() - 1);
        std::int32_t last = 0;
        for (const Report& report : reports) {
            SCOPED_TRACE("the report at " + std::to_string(report.passes_made) + " passes");
            EXPECT_EQ(report.pass_limit, static_cast<std::int32_t>(c.records.size()));
            EXPECT_LE(report.passes_made, tally.passes);
            const std::int64_t since_last = std::int64_t{report.passes_made - last};
            EXPECT_GE(since_last * comparisons_a_pass, report_spacing) << "too soon";
            EXPECT_LT((since_last - static_cast<std::int64_t>(run)) * comparisons_a_pass,
                      report_spacing)
                << "a run later than due";
            EXPECT_TRUE(report.passes_made % static_cast<std::int32_t>(run) == 0 ||
                        report.passes_made == tally.passes)
                << "within a sweep";
            last = report.passes_made;
        }
        EXPECT_LT(std::int64_t{tally.passes - last} * comparisons_a_pass, report_spacing)
            << "a report missing at the end";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NameSortPasses, testing::ValuesIn(sort_paths), sort_path_test_name);

// Which way the passes run. Not skipped anywhere: where the build holds the wavefront and the
// processor has AVX2, a sort that may sweep and does not fails here.
TEST(SortPath, SweepsWhereTheProcessorHasTheWavefront) {
    EXPECT_EQ(name_wavefront_available(), wavefront_expected());
    const struct {
        SortPath path;
        std::size_t count;
        bool sweeps; // where the wavefront is expected
    } cases[] = {
        {SortPath::fastest, 1000, true},
        {SortPath::fastest, 2, false},
        {SortPath::wavefront, 2, true},
        {SortPath::wavefront, 1000, true},
        {SortPath::one_pass_at_a_time, 1000, false},
        {SortPath::fastest, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sort_path_name(c.path) + ", " + std::to_string(c.count) + " names");
        std::vector<Record> records;
        for (std::size_t i = c.count; i > 0; --i) {
            records.push_back(record_with_name("Name " + std::to_string(100000 + i)));
        }
        SortTally tally;
        const SelectionList list =
            sort_by_name(list_of(records), {.tally = &tally, .path = c.path});
        EXPECT_EQ(tally.swept, c.sweeps && wavefront_expected());
        EXPECT_EQ(tally.passes, static_cast<std::int32_t>(c.count));
        release_selection(list);
    }
}

} // namespace
