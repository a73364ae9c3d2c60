/*
 * Wraps malloc and realloc so that a null result ends the program through one replaceable handler,
 * shared by both wrappers.
 */
#include "records/allocation.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* out_of_memory_line = "depositors: out of memory";

[[noreturn]] void write_line_and_exit(const char* line) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    std::exit(1);
}

OutOfMemoryExit out_of_memory_exit = write_line_and_exit;

} // namespace

void set_out_of_memory_exit(OutOfMemoryExit exit) {
    // Null restores the default, so the handler can be called without a check.
    out_of_memory_exit = exit != nullptr ? exit : write_line_and_exit;
}

void exit_out_of_memory() {
    out_of_memory_exit(out_of_memory_line);
    std::exit(1); // an exit that returned after all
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
    // For size 0 realloc may return null too, depending on the C library, and that also ends the
    // program.
    if (moved == nullptr) {
        exit_out_of_memory();
    }
    return moved;
}
