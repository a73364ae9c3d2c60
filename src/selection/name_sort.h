// The working forms of the name sort. The selection's records are gathered into an array, each
// beside its name key, so that a pass reads memory in order and compares without reaching into
// the record block. The passes run one at a time over that array or, where the processor
// allows, several at once in one sweep (the wavefront); both make the same passes, compare the
// same pairs in the same order and make the same swaps as the plain bubble sort on the list.
#pragma once

#include "records/record.h"
#include "selection/selection_list.h"

#include <cstddef>
#include <cstdint>

// One selected record and its name key. The key's bytes, padded with zero bytes to 32, are held
// as four big-endian words: comparing the words as unsigned numbers, the first word first,
// orders two entries exactly as compare_names orders their records.
struct NameSortEntry {
    std::uint64_t key[4];
    const Record* record;
};

NameSortEntry name_sort_entry(const Record* record);

// True when a's key orders after b's, that is when compare_names(a.record, b.record) > 0. The
// processor's form is in name_key_x86_64.cpp or name_key_portable.cpp.
bool name_key_after(const NameSortEntry& a, const NameSortEntry& b);

// The same answer from plain comparisons of the words, for any processor.
bool name_key_after_portable(const NameSortEntry& a, const NameSortEntry& b);

// One pass of the bubble sort over `count` entries (at least 1): every neighbouring pair from
// the first to the last is compared in turn, and a pair whose first key orders after the second
// swaps places. Returns the number of swaps: 0 when the pass swapped nothing.
std::size_t name_sort_pass(NameSortEntry* entries, std::size_t count);

// Sorts `count` records (at least 1) in place as sort_by_name sorts a list: passes until one
// swaps nothing or `count` passes are made. `progress`, when given, is told the passes made
// now and then.
void sort_records_by_name(const Record** records, std::size_t count, SortTally& tally,
                          SortProgress progress);

// How the passes run: one at a time over the entries, or in sweeps of the wavefront
// (name_wavefront.h).
enum class NameSortPath { fastest, one_pass_at_a_time, wavefront };

// For tests: the path of the sorts that follow. `fastest`, the default, takes the wavefront
// where the processor has it and the list is long enough to gain. Returns false, and changes
// nothing, when the path cannot run on this processor.
bool choose_name_sort_path(NameSortPath path);
