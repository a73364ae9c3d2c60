// The lawyer index: an AVL tree with one node per distinct key, holding all records of that key.
#pragma once

#include "index/lawyer_key_words.h"
#include "records/key_comparison.h"
#include "records/record.h"

#include <cstdint>

// Invariants, true after every completed insertion:
// - Order: every key in `left` orders before this node's key, every key in `right` after it;
//   no two nodes have equal keys.
// - Grouping: every record in `records` has the key of records[0], the first record of that key
//   ever inserted; the others follow in insertion order (file order in the program).
// - Size: `records` holds exactly `count` pointers (count >= 1), without spare room.
// - Height: height = 1 + max(height of left, height of right), an absent child counting 0.
// - Balance: the heights of `left` and `right` differ by at most 1.
// The tree owns its nodes and each node its `records` array; the records belong to the store.
struct LawyerNode {
    const Record** records;
    std::int32_t count;
    std::uint8_t height; // a balanced tree that fits in memory stays far below 255
    LawyerNode* left;
    LawyerNode* right;
    // The lawyer key of records[0], which never changes, beside the links it decides between:
    // the build's descent compares with it without reaching into the records.
    LawyerKeyWords key;
};

// Calls `visitor` once per node; `with_header` is true at most on the first visit of a walk.
using RecordVisitor = void (*)(const Record* record, bool with_header);

// Inserts `record` under the subtree rooted at `node` (none for the empty tree) and returns the
// subtree's new root, which the caller stores in place of `node`. `comparator` is called with
// `record` first and a node's first record second; a record it finds equal joins that node at
// the end of its records, otherwise a new node is made and every node above it rebalanced.
// `node` is a tree that these functions built, so it keeps the invariants above: balanced, it
// is far lower than the 64 levels that the insertion's path holds.
LawyerNode* tree_insert(LawyerNode* node, const Record* record, RecordComparator comparator);

// The lawyer tree of `count` records: each inserted in turn, from the first, as tree_insert
// with compare_lawyers would, and the same tree, node for node; only faster. none for 0.
LawyerNode* build_lawyer_tree(const Record* records, std::int32_t count);

// The number of nodes, that is of distinct keys; 0 for none.
std::int32_t count_nodes(const LawyerNode* node);

// Visits each node's first record in ascending key order. The caller's `with_header` reaches
// only the first visit (the leftmost node); every later visit receives false.
void walk_in_order(const LawyerNode* node, bool with_header, RecordVisitor visitor);

// The node whose key equals `text` under `comparator`, or none; at most height comparisons.
LawyerNode* find_lawyer(LawyerNode* node, const char* text, TextComparator comparator);

// Releases the subtree's nodes and their records arrays, never the records.
void release_tree(LawyerNode* node);
