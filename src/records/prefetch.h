// A hint to the processor to bring the memory at `address` into its caches ahead of a read,
// for loops that would otherwise wait on one cache miss after another. It changes nothing but
// time: prefetch_x86_64.cpp asks the processor, prefetch_portable.cpp does nothing. The
// release build's link-time optimisation puts it in line.
#pragma once

void prefetch_for_reading(const void* address);
