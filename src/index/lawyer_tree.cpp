// The tree: rotations and rebalancing, the insertion by a comparator, the lookup, the walk and
// the release, and the pieces of the insertion that the build shares.
#include "index/lawyer_tree.h"

#include "records/allocation.h"
#include "records/padded_key.h"

#include <cstddef>
#include <cstdint>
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

// Joining changes no height, so nothing above the node needs rebalancing.
void join_node(LawyerNode* node, const Record* record) {
    const auto grown = static_cast<std::size_t>(node->count) + 1;
    node->records = static_cast<const Record**>(
        reallocate_or_exit(static_cast<void*>(node->records), grown * sizeof(const Record*)));
    node->records[node->count] = record;
    ++node->count;
}

} // namespace

LawyerNode* new_lawyer_node(const Record** records, std::int32_t count) {
    auto* node = static_cast<LawyerNode*>(allocate_or_exit(sizeof(LawyerNode)));
    node->records = records;
    node->count = count;
    node->height = 1;
    node->left = nullptr;
    node->right = nullptr;
    node->key = padded_lawyer_key(records[0]);
    return node;
}

void rebalance_path(InsertionPath& path) {
    while (path.depth > 0) {
        LawyerNode** link = path.links[--path.depth];
        *link = rebalance(*link);
    }
}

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
    auto* records = static_cast<const Record**>(allocate_or_exit(sizeof(const Record*)));
    records[0] = record;
    *link = new_lawyer_node(records, 1);
    // Every node of the path, bottom up, as a recursive insertion would on its way back.
    rebalance_path(path);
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
    std::free(static_cast<void*>(node->records));
    std::free(node);
}
