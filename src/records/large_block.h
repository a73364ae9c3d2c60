// Memory for the program's large arrays, from the platform: the record block, and the tree
// build's table of keys and group numbers. large_block_linux.cpp offers a large block to
// transparent huge pages; large_block_portable.cpp is plain malloc.
#pragma once

#include <cstddef>

// A block of `bytes`, and its release; null when no memory can be had.
void* platform_obtain_large_block(std::size_t bytes);
void platform_release_large_block(void* block);
