// The name keys' order on x86-64, where a 256-bit subtraction is four instructions.
#include "selection/name_sort.h"

#include <immintrin.h>

bool name_key_after(const NameSortEntry& a, const NameSortEntry& b) {
    // b - a over all 256 bits, from the last word to the first: it borrows exactly when a is
    // the greater. Four instructions, against some twenty for the portable form.
    unsigned long long difference;
    unsigned char borrow = _subborrow_u64(0, b.key[3], a.key[3], &difference);
    borrow = _subborrow_u64(borrow, b.key[2], a.key[2], &difference);
    borrow = _subborrow_u64(borrow, b.key[1], a.key[1], &difference);
    borrow = _subborrow_u64(borrow, b.key[0], a.key[0], &difference);
    return borrow != 0;
}
