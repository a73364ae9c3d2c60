// The name sort as its steps read, on the linked list itself: the plain form that the fast
// sort of the program is held against.
#pragma once

#include "records/key_comparison.h"
#include "selection/selection_list.h"

#include <cstdint>

// One pass from head to tail: each node's record is compared with the next node's, and the
// two records swap when the comparison is greater than 0. Returns the swaps: 0 when the pass
// swapped nothing.
inline std::int64_t reference_pass(SelectionList list, RecordComparator comparator) {
    std::int64_t swaps = 0;
    for (SelectionNode* node = list.head; node->next != nullptr; node = node->next) {
        if (comparator(node->record, node->next->record) > 0) {
            const Record* earlier = node->record;
            node->record = node->next->record;
            node->next->record = earlier;
            ++swaps;
        }
    }
    return swaps;
}

// What the plain sort did.
struct ReferenceTally {
    std::int32_t passes = 0;
    std::int64_t swaps = 0;
};

// Passes until one swaps nothing or `count` passes are made; no pass at all for an empty list.
inline SelectionList reference_sort(SelectionList list, RecordComparator comparator,
                                    ReferenceTally* tally = nullptr) {
    ReferenceTally made;
    bool sorted = false;
    if (list.count > 0) {
        while (!sorted && made.passes < list.count) {
            const std::int64_t swaps = reference_pass(list, comparator);
            sorted = swaps == 0;
            made.swaps += swaps;
            ++made.passes;
        }
    }
    if (tally != nullptr) {
        *tally = made;
    }
    return list;
}
