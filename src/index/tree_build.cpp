// The build: each lawyer's records counted in the key table, placed in arrays made at their
// final size, then one node per lawyer inserted in order of its first record; and the build's
// progress.
#include "index/lawyer_tree.h"

#include "index/key_table.h"
#include "records/allocation.h"
#include "records/padded_key.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The build's progress, told in as many parts as there are records: the counting pass makes the
// first half, the placing of the records and then the tree's insertions the second, shared
// between them in proportion to their numbers (records and groups).
struct BuildProgress {
    ProgressReport report; // null when no one is told
    std::int32_t total;
    std::int32_t told = 0;
};

// A build of fewer records than this is over in a few milliseconds and tells nothing.
constexpr std::int32_t fewest_told_records = 1 << 16;
// The passes over the records, the count and the placing, tell their progress after each block
// of this many records.
constexpr std::int32_t records_a_block = 1 << 16;
// The tree's insertions tell theirs after each block of this many groups: each takes a descent.
constexpr std::int32_t groups_a_block = 1 << 12;

// Where the block of records that starts at `block` ends.
std::int32_t block_end(std::int32_t block, std::int32_t count) {
    return count - block > records_a_block ? block + records_a_block : count;
}

void tell(BuildProgress& progress, std::int64_t done) {
    if (progress.report != nullptr && done > progress.told) {
        progress.told = static_cast<std::int32_t>(done);
        progress.report(progress.told, progress.total);
    }
}

void tell_counted(BuildProgress& progress, std::int32_t counted) {
    tell(progress, counted / 2);
}

// `finished` of the `steps` insertions and placements, `steps` > 0.
void tell_finished(BuildProgress& progress, std::int64_t finished, std::int64_t steps) {
    const std::int32_t half = progress.total / 2;
    tell(progress, half + finished * (progress.total - half) / steps);
}

// The build's insertion of a group's node, whose key is in no node yet: tree_insert's descent,
// with the padded keys kept in the nodes compared instead of compare_lawyers on their first
// records, which orders them the same. Both descents reach the same link; a test holds the
// build's tree to tree_insert's.
void insert_new_key(LawyerNode*& root, LawyerNode* node) {
    InsertionPath path;
    LawyerNode** link = &root;
    while (LawyerNode* at = *link) {
        // Both children fetched while this node's key is compared: a deep node is rarely in
        // the cache, and the descent of a large tree waits on one node after another. A hint
        // that changes nothing but time, which g++ and clang offer on every processor.
        __builtin_prefetch(at->left);
        __builtin_prefetch(at->right);
        path.links[path.depth++] = link;
        link = orders_after(node->key, at->key) ? &at->right : &at->left;
    }
    *link = node;
    rebalance_path(path);
}

} // namespace

LawyerNode* build_lawyer_tree(const Record* records, std::int32_t count, ProgressReport progress) {
    if (count <= 0) {
        return nullptr;
    }
    BuildProgress build_progress{count < fewest_told_records ? nullptr : progress, count};

    // Each record's group and each group's size: one pass over the records, in file order.
    KeyTable table = new_key_table(records);
    auto* group_of = static_cast<std::int32_t*>(
        large_block_or_exit(static_cast<std::size_t>(count), sizeof(std::int32_t)));
    for (std::int32_t block = 0, end = 0; block < count; block = end) {
        end = block_end(block, count);
        count_groups(table, records + block, end - block, group_of + block);
        tell_counted(build_progress, end);
    }
    const std::int32_t groups = table.groups;
    std::int32_t* size = group_sizes(table);
    release_key_table(table);
    const std::int64_t steps = std::int64_t{count} + groups;

    // Each group's array made at its size; every record placed at the end of its group's array
    // so far, in file order, `next` holding where the group's next record goes.
    auto* next = static_cast<const Record***>(
        allocate_array_or_exit(static_cast<std::size_t>(groups), sizeof(const Record**)));
    for (std::int32_t group = 0; group < groups; ++group) {
        next[group] = static_cast<const Record**>(
            allocate_array_or_exit(static_cast<std::size_t>(size[group]), sizeof(const Record*)));
    }
    for (std::int32_t block = 0, end = 0; block < count; block = end) {
        end = block_end(block, count);
        for (std::int32_t i = block; i < end; ++i) {
            *next[group_of[i]]++ = records + i;
        }
        tell_finished(build_progress, end, steps);
    }
    release_large_block(group_of);

    // Each group's node inserted in order of its first record: in file order, the records that
    // found no node of their key. Those that joined one changed no shape.
    LawyerNode* root = nullptr;
    for (std::int32_t group = 0; group < groups; ++group) {
        insert_new_key(root, new_lawyer_node(next[group] - size[group], size[group]));
        if ((group + 1) % groups_a_block == 0 || group + 1 == groups) {
            tell_finished(build_progress, std::int64_t{count} + group + 1, steps);
        }
    }
    std::free(static_cast<void*>(next));
    std::free(size);
    return root;
}
