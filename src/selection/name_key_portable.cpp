// The name sort's key comparison on processors without a form of their own.
#include "selection/name_sort_passes.h"

bool name_key_after(const PaddedKey& a, const PaddedKey& b) {
    return orders_after(a, b);
}
