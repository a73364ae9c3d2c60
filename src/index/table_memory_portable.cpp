// The table's memory where no huge pages are offered to an ordinary program: malloc and free.
#include "index/table_memory.h"

#include <cstdlib>

void* platform_obtain_table_memory(std::size_t bytes) {
    return std::malloc(bytes);
}

void platform_release_table_memory(void* block) {
    std::free(block);
}
