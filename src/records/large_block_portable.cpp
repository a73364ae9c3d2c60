// Large blocks where no huge pages are offered to an ordinary program (on Windows large pages
// need a privilege): plain malloc and free.
#include "records/large_block.h"

#include <cstdlib>

void* platform_obtain_large_block(std::size_t bytes) {
    return std::malloc(bytes);
}

void platform_release_large_block(void* block) {
    std::free(block);
}
