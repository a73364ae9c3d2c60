// The query's sort: a selection put in order of its depositors' names by a bubble sort with an
// early exit and a pass limit, comparing as compare_names does.
#pragma once

#include "records/progress_report.h"
#include "selection/selection_list.h"

#include <cstdint>

// How the passes run: one at a time over the selection's entries, or several consecutive
// passes in one sweep (the wavefront, on x86-64 processors with AVX2 outside Windows). Both make
// the same passes, compare the same pairs and make the same swaps.
enum class SortPath {
    fastest,            // the wavefront where the processor has it and the list is long enough
    one_pass_at_a_time, // never the wavefront
    wavefront,          // the wavefront wherever the processor has it, even for the shortest list
};

// What a sort did: its passes, each of count - 1 comparisons, the swaps they made, and whether
// they ran in sweeps of the wavefront.
struct SortTally {
    std::int32_t passes = 0;
    std::int64_t comparisons = 0;
    std::int64_t swaps = 0;
    bool swept = false;
};

struct SortOptions {
    // Told (passes made, pass limit), the limit being the list's count: between runs of passes,
    // once about 4 million (2^22) comparisons have been made since the last report or the
    // start, never sooner. A sort of fewer comparisons reports nothing.
    ProgressReport progress = nullptr;
    SortTally* tally = nullptr; // when given, receives what the sort did
    SortPath path = SortPath::fastest;
};

// Bubble-sorts the records by compare_names, stably (only a name that orders after the next
// one swaps with it): passes over the whole list, from head to tail, until one swaps nothing or
// `count` have been made; none for an empty list. Returns the same head, tail and count; only
// record references move. The passes run over an array of the records and their name keys,
// obtained for the sort and released after it.
SelectionList sort_by_name(SelectionList list, const SortOptions& options = {});
