// The memory of the tree build's table of keys, from the platform: table_memory_linux.cpp, which
// offers a large table to transparent huge pages, or table_memory_portable.cpp elsewhere.
// Nothing outside index/ includes this.
#pragma once

#include <cstddef>

// A block of `bytes` for the table, and its release; null when no memory can be had.
void* platform_obtain_table_memory(std::size_t bytes);
void platform_release_table_memory(void* block);
