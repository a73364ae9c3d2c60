// A key laid out for comparing by words: the key's bytes, up to where its text ends, padded with
// zero bytes to 32 and read as four big-endian words.
#pragma once

#include "records/record.h"

#include <cstddef>
#include <cstdint>

// No byte of a key is zero (a zero byte ends its text), so two padded keys are equal exactly
// when the keys are, and their words, compared as unsigned numbers from the first, order them
// exactly as the key comparisons (key_comparison.h) order the records.
struct PaddedKey {
    std::uint64_t words[4];
};

// The name key: full_name without trailing blanks. Reads only full_name.
PaddedKey padded_name_key(const Record* record);

// The lawyer key: the first 21 bytes of lawyer without trailing blanks; its last word and the
// three lowest bytes of its third are always zero. Reads only those 21 bytes.
PaddedKey padded_lawyer_key(const Record* record);

// True when a's key orders after b's, for the tree build's descent, which branches on the
// result: a descent without that branch was slower. No early exit at the first differing word:
// the form was chosen for the name sort's former passes over neighbouring names, which often
// share their first word (2.0 ns a comparison against 2.8 with the exit). The name sort now
// ranks its keys with an early exit of its own (selection/name_sort.cpp).
inline bool orders_after(const PaddedKey& a, const PaddedKey& b) {
    const std::uint64_t* x = a.words;
    const std::uint64_t* y = b.words;
    return (x[0] > y[0]) | ((x[0] == y[0]) &
                            ((x[1] > y[1]) | ((x[1] == y[1]) &
                                              ((x[2] > y[2]) | ((x[2] == y[2]) & (x[3] > y[3]))))));
}
