// The records arrays on Linux. Growing one pointer at a time, an array in the C heap is copied
// whenever its neighbour is taken, which with many lawyers growing in turn is most of the time.
// So an array past 128 pointers moves once into a mapping of its own, which mremap then grows a
// page at a time, in place or by moving page tables, never by copying the pointers. A mapping
// is its array rounded up to whole pages, as malloc rounds to its chunks.
#include "index/record_array.h"

#include "records/allocation.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A mapping begins with its length; the array follows, 8 bytes past a page boundary. malloc's
// blocks lie on multiples of 16, so the address alone tells the two kinds apart.
constexpr std::size_t header_size = sizeof(std::size_t);
static_assert(header_size == 8 && alignof(std::max_align_t) % 16 == 0);

constexpr std::size_t smallest_mapped_array = 128 * sizeof(const Record*);
// The kernel allows a process some 65,000 mappings; the arrays leave most of them to the rest.
constexpr std::size_t most_mappings = 8192;
// Each mapping rounds its array up by less than a page. All of them together may round up by
// 4 MiB and half of what all arrays hold, so that many small lawyers cost little memory.
constexpr std::size_t rounding_allowance = std::size_t{4} << 20;
std::size_t live_mappings = 0;
std::size_t array_bytes = 0; // of every array, wherever it lies

std::size_t page_size() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t whole_pages(std::size_t bytes) {
    return (bytes + page_size() - 1) / page_size() * page_size();
}

bool in_mapping(const Record** array) {
    return reinterpret_cast<std::uintptr_t>(array) % 16 == header_size;
}

char* mapping_of(const Record** array) {
    return reinterpret_cast<char*>(array) - header_size;
}

std::size_t& mapping_length(char* mapping) {
    return *reinterpret_cast<std::size_t*>(mapping);
}

const Record** array_in(char* mapping) {
    return reinterpret_cast<const Record**>(mapping + header_size);
}

// The array of `count` pointers, with room for `bytes`, moved into a mapping of its own; null
// when the kernel gives none, and the array stays where it was.
const Record** move_to_mapping(const Record** array, std::size_t count, std::size_t bytes) {
    const std::size_t length = whole_pages(header_size + bytes);
    if (live_mappings >= most_mappings ||
        (live_mappings + 1) * page_size() > rounding_allowance + array_bytes / 2) {
        return nullptr;
    }
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    ++live_mappings;
    char* mapping = static_cast<char*>(mapped);
    mapping_length(mapping) = length;
    std::memcpy(static_cast<void*>(array_in(mapping)), static_cast<const void*>(array),
                count * sizeof(const Record*));
    std::free(static_cast<void*>(array));
    return array_in(mapping);
}

void unmap(char* mapping) {
    munmap(mapping, mapping_length(mapping));
    --live_mappings;
}

// Grows the mapping of `array` to hold `bytes`; when the kernel refuses, the array goes back to
// the C heap.
const Record** grow_mapping(const Record** array, std::size_t count, std::size_t bytes) {
    char* mapping = mapping_of(array);
    const std::size_t length = mapping_length(mapping);
    if (header_size + bytes <= length) {
        return array;
    }
    const std::size_t grown = whole_pages(header_size + bytes);
    void* moved = mremap(mapping, length, grown, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        auto* copy = static_cast<const Record**>(allocate_or_exit(bytes));
        std::memcpy(static_cast<void*>(copy), static_cast<const void*>(array),
                    count * sizeof(const Record*));
        unmap(mapping);
        return copy;
    }
    mapping = static_cast<char*>(moved);
    mapping_length(mapping) = grown;
    return array_in(mapping);
}

} // namespace

const Record** new_record_array(const Record* first) {
    auto* array = static_cast<const Record**>(allocate_or_exit(sizeof(const Record*)));
    array[0] = first;
    array_bytes += sizeof(const Record*);
    return array;
}

const Record** append_to_record_array(const Record** array, std::int32_t count,
                                      const Record* record) {
    const auto held = static_cast<std::size_t>(count);
    const std::size_t bytes = (held + 1) * sizeof(const Record*);
    array_bytes += sizeof(const Record*);
    const Record** moved = nullptr;
    if (in_mapping(array)) {
        moved = grow_mapping(array, held, bytes);
    } else if (bytes > smallest_mapped_array) {
        moved = move_to_mapping(array, held, bytes);
    }
    if (moved == nullptr) {
        moved = static_cast<const Record**>(reallocate_or_exit(static_cast<void*>(array), bytes));
    }
    moved[count] = record;
    return moved;
}

void release_record_array(const Record** array, std::int32_t count) {
    array_bytes -= static_cast<std::size_t>(count) * sizeof(const Record*);
    if (in_mapping(array)) {
        unmap(mapping_of(array));
    } else {
        std::free(static_cast<void*>(array));
    }
}
