#include "selection/selection_list.h"

#include "records/allocation.h"
#include "records/key_comparison.h"

#include <cstdlib>

void append_record(SelectionList& list, const Record* record) {
    auto* node = static_cast<SelectionNode*>(allocate_or_exit(sizeof(SelectionNode)));
    node->record = record;
    node->next = nullptr;
    if (list.count == 0) {
        list.head = node;
        list.count = 1;
    } else {
        list.tail->next = node;
        ++list.count;
    }
    list.tail = node;
}

namespace {

// One pass over the whole list; true when it swapped nothing.
bool bubble_pass(SelectionNode* head, RecordComparator comparator) {
    bool sorted = true;
    for (SelectionNode* node = head; node->next != nullptr; node = node->next) {
        if (comparator(node->record, node->next->record) > 0) {
            const Record* earlier = node->record;
            node->record = node->next->record;
            node->next->record = earlier;
            sorted = false;
        }
    }
    return sorted;
}

} // namespace

SelectionList sort_selection(SelectionList list, RecordComparator comparator) {
    if (list.count <= 0) {
        return list;
    }
    // n passes always suffice for n records, so the limit never leaves a list unsorted.
    bool sorted = false;
    for (std::int32_t passes = 0; !sorted && passes < list.count; ++passes) {
        sorted = bubble_pass(list.head, comparator);
    }
    return list;
}

SelectionList sort_by_name(SelectionList list) {
    return sort_selection(list, compare_names);
}

void release_selection(SelectionList list) {
    SelectionNode* node = list.head;
    for (std::int32_t remaining = list.count; remaining > 0; --remaining) {
        SelectionNode* next = node->next;
        std::free(node);
        node = next;
    }
}
