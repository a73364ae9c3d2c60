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

SelectionList sort_by_name(SelectionList list, SortTally& tally, SortProgress progress) {
    tally = SortTally{};
    if (list.count <= 0) {
        return list;
    }
    const auto count = static_cast<std::size_t>(list.count);
    auto* records = static_cast<const Record**>(allocate_or_exit(count * sizeof(const Record*)));
    const SelectionNode* node = list.head;
    for (std::size_t i = 0; i < count; ++i, node = node->next) {
        records[i] = node->record;
    }
    sort_records_by_name(records, count, tally, progress);
    SelectionNode* sorted_node = list.head;
    for (std::size_t i = 0; i < count; ++i, sorted_node = sorted_node->next) {
        sorted_node->record = records[i];
    }
    std::free(records);
    return list;
}

SelectionList sort_by_name(SelectionList list, SortProgress progress) {
    SortTally ignored;
    return sort_by_name(list, ignored, progress);
}

SelectionList sort_by_name(SelectionList list) {
    return sort_by_name(list, nullptr);
}

void release_selection(SelectionList list) {
    SelectionNode* node = list.head;
    for (std::int32_t remaining = list.count; remaining > 0; --remaining) {
        SelectionNode* next = node->next;
        std::free(node);
        node = next;
    }
}
