#include "records/allocation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr const char* out_of_memory_line = "depositors: out of memory";

[[noreturn]] void write_line_and_exit(const char* line) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    std::exit(1);
}

OutOfMemoryExit out_of_memory_exit = write_line_and_exit;

#if defined(__linux__)
constexpr std::size_t huge_page_size = std::size_t{2} << 20;

// Before the first touch. Refused (THP off, an old kernel), the block simply keeps its small
// pages. Not populated ahead: the first writes clear each huge page just before filling it,
// while it is still in the cache, and MADV_POPULATE_WRITE made the load slower, never the advice
// surer.
void* obtain_bytes(std::size_t bytes) {
    if (bytes < huge_page_size) {
        return std::malloc(bytes); // exactly as large as asked: nothing a huge page helps
    }
    if (bytes > SIZE_MAX - huge_page_size) {
        return nullptr;
    }
    const std::size_t rounded = (bytes + huge_page_size - 1) / huge_page_size * huge_page_size;
    void* block = std::aligned_alloc(huge_page_size, rounded);
    if (block != nullptr) {
        madvise(block, rounded, MADV_HUGEPAGE);
    }
    return block;
}
#else
// Where no huge pages are offered to an ordinary program (on Windows large pages need a
// privilege).
void* obtain_bytes(std::size_t bytes) {
    return std::malloc(bytes);
}
#endif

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

void* allocate_array_or_exit(std::size_t count, std::size_t size) {
    if (count > SIZE_MAX / size) {
        exit_out_of_memory();
    }
    return allocate_or_exit(count * size);
}

void* obtain_large_block(std::size_t count, std::size_t size) {
    return count > SIZE_MAX / size ? nullptr : obtain_bytes(count * size);
}

void* large_block_or_exit(std::size_t count, std::size_t size) {
    void* block = obtain_large_block(count, size);
    if (block == nullptr) {
        exit_out_of_memory();
    }
    return block;
}

void release_large_block(void* block) {
    std::free(block); // aligned_alloc's blocks are freed like malloc's
}
