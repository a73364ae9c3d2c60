// The query's sort: a selection put in order of its depositors' names by a bubble sort with an
// early exit and a pass limit, comparing as compare_names does. The sort is in name_sort.cpp.
// From 128 records, on an x86-64 processor with AVX-512 or AVX2 and outside Windows, its passes
// run as sweeps of many passes each (rank_wavefront_x86_64.cpp); otherwise, and to find the
// pass that ends the sort, one at a time (rank_pass, name_sort.cpp).
//
// The passes run on ranks, not on names. Before them, every entry of the list gets a rank, 1
// to count: its place in the order of (name, list position). Equal names never trade places in
// a bubble sort, so the later of two equal names always holds the greater rank, and comparing
// ranks makes exactly the swaps that comparing names makes. The ranking alone already fixes
// the order; the passes are made because this sort is a bubble sort, with its passes, its
// early exit and its costs.
#pragma once

#include "records/progress_report.h"
#include "selection/selection_list.h"

#include <cstddef>
#include <cstdint>

// ---- Kept for the tests and the benchmarks, which force a form and read what the sort did: the
// program leaves SortOptions' path and tally at their defaults. ----

// Which form makes the passes: the fastest that the processor has for the list's length, or
// one of them forced, so that the tests hold each against the plain bubble sort. A vector form
// that the processor or the build does not have falls back to the plain passes.
enum class SortPath {
    fastest,
    plain_passes, // one pass at a time, the carry loop over ranks
    avx2_sweeps,  // sweeps of the AVX2 wavefront, even for the shortest list
    avx512_sweeps,
};

// What a sort did: its passes, each of count - 1 comparisons, and the form that made them
// (plain_passes when no sweep ran, so also for an empty list).
struct SortTally {
    std::int32_t passes = 0;
    std::int64_t comparisons = 0;
    SortPath form = SortPath::plain_passes;
};

// ---- The forms of the passes: name_sort.cpp and rank_wavefront_x86_64.cpp. ----

// Slots kept before and after the ranks, for the widest sweep; those after them hold no_rank,
// greater than every rank, which carries every pass past the end.
inline constexpr std::size_t rank_margin = 512;
inline constexpr std::uint32_t no_rank = 0xFFFFFFFFu;

// A vector form of the passes: one sweep makes `passes` consecutive passes over `count` ranks
// (at least 1), from `from` into `to`, and returns whether `to` is then in order. Both arrays
// have rank_margin slots before and after their `count` ranks, which the sweep may write
// before `to` and read after `from`, where every slot holds no_rank. The sweep does not count
// the swaps of its passes.
struct RankSweep {
    std::size_t passes;
    bool (*sweep)(const std::uint32_t* from, std::uint32_t* to, std::size_t count);
};

// One pass of the plain form over `count` ranks (at least 1): each neighbouring pair compared
// in turn, from the first, and a pair whose first rank is the greater swapped. Returns the
// swaps: 0 when the pass swapped nothing.
std::size_t rank_pass(std::uint32_t* ranks, std::size_t count);

// The vector forms, in rank_wavefront_x86_64.cpp, compiled where DEPOSITORS_SORT_VECTOR is
// defined (x86-64 outside Windows): each is none on a processor without its instructions.
const RankSweep* avx512_rank_sweep();
const RankSweep* avx2_rank_sweep();

// The sweep of `path`, where this build and this processor have it: none for the plain passes,
// and for fastest none on a processor without a vector form. The sort asks it for its form; the
// tests ask it for each form, to run that form's sweeps alone and to check that a processor
// with the form's instructions has it.
const RankSweep* rank_sweep_of(SortPath path);

// ---- The sort. ----

struct SortOptions {
    // Told (passes made, pass limit), the limit being the list's count: between runs of passes
    // (a sweep, or one pass), once about 4 million (2^22) comparisons have been made since the
    // last report or the start, never sooner. A sort of fewer comparisons reports nothing.
    ProgressReport progress = nullptr;
    SortTally* tally = nullptr; // for the tests, above: when given, receives what the sort did
    SortPath path = SortPath::fastest; // for the tests, above
};

// Bubble-sorts the records by compare_names, stably (only a name that orders after the next
// one swaps with it): passes over the whole list, from head to tail, until one swaps nothing or
// `count` have been made; none for an empty list. Returns the same head, tail and count; only
// record references move, and each node ends with the record that the plain sort would give
// it. The ranks and a table from rank to record are held in one block, obtained for the sort
// and released after it (out of memory ends the program, as allocation.h says).
SelectionList sort_by_name(SelectionList list, const SortOptions& options = {});
