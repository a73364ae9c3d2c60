/*
 * Builds and frees the list by its count: appending links a new node behind the tail in constant
 * time, and releasing walks from the head.
 */
#include "selection/selection_list.h"

#include "records/allocation.h"

#include <cstdint>
#include <cstdlib>

void append_record(SelectionList& list, const Record* record) {
    auto* node = static_cast<SelectionNode*>(allocate_or_exit(sizeof(SelectionNode)));
    node->record = record;
    node->next = nullptr;
    // An empty list has no tail to link from, so the first node becomes the head.
    if (list.count == 0) {
        list.head = node;
        list.count = 1;
    } else {
        list.tail->next = node;
        ++list.count;
    }
    list.tail = node;
}

void release_selection(SelectionList list) {
    SelectionNode* node = list.head;
    for (std::int32_t remaining = list.count; remaining > 0; --remaining) {
        // Read before the free, which ends the node's life.
        SelectionNode* next = node->next;
        std::free(node);
        node = next;
    }
}
