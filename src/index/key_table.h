// The key table of the tree build: each distinct lawyer key met so far, with its group (the
// lawyers numbered from 0 in order of first appearance) and its records so far, by open
// addressing with linear probing on a hash seeded anew each run. The build counts the records
// into it block by block, then takes each group's size and releases it.
#pragma once

#include "records/record.h"

#include <cstddef>
#include <cstdint>

// One slot: a key's padded words but the fourth, which is zero in every lawyer key, its group,
// and the group's records so far, counted here in the line that the probe has just read. In an
// empty slot all bytes are 0xFF, so the group is -1.
struct KeySlot {
    std::uint64_t key[3];
    std::int32_t group;
    std::int32_t size;
};

// Invariants, true between the calls below:
// - Size: `capacity` is a power of two, 2 to the power of 64 - `shift`, 1,024 or more.
// - Load: `groups` <= capacity / 2, so that a probe soon meets an empty slot; the table doubles
//   before a new key would make it fuller.
// - Slots: `groups` slots hold a key each, no two the same key, with the groups 0 to groups - 1;
//   every other slot is empty. A key lies in the first slot at or after its hash's top bits
//   (hash >> shift), going round, with no empty slot between.
// - Seed: made with the table, out of a data file's reach (the clock, and where the records lie,
//   which address-space randomisation moves), and kept through every growth.
// The structure is open to the tests, which check these.
struct KeyTable {
    KeySlot* slots;
    std::size_t capacity;
    int shift;
    std::uint64_t seed;
    std::int32_t groups = 0;
};

// An empty table, seeded for this run; `records`, where the records lie, is one of the seed's
// sources. No memory: the out-of-memory line, and the program ends, here and below.
KeyTable new_key_table(const void* records);

// Counts the `count` records into the table, in order: records[i]'s group into group_of[i],
// a new group for a key not in the table yet, and that group's size grown by one.
void count_groups(KeyTable& table, const Record* records, std::int32_t count,
                  std::int32_t* group_of);

// Each group's size, by group: an array of table.groups counts, which the caller frees.
std::int32_t* group_sizes(const KeyTable& table);

void release_key_table(KeyTable& table);
