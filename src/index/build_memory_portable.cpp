// The build's scratch memory where no huge pages are offered to an ordinary program: malloc and
// free.
#include "index/build_memory.h"

#include <cstdlib>

void* platform_obtain_build_memory(std::size_t bytes) {
    return std::malloc(bytes);
}

void platform_release_build_memory(void* block) {
    std::free(block);
}
