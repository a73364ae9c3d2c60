// The build's scratch memory on Linux: a block past a huge page is aligned to huge pages and
// offered to transparent huge pages. The table's probes land anywhere in it, one record after
// another, and on small pages nearly each of them would miss the TLB as well as the cache; the
// group numbers take two faults for a million records instead of a thousand.
#include "index/build_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t huge_page_size = std::size_t{2} << 20;

} // namespace

void* platform_obtain_build_memory(std::size_t bytes) {
    if (bytes <= huge_page_size) {
        return std::malloc(bytes);
    }
    if (bytes > SIZE_MAX - huge_page_size) {
        return nullptr;
    }
    const std::size_t rounded = (bytes + huge_page_size - 1) / huge_page_size * huge_page_size;
    void* block = std::aligned_alloc(huge_page_size, rounded);
    if (block != nullptr) {
        madvise(block, rounded, MADV_HUGEPAGE); // refused, the block keeps its small pages
    }
    return block;
}

void platform_release_build_memory(void* block) {
    std::free(block);
}
