// The lawyer key laid out for fast comparison: three words that order as compare_lawyers orders.
#pragma once

#include "records/record.h"

#include <cstdint>

// The lawyer key (the first 21 bytes of `lawyer` up to a zero byte, or without trailing blanks
// when there is none, the first byte always kept) padded with zero bytes to 24 and read as three
// big-endian words. No key byte is zero, so the words are equal exactly when the keys are, and
// order as the keys' unsigned bytes do: as compare_lawyers.
struct LawyerKeyWords {
    std::uint64_t words[3];
};

// Reads only the 21 key bytes of `lawyer`, never past the record.
LawyerKeyWords lawyer_key_words(const Record* record);

inline bool same_key(const LawyerKeyWords& a, const LawyerKeyWords& b) {
    return ((a.words[0] ^ b.words[0]) | (a.words[1] ^ b.words[1]) | (a.words[2] ^ b.words[2])) == 0;
}

// Without branches: in a descent the direction is a coin toss that a branch would mispredict.
inline bool orders_before(const LawyerKeyWords& a, const LawyerKeyWords& b) {
    const bool low = a.words[2] < b.words[2];
    const bool middle = (a.words[1] < b.words[1]) | ((a.words[1] == b.words[1]) & low);
    return (a.words[0] < b.words[0]) | ((a.words[0] == b.words[0]) & middle);
}
