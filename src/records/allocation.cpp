#include "records/allocation.h"

#include <cstdio>
#include <cstdlib>

void exit_out_of_memory() {
    std::fputs("depositors: out of memory\n", stderr);
    std::exit(1);
}

void* allocate_or_exit(std::size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) {
        exit_out_of_memory();
    }
    return block;
}

void* reallocate_or_exit(void* block, std::size_t size) {
    void* moved = std::realloc(block, size);
    if (moved == nullptr) {
        exit_out_of_memory();
    }
    return moved;
}
