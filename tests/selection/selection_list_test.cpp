#include "selection/name_sort.h"
#include "selection/select_at_least.h"
#include "selection/selection_list.h"
#include "sort_paths.h"
#include "support/case_names.h"
#include "support/test_records.h"
#include "test_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<SelectionNode*> nodes_of(const SelectionList& list) {
    std::vector<SelectionNode*> nodes;
    for (SelectionNode* node = list.head; node != nullptr; node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

// The appended records' positions in list order: which record each node now points to.
std::vector<std::size_t> order_of(const SelectionList& list, const std::vector<Record>& records) {
    std::vector<std::size_t> order;
    for (const SelectionNode* node : nodes_of(list)) {
        order.push_back(static_cast<std::size_t>(node->record - records.data()));
    }
    return order;
}

TEST(AppendRecord, LinksNodesFromHeadToTail) {
    const std::vector<Record> records = {make_record("B", "L"), make_record("A", "L"),
                                         make_record("C", "L")};
    SelectionList list{};
    append_record(list, &records[0]);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.head, list.tail);
    append_record(list, &records[1]);
    append_record(list, &records[2]);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(order_of(list, records), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(nodes_of(list).back(), list.tail);
    EXPECT_EQ(list.tail->next, nullptr);
    release_selection(list);
}

struct SortCase {
    const char* what;
    std::vector<std::string> names;  // in append order
    std::vector<std::size_t> sorted; // append positions in sorted order
    std::int64_t comparisons;
};

// A failing case is reported by its description.
void PrintTo(const SortCase& c, std::ostream* out) {
    *out << c.what;
}

// n distinct names in descending order: n passes of n - 1 comparisons, the last one swapping
// nothing.
SortCase descending(const char* what, std::size_t n) {
    SortCase c{what, {}, {}, static_cast<std::int64_t>(n * (n - 1))};
    for (std::size_t i = 0; i < n; ++i) {
        c.names.push_back("Name " + std::to_string(100 + n - i));
        c.sorted.push_back(n - 1 - i);
    }
    return c;
}

const SortCase sort_cases[] = {
    {"empty list", {}, {}, 0},
    {"one record", {"Ivanov"}, {0}, 0},
    {"already ascending", {"A", "B", "C", "D", "E"}, {0, 1, 2, 3, 4}, 4},
    descending("descending", 5),
    // Long enough for the query's sort to sweep, where the processor can.
    descending("two hundred descending", 200),
    {"equal names keep append order", {"B", "A", "B", "A", "B"}, {1, 3, 0, 2, 4}, 12},
    {"names differing in trailing blanks are equal",
     {"Ivanov  ", "Ivanov", "Abel", "Ivanov "},
     {2, 0, 1, 3},
     9},
    {"unsigned byte order", {"\xC0", "z", "\xFF", "0"}, {3, 1, 0, 2}, 12},
};

// Sorts the case's records with `sort` and checks the order and that the nodes stay as they
// were.
template <class Sort> void check_sort(const SortCase& c, Sort sort) {
    std::vector<Record> records;
    for (const std::string& name : c.names) {
        records.push_back(make_record(name, "Lawyer"));
    }
    const SelectionList list = list_of(records);
    const std::vector<SelectionNode*> nodes_before = nodes_of(list);

    const SelectionList sorted = sort(list);

    EXPECT_EQ(sorted.head, list.head);
    EXPECT_EQ(sorted.tail, list.tail);
    EXPECT_EQ(sorted.count, list.count);
    EXPECT_EQ(nodes_of(sorted), nodes_before) << "nodes relinked";
    EXPECT_EQ(order_of(sorted, records), c.sorted);
    release_selection(sorted);
}

using SortByNameAsTheQueryCallsIt = testing::TestWithParam<SortCase>;

// The one-argument call of the query and the fuzzers, on whichever path it takes here.
TEST_P(SortByNameAsTheQueryCallsIt, SortsStablyInPlace) {
    check_sort(GetParam(), [](SelectionList list) { return sort_by_name(list); });
}

INSTANTIATE_TEST_SUITE_P(Cases, SortByNameAsTheQueryCallsIt, testing::ValuesIn(sort_cases),
                         case_name<SortCase>);

// The program's sort, which compares keys without calling compare_names, and counts its
// comparisons as its passes make them. Each case runs on each path.
using SortByNameOnEachPath = OnEachSortPath<std::tuple<SortCase, SortPath>>;

TEST_P(SortByNameOnEachPath, MakesTheExpectedComparisons) {
    const SortCase& c = std::get<0>(GetParam());
    check_sort(c, [&c](SelectionList list) {
        SortTally tally;
        const SelectionList sorted = sort_on(std::get<1>(GetParam()), list, tally);
        EXPECT_EQ(tally.comparisons, c.comparisons);
        return sorted;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortByNameOnEachPath,
    testing::Combine(testing::ValuesIn(sort_cases), testing::ValuesIn(sort_paths)),
    [](const testing::TestParamInfo<std::tuple<SortCase, SortPath>>& parameter) {
        const testing::TestParamInfo<SortCase> of_case(std::get<0>(parameter.param),
                                                       parameter.index);
        return case_name(of_case) + "_" + sort_path_name(std::get<1>(parameter.param));
    });

// Many short names with many repeats, against the standard library's stable sort on the same
// keys computed here.
TEST(SortByName, AgreesWithAStableSortOfTheNameKeys) {
    std::mt19937 random(7);
    const std::string alphabet = "aB \xC0\xE0\xFF";
    std::vector<Record> records;
    for (int i = 0; i < 120; ++i) {
        std::string name;
        for (std::size_t length = 1 + random() % 3; length > 0; --length) {
            name += alphabet[random() % alphabet.size()];
        }
        records.push_back(make_record(name, "Lawyer", static_cast<std::uint16_t>(i)));
    }
    auto name_key = [](const Record& record) {
        std::string key(record.full_name, sizeof record.full_name);
        key.erase(std::max<std::size_t>(1, key.find_last_not_of(' ') + 1));
        return key;
    };
    std::vector<std::size_t> expected(records.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = i;
    }
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        return name_key(records[a]) < name_key(records[b]);
    });

    SelectionList list = list_of(records);
    SelectionNode* head = list.head;
    list = sort_by_name(list);
    EXPECT_EQ(list.head, head);
    EXPECT_EQ(order_of(list, records), expected);
    release_selection(list);
}

// The rule of the query: the unsigned 16-bit sum against the signed 32-bit minimum, `>=`, in
// the node's order, which the selection keeps.
TEST(SelectAtLeast, TakesTheSumsThatReachTheMinimumInTheNodesOrder) {
    const std::vector<Record> records = {
        make_record("A", "L", 150), make_record("B", "L", 0),     make_record("C", "L", 65535),
        make_record("D", "L", 149), make_record("E", "L", 32768), make_record("F", "L", 151),
    };
    std::vector<const Record*> held;
    for (const Record& record : records) {
        held.push_back(&record);
    }
    LawyerNode node{};
    node.records = held.data();
    node.count = static_cast<std::int32_t>(held.size());
    node.height = 1;
    const struct {
        std::int32_t minimum;
        std::vector<std::size_t> selected;
    } cases[] = {
        {-2147483647 - 1, {0, 1, 2, 3, 4, 5}},
        {-1, {0, 1, 2, 3, 4, 5}},
        {0, {0, 1, 2, 3, 4, 5}},
        {150, {0, 2, 4, 5}},
        {32768, {2, 4}}, // above the signed 16-bit range
        {65535, {2}},
        {65536, {}},
        {2147483647, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        const SelectionList selection = select_at_least(node, c.minimum);
        EXPECT_EQ(selection.count, static_cast<std::int32_t>(c.selected.size()));
        EXPECT_EQ(order_of(selection, records), c.selected);
        release_selection(selection);
    }
}

} // namespace
