/*
 * Checks the operations that read a finished tree: walking it in key order, searching it by text
 * and counting its nodes. The trees come from build_tree, one record per character of a key
 * string. The callbacks handed to walk_in_order and find_lawyer get no context argument, so they
 * log into the namespace-scope vectors `visits` and `compared_keys`. A test clears the log before
 * the call it observes, then compares the log with the expected order.
 */
#include "index/lawyer_tree.h"
#include "support/case_names.h"
#include "tree_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Visit {
    std::string key;
    bool with_header;
    const Record* record;
};

std::vector<Visit> visits;

// The address is kept beside the key because records of one lawyer have equal keys, and only the
// address shows which of them was visited.
void record_visit(const Record* record, bool with_header) {
    visits.push_back(Visit{lawyer_key(record), with_header, record});
}

struct Walk {
    const char* what;
    const char* keys; // inserted in this order
    bool with_header;
    const char* visited; // keys in visiting order
    const char* headers; // 'h' where a visit received with_header true, '.' where false
};

// A failing case is reported by its description.
void PrintTo(const Walk& c, std::ostream* out) {
    *out << c.what;
}

// The header flag belongs to the smallest key, not to the root: in "21" the root is 2, but 1 gets
// it. "538142" gives 3(1(-,2),5(4,8)), where the leftmost node 1 takes the flag and its right
// child 2 must already see false.
const Walk walks[] = {
    {"empty tree", "", true, "", ""},
    {"one node", "1", true, "1", "h"},
    {"one node without header", "1", false, "1", "."},
    {"root without left subtree", "12", true, "12", "h."},
    {"root with left subtree", "21", true, "12", "h."},
    {"leftmost node with a right child", "538142", true, "123458", "h....."},
    {"unsorted insertions", "31254", true, "12345", "h...."},
    {"perfect tree", "1234567", true, "1234567", "h......"},
    {"false reaches every visit", "1234567", false, "1234567", "......."},
};

class TreeWalk : public testing::TestWithParam<Walk> {};

TEST_P(TreeWalk, VisitsAscendingWithTheHeaderFirst) {
    const Walk& walk = GetParam();
    std::vector<Record> records;
    LawyerNode* root = build_tree(walk.keys, records);
    // Other tests append to the same vector, so what they left must go before this walk.
    visits.clear();
    walk_in_order(root, walk.with_header, record_visit);
    std::string visited;
    std::string headers;
    for (const Visit& visit : visits) {
        visited += visit.key;
        headers += visit.with_header ? 'h' : '.';
    }
    EXPECT_EQ(visited, walk.visited);
    EXPECT_EQ(headers, walk.headers);
    release_tree(root);
}

INSTANTIATE_TEST_SUITE_P(Walks, TreeWalk, testing::ValuesIn(walks), case_name<Walk>);

TEST(TreeWalk, VisitsEachLawyersFirstRecordOnce) {
    // Ten records of three lawyers: three visits, each with that lawyer's earliest record.
    std::vector<Record> records;
    // The first B is at index 0, the first C at 1 and the first A at 3, so the ascending walk must
    // report records 3, 0 and 1.
    LawyerNode* root = build_tree("BCBAACBCAB", records);
    EXPECT_EQ(count_nodes(root), 3);
    visits.clear();
    walk_in_order(root, true, record_visit);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].record, &records[3]);
    EXPECT_EQ(visits[1].record, &records[0]);
    EXPECT_EQ(visits[2].record, &records[1]);
    release_tree(root);
}

std::vector<std::string> compared_keys;

// The key is logged before comparing, so `compared_keys` spells the path from the root down: "465"
// means 4, then right to 6, then left to 5.
std::int32_t counting_compare_lawyer_to_text(const Record* record, const char* text) {
    compared_keys.push_back(lawyer_key(record));
    return compare_lawyer_to_text(record, text);
}

struct Search {
    const char* what;
    const char* text;
    const char* compared; // the keys compared with, in order, "" for none
    bool found;
};

// A failing case is reported by its description.
void PrintTo(const Search& c, std::ostream* out) {
    *out << c.what;
}

// In the tree 4(2(1,3),6(5,7)).
const Search searches[] = {
    {"the root", "4", "4", true},
    {"a middle node", "2", "42", true},
    {"a leaf reached right then left", "5", "465", true},
    {"the greatest leaf", "7", "467", true},
    {"before all keys", "0", "421", false},
    {"the empty text", "", "421", false},
    {"between two keys", "45", "465", false},
    {"a key with a trailing blank", "4 ", "465", false},
    {"after all keys", "8", "467", false},
};

// Blanks in the searched text count, though those at the end of a record's key do not: "4 " sorts
// after the key 4, so the search goes on to 6 and 5 and finds nothing. "45" takes the same path.
class TreeSearch : public testing::TestWithParam<Search> {};

TEST_P(TreeSearch, DescendsOnePathOfAtMostTheHeight) {
    const Search& search = GetParam();
    std::vector<Record> records;
    LawyerNode* root = build_tree("1234567", records);
    compared_keys.clear();
    const LawyerNode* found = find_lawyer(root, search.text, counting_compare_lawyer_to_text);
    std::string compared;
    for (const std::string& key : compared_keys) {
        compared += key;
    }
    EXPECT_EQ(compared, search.compared);
    // A search may compare once per level at most, so three times in this tree of seven nodes.
    EXPECT_LE(compared_keys.size(), std::size_t{root->height});
    if (search.found) {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(lawyer_key(found->records[0]), search.text);
    } else {
        EXPECT_EQ(found, nullptr);
    }
    release_tree(root);
}

INSTANTIATE_TEST_SUITE_P(Searches, TreeSearch, testing::ValuesIn(searches), case_name<Search>);

TEST(TreeSearch, FindsEveryKeyOfALargeTreeWithinItsHeight) {
    std::vector<Record> records;
    std::string keys;
    for (int i = 0; i < 200; ++i) {
        // Even i gives 0x30 up to 0x93 and odd i gives 0xFF down to 0x9C, so the 200 keys are
        // distinct. None is a blank, which lawyer_key could trim, or a zero byte, which would end
        // the text early.
        keys += static_cast<char>(i % 2 == 0 ? 0x30 + i / 2 : 0xFF - i / 2); // both byte halves
    }
    LawyerNode* root = build_tree(keys, records);
    ASSERT_EQ(count_nodes(root), 200);
    for (const Record& record : records) {
        compared_keys.clear();
        const std::string key = lawyer_key(&record);
        const LawyerNode* found = find_lawyer(root, key.c_str(), counting_compare_lawyer_to_text);
        // The mask shows the byte as 0 to 255 even where char is signed: 0xFF prints as 255, not
        // -1.
        ASSERT_NE(found, nullptr) << "key byte " << static_cast<int>(key[0] & 0xFF);
        // Each key occurs once, so the node found must hold this very record as its first.
        EXPECT_EQ(found->records[0], &record);
        EXPECT_LE(compared_keys.size(), std::size_t{root->height});
    }
    release_tree(root);
}

// A null root is the empty tree: the search must return before it calls the comparison, and
// release_tree must accept it.
TEST(EmptyTree, HasNoNodesAndFindsNothing) {
    EXPECT_EQ(count_nodes(nullptr), 0);
    compared_keys.clear();
    EXPECT_EQ(find_lawyer(nullptr, "anyone", counting_compare_lawyer_to_text), nullptr);
    EXPECT_TRUE(compared_keys.empty());
    release_tree(nullptr);
}

} // namespace
