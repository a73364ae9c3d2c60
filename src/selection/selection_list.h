// One query's selected records: a singly linked list with a small header passed by value.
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
// designate the same nodes, which are released once, through one copy. Sorting moves only the
// record references: nodes, links, head, tail and count stay.
struct SelectionList {
    SelectionNode* head = nullptr;
    SelectionNode* tail = nullptr;
    std::int32_t count = 0;
};

// Appends `record` at the tail of the caller's list.
void append_record(SelectionList& list, const Record* record);

// What a sort did: its passes, each of count - 1 comparisons, and the swaps they made.
struct SortTally {
    std::int32_t passes = 0;
    std::int64_t comparisons = 0;
    std::int64_t swaps = 0;
};

// Told, now and then while a long sort runs, how many passes it has made of at most
// `pass_limit`, the list's count. The sort calls it between its sweeps over the records, every
// few milliseconds of work, never between comparisons; a short sort may never call it.
using SortProgress = void (*)(std::int32_t passes_made, std::int32_t pass_limit);

// Bubble-sorts the records by compare_names, the order of the query's table, stably (only a
// name that orders after the next one swaps with it), stopping after a pass without a swap or
// after `count` passes. Every pass runs over the whole list. Returns the same head, tail and
// count; only record references move. The passes run over arrays of the records and their
// keys, obtained for the sort and released after it.
SelectionList sort_by_name(SelectionList list);
SelectionList sort_by_name(SelectionList list, SortProgress progress);
SelectionList sort_by_name(SelectionList list, SortTally& tally, SortProgress progress = nullptr);

// Releases the list's `count` nodes, never the records.
void release_selection(SelectionList list);
