// SSE's prefetch, which every x86-64 processor has and every compiler for it offers.
#include "records/prefetch.h"

#include <xmmintrin.h>

void prefetch_for_reading(const void* address) {
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
}
