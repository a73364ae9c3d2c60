// The name sort's working forms, shared by the sort (name_sort.cpp), the wavefront's processor
// forms (name_wavefront_*.cpp) and the tests that hold them against the plain bubble sort: the
// selection gathered into one array, each record beside its name key, so that a pass reads
// memory in order and compares without reaching into the record block; one pass over it; and
// the wavefront's sweep of several passes.
#pragma once

#include "records/padded_key.h"
#include "records/record.h"
#include "selection/selection_list.h"

#include <cstddef>

// One selected record beside its name key. `key` is padded_name_key(record), so that
// orders_after on two keys is compare_names > 0 on their records; while a sort runs in sweeps,
// between name_wavefront_start and name_wavefront_finish, it holds the sweep's own form of it.
struct NameSortEntry {
    PaddedKey key;
    const Record* record;
};

// The wavefront makes up to this many consecutive passes in one sweep.
inline constexpr std::size_t wavefront_depth = 8;

// Entries around the records that a sweep may read or write: a sweep of d passes reads 2d - 1
// slots past the last record and writes as many before the first.
inline constexpr std::size_t sweep_margin = 2 * wavefront_depth;

// The list's `count` records (at least 1) in list order, each with its key, in an array with
// sweep_margin entries on either side. Those after the last record hold the key of all one bits,
// after which no key orders, and no record: a sweep carries no entry past them.
NameSortEntry* gather_name_sort_entries(SelectionList list);

// Writes the entries' records, in their present order, into the list's nodes, and releases the
// array.
void scatter_name_sort_entries(NameSortEntry* entries, SelectionList list);

// True when a's key orders after b's, as orders_after(a, b), in the processor's form: on
// x86-64 a 256-bit subtraction with borrow, four instructions against some twenty for
// orders_after's word comparisons (name_key_x86_64.cpp), elsewhere orders_after itself
// (name_key_portable.cpp). A pass one at a time took 1.3 ns a comparison with the subtraction
// and 2.0 with orders_after.
bool name_key_after(const PaddedKey& a, const PaddedKey& b);

// One pass over `count` entries (at least 1): every neighbouring pair from the first to the
// last is compared in turn, and a pair whose first key orders after the second swaps places.
// Returns the swaps: 0 when the pass swapped nothing.
std::size_t name_sort_pass(NameSortEntry* entries, std::size_t count);

// Whether this processor runs the sweep. Where the processor or the platform has no form of it
// (name_wavefront_portable.cpp), never.
bool name_wavefront_available();

// The sweep compares keys in a form of its own, into which name_wavefront_start turns the keys
// of the `count` gathered entries and of the slots after them, in place, and out of which
// name_wavefront_finish turns those of the entries back. Turning each key once a sort keeps the
// sweep's steps to their comparisons: turning it at every load and store made the large query
// 5% slower. Only where name_wavefront_available().
void name_wavefront_start(NameSortEntry* entries, std::size_t count);
void name_wavefront_finish(NameSortEntry* entries, std::size_t count);

// Makes `passes` consecutive passes (1 to wavefront_depth) over the `count` entries in one
// sweep, between name_wavefront_start and name_wavefront_finish, pass p + 1 working a few steps
// behind pass p on what pass p has just put down: each entry is read from memory once a sweep
// instead of once a pass, and the passes' carries are independent chains within a step.
// swaps[k] receives the swaps of the k-th pass; a pass after one that swapped nothing swaps
// nothing.
void name_wavefront_sweep(NameSortEntry* entries, std::size_t count, std::size_t passes,
                          std::size_t* swaps);
