#include "index/lawyer_tree.h"

#include "records/allocation.h"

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

LawyerNode* new_node(const Record* record) {
    auto* node = static_cast<LawyerNode*>(allocate_or_exit(sizeof(LawyerNode)));
    node->records = static_cast<const Record**>(allocate_or_exit(sizeof(const Record*)));
    node->records[0] = record;
    node->count = 1;
    node->height = 1;
    node->left = nullptr;
    node->right = nullptr;
    return node;
}

// The array grows by exactly one pointer, so it never holds spare room.
void join_node(LawyerNode* node, const Record* record) {
    const auto grown = static_cast<std::size_t>(node->count) + 1;
    node->records = static_cast<const Record**>(
        reallocate_or_exit(static_cast<void*>(node->records), grown * sizeof(const Record*)));
    node->records[node->count] = record;
    ++node->count;
}

} // namespace

LawyerNode* tree_insert(LawyerNode* node, const Record* record, RecordComparator comparator) {
    if (node == nullptr) {
        return new_node(record);
    }
    const std::int32_t order = comparator(record, node->records[0]);
    if (order == 0) {
        join_node(node, record); // joining changes no height: nothing to rebalance
        return node;
    }
    if (order < 0) {
        node->left = tree_insert(node->left, record, comparator);
    } else {
        node->right = tree_insert(node->right, record, comparator);
    }
    return rebalance(node);
}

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

LawyerNode* rotate_right(LawyerNode* node) {
    LawyerNode* lifted = node->left;
    node->left = lifted->right;
    lifted->right = node;
    update_height(node); // the node is now the lower of the two
    update_height(lifted);
    return lifted;
}

LawyerNode* rotate_left(LawyerNode* node) {
    LawyerNode* lifted = node->right;
    node->right = lifted->left;
    lifted->left = node;
    update_height(node);
    update_height(lifted);
    return lifted;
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
