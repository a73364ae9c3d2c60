// The name sort's key comparison on x86-64, where a 256-bit subtraction is four instructions.
#include "selection/name_sort_passes.h"

#include <immintrin.h>

bool name_key_after(const PaddedKey& a, const PaddedKey& b) {
    // b - a over all 256 bits, from the last word to the first: it borrows exactly when a is
    // the greater.
    unsigned long long difference;
    unsigned char borrow = _subborrow_u64(0, b.words[3], a.words[3], &difference);
    borrow = _subborrow_u64(borrow, b.words[2], a.words[2], &difference);
    borrow = _subborrow_u64(borrow, b.words[1], a.words[1], &difference);
    borrow = _subborrow_u64(borrow, b.words[0], a.words[0], &difference);
    return borrow != 0;
}
