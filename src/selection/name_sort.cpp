#include "selection/name_sort.h"

#include "records/key_comparison.h"

#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define DEPOSITORS_SUBTRACT_WITH_BORROW 1
#endif

NameSortEntry name_sort_entry(const Record* record) {
    unsigned char padded[sizeof NameSortEntry::key]{};
    std::memcpy(padded, record->full_name, name_key_length(record));
    NameSortEntry entry{};
    for (std::size_t word = 0; word < 4; ++word) {
        for (std::size_t byte = 0; byte < 8; ++byte) {
            entry.key[word] = (entry.key[word] << 8) | padded[8 * word + byte];
        }
    }
    entry.record = record;
    return entry;
}

bool name_key_after_portable(const NameSortEntry& a, const NameSortEntry& b) {
    const std::uint64_t* x = a.key;
    const std::uint64_t* y = b.key;
    // Bitwise operators rather than && and ||, so that no word adds a branch of its own.
    return (x[0] > y[0]) | ((x[0] == y[0]) &
                            ((x[1] > y[1]) | ((x[1] == y[1]) &
                                              ((x[2] > y[2]) | ((x[2] == y[2]) & (x[3] > y[3]))))));
}

bool name_key_after(const NameSortEntry& a, const NameSortEntry& b) {
#ifdef DEPOSITORS_SUBTRACT_WITH_BORROW
    // b - a over all 256 bits, from the last word to the first: it borrows exactly when a is
    // the greater. Four instructions, against some twenty for the portable form.
    unsigned long long difference;
    unsigned char borrow = _subborrow_u64(0, b.key[3], a.key[3], &difference);
    borrow = _subborrow_u64(borrow, b.key[2], a.key[2], &difference);
    borrow = _subborrow_u64(borrow, b.key[1], a.key[1], &difference);
    borrow = _subborrow_u64(borrow, b.key[0], a.key[0], &difference);
    return borrow != 0;
#else
    return name_key_after_portable(a, b);
#endif
}

// Within a pass, the neighbours already in order move nothing, and the pass only reads them.
// An entry that orders after its neighbour is carried right past every entry it orders after,
// each of which moves one place left: the same pairs compared and the same swaps as a swap at
// every step, with one write an entry instead of two.
bool name_sort_pass(NameSortEntry* entries, std::size_t count) {
    bool swapped = false;
    std::size_t at = 1; // the pair (at - 1, at) is compared next
    while (at < count) {
        if (!name_key_after(entries[at - 1], entries[at])) {
            ++at;
            continue;
        }
        swapped = true;
        const NameSortEntry carried = entries[at - 1];
        do {
            entries[at - 1] = entries[at];
            ++at;
        } while (at < count && name_key_after(carried, entries[at]));
        entries[at - 1] = carried;
        ++at; // the pair (carried, entries[at]) has just been compared: in order
    }
    return !swapped;
}
