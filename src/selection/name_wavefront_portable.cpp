// No wavefront here: sorts run one pass at a time, and the sweep is never asked for.
#include "selection/name_sort_passes.h"

#include <cstdlib>

bool name_wavefront_available() {
    return false;
}

void name_wavefront_start(NameSortEntry*, std::size_t) {
    std::abort();
}

void name_wavefront_finish(NameSortEntry*, std::size_t) {
    std::abort();
}

void name_wavefront_sweep(NameSortEntry*, std::size_t, std::size_t, std::size_t*) {
    std::abort();
}
