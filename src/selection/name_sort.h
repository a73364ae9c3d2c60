// The working form of the name sort: the selection's records gathered into one array, each
// beside its name key, so that a pass reads memory in order and compares without reaching
// into the record block.
#pragma once

#include "records/record.h"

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

// True when a's key orders after b's, that is when compare_names(a.record, b.record) > 0.
bool name_key_after(const NameSortEntry& a, const NameSortEntry& b);

// The same answer from plain comparisons of the words, for any processor.
bool name_key_after_portable(const NameSortEntry& a, const NameSortEntry& b);

// One pass of the bubble sort over `count` entries (at least 1): every neighbouring pair from
// the first to the last is compared in turn, and a pair whose first key orders after the second
// swaps places. Returns true when the pass swapped nothing.
bool name_sort_pass(NameSortEntry* entries, std::size_t count);
