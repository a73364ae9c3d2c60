// The program's name sort ranks the names and makes the bubble sort's passes over the ranks,
// one pass at a time or many passes in one sweep of a vector form. Here it is held against the
// plain sort on the linked list with compare_names: on each path the order, the passes and the
// comparisons at every length around the sweeps' widths, the early exit wherever it falls in a
// sweep, the pass limit, equal names, every pass of the plain form with its swaps and every
// sweep of the vector forms; which form a sort takes; and when it reports its progress.
#include "records/key_comparison.h"
#include "reference_sort.h"
#include "selection/name_sort.h"
#include "selection/selection_list.h"
#include "sort_paths.h"
#include "support/test_records.h"
#include "test_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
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

// Names that a key of only the first bytes, or raw bytes without the trimming, would order
// wrongly: long shared beginnings, differences in the last bytes, trailing blanks against bytes
// below the blank, zero bytes inside, one-character and all-blank names, an empty key, and
// names of all the highest byte.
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

std::vector<const Record*> addresses_of(const std::vector<Record>& records) {
    std::vector<const Record*> addresses;
    for (const Record& record : records) {
        addresses.push_back(&record);
    }
    return addresses;
}

// The most passes a sweep makes, of all the vector forms (16 lanes times 6 vectors), and the
// sweeps' widths, so that lengths and early exits fall at and around each.
constexpr std::size_t widest_sweep = 96;
constexpr std::size_t sweep_widths[] = {48, 96};

// The whole sort: the same records in the same order after the same passes and comparisons as
// the plain sort counted through compare_names.
void expect_same_sort(SortPath path, const std::vector<Record>& records) {
    SelectionList plain = list_of(records);
    ReferenceTally plain_tally;
    plain = reference_sort(plain, plain_tally);
    SortTally tally;
    const SelectionList sorted = sort_on(path, list_of(records), tally);
    EXPECT_EQ(tally.passes, plain_tally.passes);
    EXPECT_EQ(tally.comparisons, plain_tally.comparisons);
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

TEST_P(NameSortPasses, EqualThePlainSort) {
    for (const ListSource& source : list_sources) {
        std::mt19937 random(source.seed);
        for (int list = 0; list < source.lists; ++list) {
            SCOPED_TRACE(std::string(source.what) + ", list " + std::to_string(list));
            expect_same_sort(GetParam(), source.draw(random, list));
        }
    }
}

// Every length from 0 to past two of the widest sweeps, where a sweep's start, its end and the
// step from the sweeps to the single passes fall on every place: names from a small pool, so
// that equal names meet, and names nearly in order, which need a few passes only.
TEST_P(NameSortPasses, EqualThePlainSortAtEveryLengthAroundTheSweeps) {
    std::mt19937 random(17);
    const std::vector<std::string> pool = random_names(random, 40);
    for (std::size_t length = 0; length <= 2 * widest_sweep + 16; ++length) {
        SCOPED_TRACE(std::to_string(length) + " names");
        expect_same_sort(GetParam(), random_list(random, pool, length));
        std::vector<Record> nearly;
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t place = i % 7 == 3 ? i + 5 : i;
            nearly.push_back(record_with_name("Name " + std::to_string(1000 + place)));
        }
        expect_same_sort(GetParam(), nearly);
    }
}

// n distinct names in descending order need every pass up to the limit of n, the last without
// a swap: lists shorter than a sweep, as long as one, and not a multiple of it.
TEST_P(NameSortPasses, StopAtThePassLimit) {
    std::vector<std::size_t> counts = {0, 1, 2, 3};
    for (const std::size_t width : sweep_widths) {
        counts.insert(counts.end(), {width - 1, width, width + 1, 2 * width + 3});
    }
    for (const std::size_t count : counts) {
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
        std::vector<const Record*> ascending = addresses_of(descending);
        std::reverse(ascending.begin(), ascending.end());
        EXPECT_EQ(records_of(list), ascending);
        release_selection(list);
    }
}

// Names in order but for the smallest, put at position p - 1: it moves one place a pass, so p - 1
// passes swap one pair each and pass p swaps nothing, wherever p falls in a sweep. At p = w + 1
// a sweep of w passes swaps in every pass and leaves the names in order; the pass after it,
// which swaps nothing, is still made.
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
    constexpr std::size_t count = 3 * widest_sweep + 5;
    std::vector<std::size_t> exits = {1, 2, 3};
    for (const std::size_t width : sweep_widths) {
        exits.insert(exits.end(), {width - 1, width, width + 1, 2 * width - 1, 2 * width,
                                   2 * width + 1, 3 * width});
    }
    for (const std::size_t passes : exits) {
        SCOPED_TRACE(std::to_string(passes) + " passes");
        const std::vector<Record> records = one_out_of_place(count, passes);
        SortTally tally;
        const SelectionList list = sort_on(GetParam(), list_of(records), tally);
        EXPECT_EQ(tally.passes, static_cast<std::int32_t>(passes));
        EXPECT_EQ(tally.comparisons, static_cast<std::int64_t>(passes * (count - 1)));
        EXPECT_EQ(records_of(list).front(), &records[passes - 1]);
        release_selection(list);
    }
}

// Records named so that their names order as the numbers 1 to n do, put in the list in the
// order of `ranks`: record i holds rank ranks[i].
std::vector<Record> named_by_rank(const std::vector<std::uint32_t>& ranks) {
    std::vector<Record> records;
    for (const std::uint32_t rank : ranks) {
        records.push_back(record_with_name("Name " + std::to_string(1000000 + rank)));
    }
    return records;
}

std::vector<std::uint32_t> ranks_of(const SelectionList& list, const std::vector<Record>& records,
                                    const std::vector<std::uint32_t>& ranks) {
    std::vector<std::uint32_t> in_list;
    for (const Record* record : records_of(list)) {
        in_list.push_back(ranks[static_cast<std::size_t>(record - records.data())]);
    }
    return in_list;
}

// Permutations of 1 to n of every length up to past two of the widest sweeps, shuffled whole
// or only a little.
std::vector<std::vector<std::uint32_t>> rank_lists() {
    std::mt19937 random(23);
    std::vector<std::vector<std::uint32_t>> lists;
    for (std::size_t length = 1; length <= 2 * widest_sweep + 16; ++length) {
        std::vector<std::uint32_t> ranks(length);
        std::iota(ranks.begin(), ranks.end(), 1u);
        std::shuffle(ranks.begin(), ranks.end(), random);
        lists.push_back(ranks);
        std::iota(ranks.begin(), ranks.end(), 1u);
        for (std::size_t i = 0; i + 3 < length; i += 3 + random() % 20) {
            std::swap(ranks[i], ranks[i + 3]);
        }
        lists.push_back(ranks);
    }
    return lists;
}

// The plain form, pass by pass, against the plain sort's passes on the list: the same ranks in
// the same places after every pass, and the same swaps in it.
TEST(RankPass, EqualsEachPassOfThePlainSort) {
    for (const std::vector<std::uint32_t>& ranks : rank_lists()) {
        SCOPED_TRACE(std::to_string(ranks.size()) + " ranks");
        const std::vector<Record> records = named_by_rank(ranks);
        const SelectionList list = list_of(records);
        std::vector<std::uint32_t> passed = ranks;
        for (std::size_t pass = 1; pass <= ranks.size(); ++pass) {
            const std::int64_t plain_swaps = reference_pass(list, compare_names);
            const auto swaps = static_cast<std::int64_t>(rank_pass(passed.data(), passed.size()));
            ASSERT_EQ(swaps, plain_swaps) << "pass " << pass;
            ASSERT_EQ(passed, ranks_of(list, records, ranks)) << "pass " << pass;
            if (plain_swaps == 0) {
                break;
            }
        }
        release_selection(list);
    }
}

// One sweep of a vector form against as many passes of the plain sort: the same ranks in the
// same places, the slots after them untouched, and "in order" exactly when the plain passes
// have sorted the list. A list shorter than the sweep's passes is sorted long before its end.
using RankSweeps = OnEachSortPath<SortPath>;

TEST_P(RankSweeps, EqualTheirPassesOfThePlainSort) {
    const RankSweep* sweep = rank_sweep_of(GetParam());
    ASSERT_NE(sweep, nullptr);
    for (const std::vector<std::uint32_t>& ranks : rank_lists()) {
        SCOPED_TRACE(std::to_string(ranks.size()) + " ranks");
        const std::vector<Record> records = named_by_rank(ranks);
        const SelectionList list = list_of(records);
        for (std::size_t pass = 0; pass < sweep->passes; ++pass) {
            reference_pass(list, compare_names);
        }
        const std::vector<std::uint32_t> plain = ranks_of(list, records, ranks);
        release_selection(list);

        std::vector<std::uint32_t> from(ranks.size() + 2 * rank_margin, no_rank);
        std::vector<std::uint32_t> to = from;
        std::copy(ranks.begin(), ranks.end(), from.begin() + rank_margin);
        const bool in_order =
            sweep->sweep(from.data() + rank_margin, to.data() + rank_margin, ranks.size());
        const auto result = to.begin() + rank_margin;
        EXPECT_EQ(
            std::vector<std::uint32_t>(result, result + static_cast<std::ptrdiff_t>(ranks.size())),
            plain);
        EXPECT_TRUE(std::all_of(result + static_cast<std::ptrdiff_t>(ranks.size()), to.end(),
                                [](std::uint32_t slot) { return slot == no_rank; }));
        EXPECT_EQ(in_order, std::is_sorted(plain.begin(), plain.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(VectorForms, RankSweeps,
                         testing::Values(SortPath::avx2_sweeps, SortPath::avx512_sweeps),
                         sort_path_test_name);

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

// A report comes at the first break between runs of passes (a sweep, or one pass) once
// report_spacing comparisons have been made since the last report, and never before; a sort of
// fewer comparisons reports nothing. The long lists end at the pass limit and, part-way
// through a sweep, at an early exit.
TEST_P(NameSortPasses, ReportTheProgressAtThePromisedSpacing) {
    const RankSweep* sweep = rank_sweep_of(GetParam());
    const std::size_t run = sweep != nullptr ? sweep->passes : 1;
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
            last = report.passes_made;
        }
        EXPECT_LT(std::int64_t{tally.passes - last} * comparisons_a_pass, report_spacing)
            << "a report missing at the end";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NameSortPasses, testing::ValuesIn(sort_paths), sort_path_test_name);

// Which form makes the passes. Not skipped anywhere: where the build holds the vector forms and
// the processor has their instructions, a sort that may sweep and does not, or sweeps with a
// narrower form than it could, fails here.
TEST(SortPath, SweepsWithTheWidestFormTheProcessorHas) {
    for (const SortPath path : {SortPath::avx2_sweeps, SortPath::avx512_sweeps}) {
        EXPECT_EQ(rank_sweep_of(path) != nullptr, sweeps_expected(path)) << sort_path_name(path);
    }
    const auto form_if_expected = [](SortPath path) {
        return sweeps_expected(path) ? path : SortPath::plain_passes;
    };
    const struct {
        SortPath path;
        std::size_t count;
        SortPath form;
    } cases[] = {
        {SortPath::fastest, 1000, fastest_expected()},
        {SortPath::fastest, 128, fastest_expected()},
        {SortPath::fastest, 127, SortPath::plain_passes},
        {SortPath::fastest, 0, SortPath::plain_passes},
        {SortPath::plain_passes, 1000, SortPath::plain_passes},
        {SortPath::avx2_sweeps, 2, form_if_expected(SortPath::avx2_sweeps)},
        {SortPath::avx512_sweeps, 2, form_if_expected(SortPath::avx512_sweeps)},
        {SortPath::avx512_sweeps, 1000, form_if_expected(SortPath::avx512_sweeps)},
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
        EXPECT_EQ(tally.form, c.form);
        EXPECT_EQ(tally.passes, static_cast<std::int32_t>(c.count));
        release_selection(list);
    }
}

} // namespace
