// The lawyer index: an AVL tree with one node per distinct key, holding all records of that key;
// the main header of index/, all of it in lawyer_tree.cpp: the build, the insertion, the lookup,
// the walk and the release.
#pragma once

#include "records/key_comparison.h"
#include "records/padded_key.h"
#include "records/progress_report.h"
#include "records/record.h"

#include <cstdint>

// Invariants, true whenever tree_insert or build_lawyer_tree has returned:
// - Order: every key in `left` orders before this node's key, every key in `right` after it;
//   no two nodes have equal keys.
// - Grouping: every record in `records` has the key of records[0], the first record of that key
//   ever inserted; the others follow in insertion order (file order in the program).
// - Size: `records` is an array of exactly `count` pointers (count >= 1), without spare room,
//   every one of them set. tree_insert grows it by one for each record that joins; the build
//   makes it once at its final count.
// - Height: height = 1 + max(height of left, height of right), an absent child counting 0.
// - Balance: the heights of `left` and `right` differ by at most 1.
// - Key: `key` is the padded lawyer key of records[0], whatever comparator ordered the tree.
// The tree owns its nodes and each node its `records` array; the records belong to the store.
struct LawyerNode {
    const Record** records;
    std::int32_t count;
    std::uint8_t height; // a balanced tree that fits in memory stays far below 255
    LawyerNode* left;
    LawyerNode* right;
    // Beside the links it decides between: the build's descent compares it without reaching
    // into the records.
    PaddedKey key;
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

// The lawyer tree of `count` records, none for 0: the same tree, node for node, as inserting
// each record in turn from the first with tree_insert and compare_lawyers, made by counting
// each lawyer's records first and then placing them. `progress`, when not null, is told now
// and then how many of `count` parts of the build are done, up to all of them at the end; a
// build of few records never tells it. No memory: the out-of-memory line, and the program ends.
LawyerNode* build_lawyer_tree(const Record* records, std::int32_t count, ProgressReport progress);

// The number of nodes, that is of distinct keys; 0 for none.
std::int32_t count_nodes(const LawyerNode* node);

// Visits each node's first record in ascending key order. The caller's `with_header` reaches
// only the first visit (the leftmost node); every later visit receives false.
void walk_in_order(const LawyerNode* node, bool with_header, RecordVisitor visitor);

// The node whose key equals `text` under `comparator`, or none; at most height comparisons.
LawyerNode* find_lawyer(LawyerNode* node, const char* text, TextComparator comparator);

// Releases the subtree's nodes and their records arrays, never the records.
void release_tree(LawyerNode* node);
