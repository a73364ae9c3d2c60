// The one check of a lawyer tree's invariants, for the tree tests and the data file fuzzer alike.
// It is written from the invariants, not from the tree's code: keys through compare_lawyers,
// heights recounted from the leaves.
#pragma once

#include "index/lawyer_tree.h"
#include "records/key_comparison.h"
#include "records/padded_key.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

struct TreeFacts {
    std::string violation;    // the first invariant found broken, or "" when none is
    std::int64_t nodes = 0;   // the tree's nodes
    std::int64_t records = 0; // the records that its nodes hold
    int height = 0;           // recounted, not read
};

namespace tree_verifier_detail {

inline int check(const LawyerNode* node, const Record*& previous_key, TreeFacts& facts) {
    if (node == nullptr || !facts.violation.empty()) {
        return 0;
    }
    const int left = check(node->left, previous_key, facts);
    const std::string at = "node " + std::to_string(facts.nodes) + " in order: ";
    ++facts.nodes;
    if (node->count < 1 || node->records == nullptr) {
        facts.violation = at + "holds no record";
        return 0;
    }
    facts.records += node->count;
    const Record* first = node->records[0];
    if (previous_key != nullptr && compare_lawyers(previous_key, first) >= 0) {
        facts.violation = at + "its key does not order after the previous node's";
    }
    previous_key = first;
    for (std::int32_t k = 1; k < node->count && facts.violation.empty(); ++k) {
        if (compare_lawyers(node->records[k], first) != 0) {
            facts.violation = at + "holds a record of another key";
        } else if (node->records[k] <= node->records[k - 1]) {
            facts.violation = at + "its records are not in the order of the store";
        }
    }
    const PaddedKey key = padded_lawyer_key(first);
    if (facts.violation.empty() &&
        !std::equal(std::begin(key.words), std::end(key.words), std::begin(node->key.words))) {
        facts.violation = at + "its key is not the padded key of its first record";
    }
    const int right = check(node->right, previous_key, facts);
    const int height = 1 + (left > right ? left : right);
    if (facts.violation.empty() && node->height != height) {
        facts.violation = at + "its height is " + std::to_string(node->height) + ", not " +
                          std::to_string(height);
    }
    if (facts.violation.empty() && (left - right > 1 || right - left > 1)) {
        facts.violation = at + "out of balance";
    }
    return height;
}

} // namespace tree_verifier_detail

// Order (strictly ascending keys in order), grouping (every record of a node has its first
// record's key, in the order of the store), count, the padded key, heights and balance.
inline TreeFacts verify_tree(const LawyerNode* root) {
    TreeFacts facts;
    const Record* previous_key = nullptr;
    facts.height = tree_verifier_detail::check(root, previous_key, facts);
    return facts;
}
