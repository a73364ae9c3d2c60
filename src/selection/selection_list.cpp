#include "selection/selection_list.h"

#include "records/allocation.h"
#include "selection/name_sort.h"

#include <cstddef>
#include <cstdint>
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

SelectionList sort_by_name(SelectionList list, SortTally& tally) {
    tally = SortTally{};
    if (list.count <= 0) {
        return list;
    }
    const auto count = static_cast<std::size_t>(list.count);
    auto* entries = static_cast<NameSortEntry*>(allocate_or_exit(count * sizeof(NameSortEntry)));
    const SelectionNode* node = list.head;
    for (std::size_t i = 0; i < count; ++i, node = node->next) {
        entries[i] = name_sort_entry(node->record);
    }
    // n passes always suffice for n records, so the limit never leaves a list unsorted.
    bool sorted = false;
    while (!sorted && tally.passes < list.count) {
        sorted = name_sort_pass(entries, count);
        ++tally.passes;
    }
    tally.comparisons = std::int64_t{tally.passes} * (list.count - 1);
    SelectionNode* sorted_node = list.head;
    for (std::size_t i = 0; i < count; ++i, sorted_node = sorted_node->next) {
        sorted_node->record = entries[i].record;
    }
    std::free(entries);
    return list;
}

SelectionList sort_by_name(SelectionList list) {
    SortTally ignored;
    return sort_by_name(list, ignored);
}

void release_selection(SelectionList list) {
    SelectionNode* node = list.head;
    for (std::int32_t remaining = list.count; remaining > 0; --remaining) {
        SelectionNode* next = node->next;
        std::free(node);
        node = next;
    }
}
