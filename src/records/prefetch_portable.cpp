// Elsewhere the loops simply wait for their reads.
#include "records/prefetch.h"

void prefetch_for_reading(const void*) {}
