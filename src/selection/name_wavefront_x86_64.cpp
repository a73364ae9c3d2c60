// The wavefront on x86-64 processors with AVX2, chosen at run time: a name key is one 32-byte
// load, and two compares of its four words order it. On a processor without AVX2 the sorts run
// one pass at a time, with name_key_x86_64.cpp's subtraction.
#include "selection/name_sort.h"
#include "selection/name_wavefront.h"

#include "records/allocation.h"

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// A key as the sweep compares it: four signed 64-bit lanes, the key's first word in the last
// lane (so that a lane's mask bit weighs as much as its word), each word with its top bit
// flipped (so that signed lanes order as the unsigned words do).
struct alignas(32) WideKey {
    std::int64_t lanes[4];
};

WideKey wide_key(const NameSortEntry& entry) {
    constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
    WideKey key{};
    for (std::size_t word = 0; word < 4; ++word) {
        key.lanes[3 - word] = static_cast<std::int64_t>(entry.key[word] ^ top_bit);
    }
    return key;
}

constexpr std::int64_t lowest_lane = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highest_lane = std::numeric_limits<std::int64_t>::max();
// No key orders after `highest` or before `lowest`: compared with either, a key never swaps.
constexpr WideKey lowest{{lowest_lane, lowest_lane, lowest_lane, lowest_lane}};
constexpr WideKey highest{{highest_lane, highest_lane, highest_lane, highest_lane}};

// Slots before and after the records: a sweep of d passes reads 2d - 1 slots past the last
// record and writes as many before the first.
constexpr std::size_t margin = 2 * wavefront_depth;

} // namespace

// The records in their present order, keys[i] the key of records[i]. The slots after the last
// record hold `highest`; those before the first take what a sweep writes ahead of its result.
// A sweep writes each entry 2d - 1 places behind the one it reads, into a slot already read,
// so one array serves as both the sweep's source and its result.
struct NameWavefront {
    WideKey* keys;
    const Record** records;
    std::size_t count;
    void* block;
};

namespace {

// Pass k makes its step s at step s + 2k of the sweep, on what pass k - 1 put down in the step
// before. Each pass carries the entry that its last comparison kept, and puts down the other
// one; the last pass's put-down entries are the sweep's result, written 2d - 1 steps after the
// first pass read them. Before its first entry a pass carries `lowest`, and after the last
// entry it meets `highest`, so every step of every pass is the same step. Keys and records
// travel in registers: only the first pass reads memory, and only the last one writes it.
//
// The outcome of each comparison is a branch, not a selection. On a bubble sort's passes it
// repeats for long runs (an entry carried far to the right, or a sorted stretch put down entry
// by entry), so the processor predicts it and overlaps the steps; a selection would make each
// step wait for the comparison before it.
template <std::size_t depth>
[[gnu::target("avx2")]] void sweep(const NameWavefront& wavefront, std::size_t* swaps) {
    constexpr std::size_t lag = 2 * depth - 1;
    const __m256i lowest_key = _mm256_load_si256(reinterpret_cast<const __m256i*>(&lowest));
    __m256i carried_key[depth];
    __m256i given_key[depth]; // what each pass compares its carried entry with
    const Record* carried[depth];
    const Record* given[depth];
    std::size_t swapped[depth];
    for (std::size_t k = 0; k < depth; ++k) {
        carried_key[k] = lowest_key;
        given_key[k] = lowest_key;
        carried[k] = nullptr;
        given[k] = nullptr;
        swapped[k] = 0;
    }
    const WideKey* const in_keys = wavefront.keys;
    const Record* const* const in_records = wavefront.records;
    WideKey* const out_keys = wavefront.keys - lag;
    const Record** const out_records = wavefront.records - lag;
    const std::size_t steps = wavefront.count + lag;
    for (std::size_t step = 0; step < steps; ++step) {
        given_key[0] = _mm256_load_si256(reinterpret_cast<const __m256i*>(in_keys + step));
        given[0] = in_records[step];
        __m256i put_down_key[depth];
        const Record* put_down[depth];
        for (std::size_t k = 0; k < depth; ++k) {
            // The highest lane where the keys differ decides, and its mask bit outweighs the
            // bits of every lower lane.
            const auto greater = static_cast<unsigned>(_mm256_movemask_pd(
                _mm256_castsi256_pd(_mm256_cmpgt_epi64(carried_key[k], given_key[k]))));
            const auto less = static_cast<unsigned>(_mm256_movemask_pd(
                _mm256_castsi256_pd(_mm256_cmpgt_epi64(given_key[k], carried_key[k]))));
            if (greater > less) { // the carried entry orders after: the two swap
                put_down_key[k] = given_key[k];
                put_down[k] = given[k];
                ++swapped[k];
            } else {
                put_down_key[k] = carried_key[k];
                put_down[k] = carried[k];
                carried_key[k] = given_key[k];
                carried[k] = given[k];
            }
        }
        for (std::size_t k = depth - 1; k > 0; --k) {
            given_key[k] = put_down_key[k - 1];
            given[k] = put_down[k - 1];
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(out_keys + step), put_down_key[depth - 1]);
        out_records[step] = put_down[depth - 1];
    }
    for (std::size_t k = 0; k < depth; ++k) {
        swaps[k] = swapped[k];
    }
}

using Sweep = void (*)(const NameWavefront&, std::size_t*);

template <std::size_t... depths> constexpr auto sweeps_of(std::index_sequence<depths...>) {
    return std::array<Sweep, sizeof...(depths)>{sweep<depths + 1>...};
}

// sweeps[d - 1] makes d passes.
constexpr auto sweeps = sweeps_of(std::make_index_sequence<wavefront_depth>{});

} // namespace

bool name_wavefront_available() {
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available;
}

NameWavefront* name_wavefront_start(const Record* const* records, std::size_t count) {
    const std::size_t slots = count + 2 * margin;
    void* block =
        allocate_or_exit(slots * (sizeof(WideKey) + sizeof(const Record*)) + alignof(WideKey));
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    auto* keys = reinterpret_cast<WideKey*>((address + alignof(WideKey) - 1) &
                                            ~std::uintptr_t{alignof(WideKey) - 1});
    auto** held = reinterpret_cast<const Record**>(keys + slots);
    auto* wavefront = static_cast<NameWavefront*>(allocate_or_exit(sizeof(NameWavefront)));
    *wavefront = NameWavefront{keys + margin, held + margin, count, block};
    for (std::size_t i = 0; i < count; ++i) {
        wavefront->keys[i] = wide_key(name_sort_entry(records[i]));
        wavefront->records[i] = records[i];
    }
    for (std::size_t i = count; i < count + margin; ++i) {
        wavefront->keys[i] = highest;
        wavefront->records[i] = nullptr;
    }
    return wavefront;
}

void name_wavefront_sweep(NameWavefront* wavefront, std::size_t passes, std::size_t* swaps) {
    sweeps[passes - 1](*wavefront, swaps);
}

void name_wavefront_finish(NameWavefront* wavefront, const Record** records) {
    for (std::size_t i = 0; i < wavefront->count; ++i) {
        records[i] = wavefront->records[i];
    }
    std::free(wavefront->block);
    std::free(wavefront);
}
