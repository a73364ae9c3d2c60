// The name sort's wavefront: several consecutive passes in one sweep over the records.
#pragma once

#include "records/record.h"

#include <cstddef>

// The wavefront: up to wavefront_depth consecutive passes in one sweep over the records, pass
// p + 1 working a few steps behind pass p on what pass p has just put down. Each entry is then
// read from memory once a sweep instead of once a pass, and the passes' carries are
// independent chains within a step. Where the processor or the platform has no such form
// (name_wavefront_portable.cpp), it is never available and sorts run one pass at a time.
inline constexpr std::size_t wavefront_depth = 8;

bool name_wavefront_available();

// The sweep's own arrays of keys and records.
struct NameWavefront;

// Gathers the keys of `count` records (at least 1), in their order, for sweeping.
NameWavefront* name_wavefront_start(const Record* const* records, std::size_t count);

// Makes `passes` consecutive passes (1 to wavefront_depth) in one sweep; swaps[k] receives the
// number of swaps of the k-th of them. A pass after one that swapped nothing finds the records
// in order and swaps nothing.
void name_wavefront_sweep(NameWavefront* wavefront, std::size_t passes, std::size_t* swaps);

// Writes the records, in their present order, into `records`, and releases the arrays.
void name_wavefront_finish(NameWavefront* wavefront, const Record** records);
