/*
 * Drives tree_insert from three sides: long sequences checked after each insertion against a
 * std::map of the same records, short key strings whose final shape is compared as text, and one
 * group of records that share a key. The tree stores pointers to records, so each test fills its
 * vector of records first and leaves it unchanged while the tree is in use.
 */
#include "index/lawyer_tree.h"
#include "support/case_names.h"
#include "tree_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

int comparisons = 0;

// The comparison function receives nothing but the two records, so the count is kept outside, in
// `comparisons`, and the caller sets it to zero before the insertion it wants to measure.
std::int32_t counting_compare_lawyers(const Record* a, const Record* b) {
    ++comparisons;
    return compare_lawyers(a, b);
}

struct InsertionSequence {
    const char* what;
    std::vector<std::string> lawyers; // in insertion order
};

// A failing case is reported by its description.
void PrintTo(const InsertionSequence& c, std::ostream* out) {
    *out << c.what;
}

std::vector<InsertionSequence> insertion_sequences() {
    // The seed is fixed, so a failure comes back at the same insertion number. The random
    // sequences share this one generator: an extra draw in one changes those built after it.
    std::mt19937 random(20240601);
    // Bytes on both sides of 0x80, so that a signed comparison would misorder them.
    const std::string alphabet = "Ab7z \xC0\xDF\xE0\xFF";
    std::vector<InsertionSequence> sequences;

    InsertionSequence few_keys{"few keys many duplicates", {}};
    // Five keys for 400 insertions, so nearly all of them join an existing node. "Petrov" is a
    // prefix of "Petrova", yet the two must stay separate keys.
    const std::string few[] = {"Petrov", "Ivanova", "\xCF\xE5\xF2\xF0\xEE\xE2", "A", "Petrova"};
    for (int i = 0; i < 400; ++i) {
        few_keys.lawyers.push_back(few[random() % 5]);
    }
    sequences.push_back(few_keys);

    InsertionSequence many_keys{"many distinct keys", {}};
    for (int i = 0; i < 600; ++i) {
        // The leading L keeps a key from being all blanks. The alphabet has a blank, so "Lb" and
        // "Lb " may both occur and belong in one node; `expected` merges them too, through
        // lawyer_key.
        many_keys.lawyers.push_back("L" + random_text(random, alphabet, 1 + random() % 5));
    }
    sequences.push_back(many_keys);

    InsertionSequence ascending{"ascending keys", {}};
    InsertionSequence descending{"descending keys", {}};
    for (int i = 0; i < 300; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Lawyer %04d", i);
        ascending.lawyers.push_back(key);
        // Putting each key in front reverses the order: Lawyer 0299 comes first, Lawyer 0000 last.
        descending.lawyers.insert(descending.lawyers.begin(), key);
    }
    sequences.push_back(ascending);
    sequences.push_back(descending);

    // Equal first 21 bytes, told apart only by the 22nd byte, which is no part of the key.
    InsertionSequence long_keys{"keys equal in their first 21 bytes", {}};
    // Each prefix is exactly 21 bytes long, so the 300 records make at most three nodes. The first
    // two differ only in byte 21, the last that counts.
    const std::string prefixes[] = {"Aleksandrov Sergei Iv", "Aleksandrov Sergei Ip",
                                    "Short" + std::string(16, ' ')};
    for (int i = 0; i < 300; ++i) {
        long_keys.lawyers.push_back(prefixes[random() % 3] + random_text(random, alphabet, 1));
    }
    sequences.push_back(long_keys);
    return sequences;
}

class TreeInsertion : public testing::TestWithParam<InsertionSequence> {};

// After every insertion the tree must hold exactly what a plain ordered map holds: one node per
// key in ascending order, each with its records in insertion order, and be balanced.
TEST_P(TreeInsertion, KeepsEveryInvariantAfterEachInsertion) {
    const std::vector<std::string>& lawyers = GetParam().lawyers;
    std::vector<Record> records;
    records.reserve(lawyers.size());
    for (std::size_t i = 0; i < lawyers.size(); ++i) {
        records.push_back(make_record("Depositor " + std::to_string(i), lawyers[i]));
    }

    // std::string compares its bytes as unsigned, so the map's order also holds for bytes from
    // 0x80 up.
    std::map<std::string, std::vector<const Record*>> expected;
    LawyerNode* root = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("after insertion " + std::to_string(i));
        const int height_before = root == nullptr ? 0 : root->height;
        comparisons = 0;
        // A rotation can bring another node to the top, so the returned root must replace the old
        // one.
        root = tree_insert(root, &records[i], counting_compare_lawyers);
        expected[lawyer_key(&records[i])].push_back(&records[i]);
        // At most one comparison per level: a tree of height 3 allows three, an empty tree none.
        // The height is taken before the insertion because the new node may raise it.
        EXPECT_LE(comparisons, height_before);

        std::vector<const LawyerNode*> nodes;
        collect_in_order(root, nodes);
        // The sizes must agree before the loop, which advances `group` along with `n` and could
        // otherwise run past the end of `expected`.
        ASSERT_EQ(nodes.size(), expected.size());
        ASSERT_EQ(count_nodes(root), static_cast<std::int32_t>(expected.size()));
        auto group = expected.begin();
        for (std::size_t n = 0; n < nodes.size(); ++n, ++group) {
            if (n > 0) {
                ASSERT_LT(compare_lawyers(nodes[n - 1]->records[0], nodes[n]->records[0]), 0);
            }
            ASSERT_EQ(lawyer_key(nodes[n]->records[0]), group->first);
            // The comparison is by address, so records of one lawyer held in the wrong order are
            // noticed.
            const std::vector<const Record*> held(nodes[n]->records,
                                                  nodes[n]->records + nodes[n]->count);
            ASSERT_EQ(held, group->second) << "records of " << group->first;
        }
        EXPECT_EQ(verify_tree(root).violation, "");
        // A failed EXPECT does not leave the test, so the loop ends here instead of reporting the
        // same fault after each later insertion.
        if (HasFailure()) {
            break;
        }
    }
    release_tree(root);
}

INSTANTIATE_TEST_SUITE_P(Sequences, TreeInsertion, testing::ValuesIn(insertion_sequences()),
                         case_name<InsertionSequence>);

struct Shape {
    const char* what;
    const char* keys; // one key per character, inserted in this order
    const char* shape;
};

// A failing case is reported by its description.
void PrintTo(const Shape& c, std::ostream* out) {
    *out << c.what;
}

// For "312", 1 goes left of 3 and 2 goes right of 1; turning 1 left and then 3 right gives 2(1,3).
// In the last case the final 4, 4, 1, 1 join existing nodes, so the shape is that of "1234567".
const Shape shapes[] = {
    {"one key", "1", "1"},
    {"seven ascending", "1234567", "4(2(1,3),6(5,7))"},
    {"seven descending", "7654321", "4(2(1,3),6(5,7))"},
    {"left left single rotation", "321", "2(1,3)"},
    {"right right single rotation", "123", "2(1,3)"},
    {"left right double rotation", "312", "2(1,3)"},
    {"right left double rotation", "132", "2(1,3)"},
    {"six keys two rotations", "538142", "3(1(-,2),5(4,8))"},
    {"joining moves no node", "12345674411", "4(2(1,3),6(5,7))"},
};

class TreeShape : public testing::TestWithParam<Shape> {};

TEST_P(TreeShape, IsTheBalancedTreeOfItsInsertions) {
    std::vector<Record> records;
    LawyerNode* root = build_tree(GetParam().keys, records);
    EXPECT_EQ(tree_shape(root), GetParam().shape);
    EXPECT_EQ(verify_tree(root).violation, "");
    release_tree(root);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TreeShape, testing::ValuesIn(shapes), case_name<Shape>);

// "Petrov" has 6 bytes, so 15 blanks put the X at byte 22, just past the key.
TEST(TreeInsert, GroupsEqualKeysInInsertionOrder) {
    // Trailing blanks and the 22nd byte do not tell lawyers apart.
    std::vector<Record> records = {
        make_record("First", "Petrov"),
        make_record("Second", "Petrov" + std::string(15, ' ') + "X"),
        make_record("Third", "Petrov   "),
    };
    LawyerNode* root = nullptr;
    // The loop variable must be a reference: the tree keeps the address, and that of a copy would
    // not outlive its pass.
    for (const Record& record : records) {
        root = tree_insert(root, &record, compare_lawyers);
    }
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->left, nullptr);
    EXPECT_EQ(root->right, nullptr);
    EXPECT_EQ(root->height, 1);
    ASSERT_EQ(root->count, 3);
    EXPECT_EQ(root->records[0], &records[0]);
    EXPECT_EQ(root->records[1], &records[1]);
    EXPECT_EQ(root->records[2], &records[2]);
    release_tree(root);
}

} // namespace
