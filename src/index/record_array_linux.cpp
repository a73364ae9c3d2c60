// The records arrays on Linux. Growing one pointer at a time, an array in the C heap is copied
// whenever its neighbour is taken, which with many lawyers growing in turn is most of the time.
// So an array past 128 pointers moves once into a mapping of its own, which mremap then grows a
// page at a time, in place or by moving page tables, never by copying the pointers. A mapping
// is its array rounded up to whole pages, as malloc rounds to its chunks. Every array, in a
// mapping or in the heap, is preceded by one word that says which.
#include "index/record_array.h"

#include "records/allocation.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The word before an array: the length of the array's mapping, or 0 for a block of the C heap.
constexpr std::size_t header_size = sizeof(std::size_t);
constexpr std::size_t in_the_heap = 0;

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

// The memory that holds an array: its header word, then its pointers.
char* memory_of(const Record** array) {
    return reinterpret_cast<char*>(array) - header_size;
}

std::size_t mapping_length_of(const Record** array) {
    std::size_t length;
    std::memcpy(&length, memory_of(array), sizeof length);
    return length;
}

// Marks `memory` as holding an array, in a mapping of `length` or in the heap.
const Record** array_in(void* memory, std::size_t length) {
    char* start = static_cast<char*>(memory);
    std::memcpy(start, &length, sizeof length);
    return reinterpret_cast<const Record**>(start + header_size);
}

void copy_pointers(const Record** to, const Record** from, std::size_t count) {
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from),
                count * sizeof(const Record*));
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
    const Record** moved = array_in(mapped, length);
    copy_pointers(moved, array, count);
    std::free(memory_of(array));
    return moved;
}

void unmap(const Record** array) {
    munmap(memory_of(array), mapping_length_of(array));
    --live_mappings;
}

// Grows the mapping of `array` to hold `bytes`; when the kernel refuses, the array goes back to
// the C heap.
const Record** grow_mapping(const Record** array, std::size_t count, std::size_t bytes) {
    const std::size_t length = mapping_length_of(array);
    if (header_size + bytes <= length) {
        return array;
    }
    const std::size_t grown = whole_pages(header_size + bytes);
    void* moved = mremap(memory_of(array), length, grown, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        const Record** copy = array_in(allocate_or_exit(header_size + bytes), in_the_heap);
        copy_pointers(copy, array, count);
        unmap(array);
        return copy;
    }
    return array_in(moved, grown);
}

} // namespace

const Record** new_record_array(const Record* first) {
    const Record** array =
        array_in(allocate_or_exit(header_size + sizeof(const Record*)), in_the_heap);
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
    if (mapping_length_of(array) != in_the_heap) {
        moved = grow_mapping(array, held, bytes);
    } else if (bytes > smallest_mapped_array) {
        moved = move_to_mapping(array, held, bytes);
    }
    if (moved == nullptr) {
        moved = array_in(reallocate_or_exit(memory_of(array), header_size + bytes), in_the_heap);
    }
    moved[count] = record;
    return moved;
}

void release_record_array(const Record** array, std::int32_t count) {
    array_bytes -= static_cast<std::size_t>(count) * sizeof(const Record*);
    if (mapping_length_of(array) != in_the_heap) {
        unmap(array);
    } else {
        std::free(memory_of(array));
    }
}
