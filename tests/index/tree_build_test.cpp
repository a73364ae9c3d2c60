// The build against the plain recursive insertion: the same tree, node for node, on random and
// hostile insertion orders and keys. The reference is written here, apart from the tree's code.
#include "index/lawyer_tree.h"
#include "support/case_names.h"
#include "support/test_records.h"
#include "support/tree_verifier.h"
#include "tree_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The plain form: recursion down one path, a new node at its end or a join on it, and on the
// way back up `rebalance` on every node of the path.
struct ReferenceNode {
    std::vector<const Record*> records;
    int height = 1;
    std::unique_ptr<ReferenceNode> left;
    std::unique_ptr<ReferenceNode> right;
};
using Subtree = std::unique_ptr<ReferenceNode>;

int height_of(const Subtree& node) {
    return node == nullptr ? 0 : node->height;
}

void update_height(ReferenceNode& node) {
    node.height = 1 + std::max(height_of(node.left), height_of(node.right));
}

int balance_of(const ReferenceNode& node) {
    return height_of(node.right) - height_of(node.left);
}

Subtree rotate_right(Subtree node) {
    Subtree lifted = std::move(node->left);
    node->left = std::move(lifted->right);
    update_height(*node);
    lifted->right = std::move(node);
    update_height(*lifted);
    return lifted;
}

Subtree rotate_left(Subtree node) {
    Subtree lifted = std::move(node->right);
    node->right = std::move(lifted->left);
    update_height(*node);
    lifted->left = std::move(node);
    update_height(*lifted);
    return lifted;
}

Subtree rebalance(Subtree node) {
    update_height(*node);
    if (balance_of(*node) == 2) {
        if (balance_of(*node->right) < 0) {
            node->right = rotate_right(std::move(node->right));
        }
        return rotate_left(std::move(node));
    }
    if (balance_of(*node) == -2) {
        if (balance_of(*node->left) > 0) {
            node->left = rotate_left(std::move(node->left));
        }
        return rotate_right(std::move(node));
    }
    return node;
}

Subtree reference_insert(Subtree node, const Record* record) {
    if (node == nullptr) {
        auto fresh = std::make_unique<ReferenceNode>();
        fresh->records.push_back(record);
        return fresh;
    }
    const std::int32_t order = compare_lawyers(record, node->records[0]);
    if (order == 0) {
        node->records.push_back(record);
        return node;
    }
    if (order < 0) {
        node->left = reference_insert(std::move(node->left), record);
    } else {
        node->right = reference_insert(std::move(node->right), record);
    }
    return rebalance(std::move(node));
}

// The first difference of shape, height or records, by the path from the root ("" for none).
std::string difference(const LawyerNode* node, const Subtree& expected, const std::string& path) {
    if ((node == nullptr) != (expected == nullptr)) {
        return "at " + path + ": " + (node == nullptr ? "no node" : "a node too many");
    }
    if (node == nullptr) {
        return "";
    }
    if (node->height != expected->height) {
        return "at " + path + ": height " + std::to_string(node->height) + ", not " +
               std::to_string(expected->height);
    }
    if (std::vector<const Record*>(node->records, node->records + node->count) !=
        expected->records) {
        return "at " + path + ": other records";
    }
    const std::string left = difference(node->left, expected->left, path + "L");
    return !left.empty() ? left : difference(node->right, expected->right, path + "R");
}

struct Insertions {
    const char* what;
    std::vector<std::string> lawyers; // the lawyer fields, in insertion order
};

// A failing case is reported by its description.
void PrintTo(const Insertions& c, std::ostream* out) {
    *out << c.what;
}

std::vector<Insertions> insertion_orders() {
    std::mt19937 random(1998);
    std::vector<Insertions> orders;
    std::vector<std::string> distinct;
    for (int i = 0; i < 500; ++i) {
        distinct.push_back("Lawyer " + std::to_string(100000 + i * 7));
    }
    orders.push_back({"sorted", distinct});
    orders.push_back({"reversed", {distinct.rbegin(), distinct.rend()}});
    std::vector<std::string> shuffled = distinct;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    orders.push_back({"all distinct shuffled", shuffled});
    orders.push_back({"one lawyer", std::vector<std::string>(300, "Petrov")});

    // Few lawyers, many records each, skewed towards the first: joins between rotations.
    Insertions skewed{"few lawyers skewed", {}};
    for (int i = 0; i < 3000; ++i) {
        skewed.lawyers.push_back(distinct[std::min(random() % 40, random() % 40)]);
    }
    orders.push_back(skewed);

    // Keys that agree in their first 20 bytes and differ in the 21st, the last byte of a key,
    // and keys told apart only by the 22nd byte, which is no part of the key.
    Insertions last_byte{"keys differing only in the 21st or 22nd byte", {}};
    const std::string stem(20, 'S');
    const std::string bytes = " 0Az\x7F\x80\xC0\xFF";
    for (int i = 0; i < 600; ++i) {
        last_byte.lawyers.push_back(stem + bytes[random() % bytes.size()] +
                                    bytes[random() % bytes.size()]);
    }
    orders.push_back(last_byte);

    // Trailing blanks against bytes below the blank, zero bytes that end a key early, fields of
    // blanks only, leading blanks, and every key length from 1 to 21.
    Insertions hostile{"trailing blanks zero bytes and every length", {}};
    const std::string alphabet = std::string(" \x1F!Ab\x7F\x80\xE0\xFF") + '\0';
    for (int i = 0; i < 2000; ++i) {
        std::string field = random_text(random, alphabet, 1 + random() % 22);
        if (random() % 3 == 0) {
            field.resize(22, ' ');
        }
        hostile.lawyers.push_back(field);
    }
    orders.push_back(hostile);

    Insertions many{"random keys of a small alphabet", {}};
    for (int i = 0; i < 3000; ++i) {
        many.lawyers.push_back(random_text(random, "ab ", 1 + random() % 6));
    }
    orders.push_back(many);
    return orders;
}

class TreeBuild : public testing::TestWithParam<Insertions> {};

TEST_P(TreeBuild, IsTheTreeOfThePlainRecursiveInsertion) {
    std::vector<Record> records;
    for (const std::string& lawyer : GetParam().lawyers) {
        records.push_back(make_record("Depositor", lawyer));
    }
    Subtree expected;
    for (const Record& record : records) {
        expected = reference_insert(std::move(expected), &record);
    }
    const auto count = static_cast<std::int32_t>(records.size());

    LawyerNode* built = build_lawyer_tree(records.data(), count);
    EXPECT_EQ(difference(built, expected, "root"), "") << "build_lawyer_tree";
    const TreeFacts facts = verify_tree(built);
    EXPECT_EQ(facts.violation, "");
    EXPECT_EQ(facts.records, count);
    release_tree(built);

    LawyerNode* inserted = nullptr;
    for (const Record& record : records) {
        inserted = tree_insert(inserted, &record, compare_lawyers);
    }
    EXPECT_EQ(difference(inserted, expected, "root"), "") << "tree_insert";
    release_tree(inserted);
}

INSTANTIATE_TEST_SUITE_P(Orders, TreeBuild, testing::ValuesIn(insertion_orders()),
                         case_name<Insertions>);

TEST(TreeBuild, OfNoRecordsIsTheEmptyTree) {
    EXPECT_EQ(build_lawyer_tree(nullptr, 0), nullptr);
}

} // namespace
