// The name keys' order on processors without a form of their own.
#include "selection/name_sort.h"

bool name_key_after(const NameSortEntry& a, const NameSortEntry& b) {
    return name_key_after_portable(a, b);
}
