// The memory of the tree build's two large scratch arrays, the table of keys and the records'
// group numbers, from the platform: build_memory_linux.cpp, which offers a large block to
// transparent huge pages, or build_memory_portable.cpp elsewhere. Nothing outside index/
// includes this.
#pragma once

#include <cstddef>

// A block of `bytes`, and its release; null when no memory can be had.
void* platform_obtain_build_memory(std::size_t bytes);
void platform_release_build_memory(void* block);
