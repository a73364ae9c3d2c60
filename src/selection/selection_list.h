// One query's selected records: a singly linked list with a small header passed by value; the
// main header of selection/. Beside it: the rule that chooses the records (select_at_least.h,
// select_at_least.cpp) and the sort by name (name_sort.h, name_sort.cpp, and the vector forms
// of its passes in rank_wavefront_x86_64.cpp).
#pragma once

#include "records/record.h"

#include <cstdint>

// Every node is a separate allocation and points to a record of the store, never a copy.
struct SelectionNode {
    const Record* record;
    SelectionNode* next; // none in the last node
};

// Invariants: the empty list is {none, none, 0}; otherwise following `next` from `head` passes
// exactly `count` nodes, the last of them `tail`, whose `next` is none. All copies of a header
// designate the same nodes, which are released once, through one copy. Sorting (name_sort.h)
// moves only the record references: nodes, links, head, tail and count stay.
struct SelectionList {
    SelectionNode* head = nullptr;
    SelectionNode* tail = nullptr;
    std::int32_t count = 0;
};

// Appends `record` at the tail of the caller's list.
void append_record(SelectionList& list, const Record* record);

// Releases the list's `count` nodes, never the records.
void release_selection(SelectionList list);
