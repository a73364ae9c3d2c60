// No wavefront here: sorts run one pass at a time, and the sweep is never asked for.
#include "selection/name_sort.h"
#include "selection/name_wavefront.h"

#include <cstdlib>

bool name_wavefront_available() {
    return false;
}

NameWavefront* name_wavefront_start(const Record* const*, std::size_t) {
    std::abort();
}

void name_wavefront_sweep(NameWavefront*, std::size_t, std::size_t*) {
    std::abort();
}

void name_wavefront_finish(NameWavefront*, const Record**) {
    std::abort();
}
