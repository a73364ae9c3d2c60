// The memory of the record block, from the platform: record_block_linux.cpp, which offers a
// large block to transparent huge pages, or record_block_portable.cpp elsewhere. Nothing outside
// records/ and its tests includes this.
#pragma once

#include <cstddef>

// The one block of the records, and its release; null when no memory can be had.
void* platform_obtain_record_block(std::size_t bytes);
void platform_release_record_block(void* block);
