// The wavefront on x86-64 processors with AVX2, chosen at run time: a name key is one 32-byte
// load, and two compares of its four words order it. On a processor without AVX2 the sorts run
// one pass at a time.
#include "selection/name_sort_passes.h"

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// A key as the sweep compares it: four signed 64-bit lanes, the key's first word in the last
// lane (so that a lane's mask bit weighs as much as its word), each word with its top bit
// flipped (so that signed lanes order as the unsigned words do). Both changes undo themselves:
// the same two steps take a key into the form and out of it.
[[gnu::target("avx2")]] __m256i in_sweep_form(__m256i key) {
    const __m256i top_bits = _mm256_set1_epi64x(static_cast<std::int64_t>(std::uint64_t{1} << 63));
    return _mm256_xor_si256(_mm256_permute4x64_epi64(key, _MM_SHUFFLE(0, 1, 2, 3)), top_bits);
}

// Turns the keys of `slots` entries into the sweep's form, or back out of it.
[[gnu::target("avx2")]] void switch_key_form(NameSortEntry* entries, std::size_t slots) {
    for (std::size_t i = 0; i < slots; ++i) {
        auto* key = reinterpret_cast<__m256i*>(&entries[i].key);
        _mm256_storeu_si256(key, in_sweep_form(_mm256_loadu_si256(key)));
    }
}

// Pass k makes its step s at step s + 2k of the sweep, on what pass k - 1 put down in the step
// before. Each pass carries the entry that its last comparison kept, and puts down the other
// one; the last pass's put-down entries are the sweep's result, written 2d - 1 steps after the
// first pass read them, into a slot already read, so one array serves as both the sweep's
// source and its result. Before its first entry a pass carries the key of all zero bits, which
// orders after none, and after the last entry it meets the gathered keys of all one bits, so
// every step of every pass is the same step. Keys and records travel in registers: only the
// first pass reads memory, and only the last one writes it.
//
// The outcome of each comparison is a branch, not a selection. On a bubble sort's passes it
// repeats for long runs (an entry carried far to the right, or a sorted stretch put down entry
// by entry), so the processor predicts it and overlaps the steps; a selection would make each
// step wait for the comparison before it.
template <std::size_t depth>
[[gnu::target("avx2")]] void sweep(NameSortEntry* entries, std::size_t count, std::size_t* swaps) {
    constexpr std::size_t lag = 2 * depth - 1;
    const __m256i lowest_key = in_sweep_form(_mm256_setzero_si256());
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
    NameSortEntry* const out = entries - lag;
    const std::size_t steps = count + lag;
    for (std::size_t step = 0; step < steps; ++step) {
        given_key[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&entries[step].key));
        given[0] = entries[step].record;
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
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&out[step].key), put_down_key[depth - 1]);
        out[step].record = put_down[depth - 1];
    }
    for (std::size_t k = 0; k < depth; ++k) {
        swaps[k] = swapped[k];
    }
}

using Sweep = void (*)(NameSortEntry*, std::size_t, std::size_t*);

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

void name_wavefront_start(NameSortEntry* entries, std::size_t count) {
    switch_key_form(entries, count + sweep_margin);
}

void name_wavefront_finish(NameSortEntry* entries, std::size_t count) {
    switch_key_form(entries, count);
}

void name_wavefront_sweep(NameSortEntry* entries, std::size_t count, std::size_t passes,
                          std::size_t* swaps) {
    sweeps[passes - 1](entries, count, swaps);
}
