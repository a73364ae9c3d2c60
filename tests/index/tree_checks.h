// Helpers for lawyer tree tests: keys as strings, tree shapes as text, and small trees built by
// single insertions. The invariants are checked by support/tree_verifier.h.
#pragma once

#include "index/lawyer_tree.h"
#include "support/test_records.h"
#include "support/tree_verifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// The lawyer key computed here: the first 21 bytes without trailing blanks.
inline std::string lawyer_key(const Record* record) {
    std::string key(record->lawyer, 21);
    while (key.size() > 1 && key.back() == ' ') {
        key.pop_back();
    }
    return key;
}

// `length` bytes drawn from `alphabet`.
inline std::string random_text(std::mt19937& random, const std::string& alphabet,
                               std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += alphabet[random() % alphabet.size()];
    }
    return text;
}

// "4(2(1,3),6(5,7))": each node's key, then its children in parentheses; "-" for none.
inline std::string tree_shape(const LawyerNode* node) {
    if (node == nullptr) {
        return "-";
    }
    std::string shape = lawyer_key(node->records[0]);
    if (node->left != nullptr || node->right != nullptr) {
        shape += "(" + tree_shape(node->left) + "," + tree_shape(node->right) + ")";
    }
    return shape;
}

inline void collect_in_order(const LawyerNode* node, std::vector<const LawyerNode*>& nodes) {
    if (node != nullptr) {
        collect_in_order(node->left, nodes);
        nodes.push_back(node);
        collect_in_order(node->right, nodes);
    }
}

// Builds a tree of one record per character of `keys`, inserted in that order; the records
// stay in `records`, which must not grow afterwards.
inline LawyerNode* build_tree(const std::string& keys, std::vector<Record>& records) {
    records.clear();
    records.reserve(keys.size());
    for (const char key : keys) {
        records.push_back(make_record("Depositor", std::string(1, key)));
    }
    LawyerNode* root = nullptr;
    for (const Record& record : records) {
        root = tree_insert(root, &record, compare_lawyers);
    }
    return root;
}
