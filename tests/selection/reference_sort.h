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

// What the plain sort did; its comparisons are those that it made through compare_names.
struct ReferenceTally {
    std::int32_t passes = 0;
    std::int64_t comparisons = 0;
    std::int64_t swaps = 0;
};

inline std::int64_t names_compared = 0;

inline std::int32_t counting_compare_names(const Record* a, const Record* b) {
    ++names_compared;
    return compare_names(a, b);
}

// Passes until one swaps nothing or `count` passes are made; no pass at all for an empty list.
inline SelectionList reference_sort(SelectionList list, ReferenceTally& tally) {
    tally = ReferenceTally{};
    names_compared = 0;
    bool sorted = false;
    if (list.count > 0) {
        while (!sorted && tally.passes < list.count) {
            const std::int64_t swaps = reference_pass(list, counting_compare_names);
            sorted = swaps == 0;
            tally.swaps += swaps;
            ++tally.passes;
        }
    }
    tally.comparisons = names_compared;
    return list;
}
