// The name sort as its steps read, on the linked list itself: the plain form that the fast
// sort of the program is held against.
#pragma once

#include "records/key_comparison.h"
#include "selection/selection_list.h"

#include <cstdint>

// One pass from head to tail: each node's record is compared with the next node's, and the
// two records swap when the comparison is greater than 0. True when nothing was swapped.
inline bool reference_pass(SelectionList list, RecordComparator comparator) {
    bool sorted = true;
    for (SelectionNode* node = list.head; node->next != nullptr; node = node->next) {
        if (comparator(node->record, node->next->record) > 0) {
            const Record* earlier = node->record;
            node->record = node->next->record;
            node->next->record = earlier;
            sorted = false;
        }
    }
    return sorted;
}

// Passes until one swaps nothing or `count` passes are made; no pass at all for an empty list.
inline SelectionList reference_sort(SelectionList list, RecordComparator comparator,
                                    std::int32_t* passes_made = nullptr) {
    std::int32_t passes = 0;
    bool sorted = false;
    if (list.count > 0) {
        while (!sorted && passes < list.count) {
            sorted = reference_pass(list, comparator);
            ++passes;
        }
    }
    if (passes_made != nullptr) {
        *passes_made = passes;
    }
    return list;
}
