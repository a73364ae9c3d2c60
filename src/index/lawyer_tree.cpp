#include "index/lawyer_tree.h"

#include "index/record_array.h"
#include "records/allocation.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::uint8_t height_of(const LawyerNode* node) {
    return node == nullptr ? 0 : node->height;
}

int balance_of(const LawyerNode* node) {
    return height_of(node->right) - height_of(node->left);
}

void update_height(LawyerNode* node) {
    const std::uint8_t left = height_of(node->left);
    const std::uint8_t right = height_of(node->right);
    node->height = static_cast<std::uint8_t>((left > right ? left : right) + 1);
}

// Lifts the left child of `node`, which must exist, and returns it as the subtree's root.
LawyerNode* rotate_right(LawyerNode* node) {
    LawyerNode* lifted = node->left;
    node->left = lifted->right;
    lifted->right = node;
    update_height(node); // the node is now the lower of the two
    update_height(lifted);
    return lifted;
}

// The mirror image: lifts the right child.
LawyerNode* rotate_left(LawyerNode* node) {
    LawyerNode* lifted = node->right;
    node->right = lifted->left;
    lifted->left = node;
    update_height(node);
    update_height(lifted);
    return lifted;
}

// Restores the balance of `node` after an insertion below it; returns the subtree's new root.
LawyerNode* rebalance(LawyerNode* node) {
    update_height(node);
    const int balance = balance_of(node);
    if (balance == 2) {
        if (balance_of(node->right) < 0) {
            node->right = rotate_right(node->right);
        }
        return rotate_left(node);
    }
    if (balance == -2) {
        if (balance_of(node->left) > 0) {
            node->left = rotate_left(node->left);
        }
        return rotate_right(node);
    }
    return node;
}

LawyerNode* new_node(const Record* record, const LawyerKeyWords& key) {
    auto* node = static_cast<LawyerNode*>(allocate_or_exit(sizeof(LawyerNode)));
    node->records = new_record_array(record);
    node->count = 1;
    node->height = 1;
    node->left = nullptr;
    node->right = nullptr;
    node->key = key;
    return node;
}

// Joining changes no height, so nothing above the node needs rebalancing.
void join_node(LawyerNode* node, const Record* record) {
    node->records = append_to_record_array(node->records, node->count, record);
    ++node->count;
}

// The links an insertion followed from the root down to where the new node went. A height of
// 64 would take more than 10^13 nodes, far beyond any memory.
struct InsertionPath {
    LawyerNode** links[64];
    int depth = 0;
};

// Rebalances the nodes of the path bottom up, each stored back into the link that held it, as
// the recursive insertion does on its way back. With `until_settled`, it stops at the first
// subtree that is as high as before the insertion: above it every node has the children's
// heights it had, and so its height and a balance that needs no rotation, in a balanced tree.
void rebalance_path(InsertionPath& path, bool until_settled) {
    while (path.depth > 0) {
        LawyerNode** link = path.links[--path.depth];
        const std::uint8_t height_before = (*link)->height;
        *link = rebalance(*link);
        if (until_settled && (*link)->height == height_before) {
            return;
        }
    }
}

// The node last found for each hash of a key: most records join a node that a record of the
// same lawyer found a moment before, and then need no descent at all. A node keeps its key and
// its place in memory through every rotation, so what is remembered stays true; a slot that two
// keys share holds the later one, and the other descends.
struct RecentNodes {
    LawyerNode** slots;
    std::uint64_t shift; // 64 - log2 of the number of slots
};

RecentNodes recent_nodes_for(std::int32_t records) {
    int bits = 6;
    while (bits < 14 && (std::int64_t{1} << bits) < records) {
        ++bits;
    }
    const std::size_t slots = std::size_t{1} << bits;
    auto* memory = static_cast<LawyerNode**>(allocate_or_exit(slots * sizeof(LawyerNode*)));
    std::fill(memory, memory + slots, nullptr);
    return RecentNodes{memory, static_cast<std::uint64_t>(64 - bits)};
}

std::size_t slot_of(const LawyerKeyWords& key, const RecentNodes& recent) {
    std::uint64_t mixed = key.words[0] * 0x9E3779B97F4A7C15u + key.words[1] * 0xC2B2AE3D27D4EB4Fu +
                          key.words[2] * 0x165667B19E3779F9u;
    mixed ^= mixed >> 29;
    mixed *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(mixed >> recent.shift);
}

} // namespace

LawyerNode* tree_insert(LawyerNode* node, const Record* record, RecordComparator comparator) {
    LawyerNode* root = node;
    InsertionPath path;
    LawyerNode** link = &root;
    while (LawyerNode* at = *link) {
        const std::int32_t order = comparator(record, at->records[0]);
        if (order == 0) {
            join_node(at, record);
            return root;
        }
        path.links[path.depth++] = link;
        link = order < 0 ? &at->left : &at->right;
    }
    *link = new_node(record, lawyer_key_words(record));
    // Every node of the path, whatever tree it was given, as the plain recursive form does.
    rebalance_path(path, false);
    return root;
}

LawyerNode* build_lawyer_tree(const Record* records, std::int32_t count) {
    LawyerNode* root = nullptr;
    RecentNodes recent = recent_nodes_for(count);
    for (std::int32_t i = 0; i < count; ++i) {
        const Record* record = records + i;
        const LawyerKeyWords key = lawyer_key_words(record);
        LawyerNode*& remembered = recent.slots[slot_of(key, recent)];
        if (remembered != nullptr && same_key(key, remembered->key)) {
            join_node(remembered, record);
            continue;
        }
        InsertionPath path;
        LawyerNode** link = &root;
        LawyerNode* at = root;
        for (; at != nullptr && !same_key(key, at->key); at = *link) {
            path.links[path.depth++] = link;
            link = orders_before(key, at->key) ? &at->left : &at->right;
        }
        if (at != nullptr) {
            join_node(at, record);
        } else {
            at = new_node(record, key);
            *link = at;
            rebalance_path(path, true); // the tree is balanced: it was built here from none
        }
        remembered = at;
    }
    std::free(static_cast<void*>(recent.slots));
    return root;
}

std::int32_t count_nodes(const LawyerNode* node) {
    if (node == nullptr) {
        return 0;
    }
    return 1 + count_nodes(node->left) + count_nodes(node->right);
}

void walk_in_order(const LawyerNode* node, bool with_header, RecordVisitor visitor) {
    if (node == nullptr) {
        return;
    }
    walk_in_order(node->left, with_header, visitor);
    if (node->left != nullptr) {
        with_header = false; // the header went to the leftmost node of the left subtree
    }
    visitor(node->records[0], with_header);
    walk_in_order(node->right, false, visitor);
}

LawyerNode* find_lawyer(LawyerNode* node, const char* text, TextComparator comparator) {
    while (node != nullptr) {
        const std::int32_t order = comparator(node->records[0], text);
        if (order == 0) {
            return node;
        }
        node = order > 0 ? node->left : node->right;
    }
    return nullptr;
}

void release_tree(LawyerNode* node) {
    if (node == nullptr) {
        return;
    }
    release_tree(node->left);
    release_tree(node->right);
    release_record_array(node->records, node->count);
    std::free(node);
}
