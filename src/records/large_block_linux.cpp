// Large blocks on Linux: a block of a huge page or more is aligned to huge pages and offered to
// transparent huge pages, so that its first touch takes one fault per 2 MiB instead of one per
// 4 KiB, and reads all over it (the tree build's records and its table's probes, the sort's
// records) miss the TLB less.
#include "records/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t huge_page_size = std::size_t{2} << 20;

} // namespace

void* platform_obtain_large_block(std::size_t bytes) {
    if (bytes < huge_page_size) {
        return std::malloc(bytes); // exactly as large as asked: nothing a huge page helps
    }
    if (bytes > SIZE_MAX - huge_page_size) {
        return nullptr;
    }
    const std::size_t rounded = (bytes + huge_page_size - 1) / huge_page_size * huge_page_size;
    void* block = std::aligned_alloc(huge_page_size, rounded);
    if (block != nullptr) {
        // Before the first touch. Refused (THP off, an old kernel), the block simply keeps its
        // small pages. Not populated ahead: the first writes clear each huge page just before
        // filling it, while it is still in the cache, and MADV_POPULATE_WRITE made the load
        // slower, never the advice surer.
        madvise(block, rounded, MADV_HUGEPAGE);
    }
    return block;
}

void platform_release_large_block(void* block) {
    std::free(block); // aligned_alloc's blocks are freed like malloc's
}
