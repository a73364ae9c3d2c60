// The lawyer index: an AVL tree with one node per distinct key, holding all records of that key;
// the main header of index/. Its three files hold one concern each:
// - lawyer_tree.cpp, the tree: its nodes, rotations and rebalancing, the insertion, the lookup,
//   the walk and the release;
// - key_table.h and key_table.cpp, the key table: each distinct lawyer key met so far, by a hash
//   seeded anew each run, its growth, and the count of each lawyer's records;
// - tree_build.cpp, the build: the count in the key table, the placing of the records in their
//   lawyers' arrays, the insertion of one node per lawyer, and the build's progress.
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

// The lawyer tree of `count` records, none for 0: the same tree, node for node, as inserting
// each record in turn from the first with tree_insert and compare_lawyers, made by counting
// each lawyer's records first and then placing them. `progress`, when not null, is told now and
// then how many of `count` parts of the build are done: the count tells the first half, the
// placing and the insertions the second, up to all of them at the end. A build of few records
// never tells it. No memory: the out-of-memory line, and the program ends.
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

// What the build (tree_build.cpp) shares with tree_insert.

// A leaf holding the `count` records of `records`, which it owns from now on; records[0] is the
// first record of its key.
LawyerNode* new_lawyer_node(const Record** records, std::int32_t count);

// The links an insertion followed from the root down to where its new node went. A height of
// 64 would take more than 10^13 nodes, far beyond any memory.
struct InsertionPath {
    LawyerNode** links[64];
    int depth = 0;
};

// Rebalances the nodes of the path bottom up, each stored back into the link that held it, as
// a recursive insertion would on its way back; the path is empty afterwards.
void rebalance_path(InsertionPath& path);

// For the tests and the benchmarks: no step of the program calls it.

// Inserts `record` under the subtree rooted at `node` (none for the empty tree) and returns the
// subtree's new root, which the caller stores in place of `node`. `comparator` is called with
// `record` first and a node's first record second; a record it finds equal joins that node at
// the end of its records, otherwise a new node is made and every node above it rebalanced.
// `node` is a tree that these functions built, so it keeps the invariants above: balanced, it
// is far lower than the 64 levels that the insertion's path holds. The plain form of the
// build, and the reference that the tests hold the build to, node for node.
LawyerNode* tree_insert(LawyerNode* node, const Record* record, RecordComparator comparator);
