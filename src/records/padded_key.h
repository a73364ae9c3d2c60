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

inline bool same_key(const PaddedKey& a, const PaddedKey& b) {
    return ((a.words[0] ^ b.words[0]) | (a.words[1] ^ b.words[1]) | (a.words[2] ^ b.words[2]) |
            (a.words[3] ^ b.words[3])) == 0;
}

// True when a's key orders after b's. Keys of different records nearly always differ in their
// first word, so the loop's branch is almost always taken at once.
inline bool orders_after(const PaddedKey& a, const PaddedKey& b) {
    for (std::size_t word = 0; word < 4; ++word) {
        if (a.words[word] != b.words[word]) {
            return a.words[word] > b.words[word];
        }
    }
    return false;
}
