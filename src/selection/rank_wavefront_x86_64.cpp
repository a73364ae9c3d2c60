// The wavefront of the name sort's passes on x86-64, chosen at run time: 16 lanes with AVX-512
// where the processor has it, 8 with AVX2 where it has only that. One kernel serves both
// widths: it is written in GCC's vector extensions, which need no intrinsics, and put in line
// into one function of each width, compiled for that width's instructions.
#include "selection/name_sort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Each lane makes one pass; a sweep holds `vectors` vectors of lanes.
constexpr std::size_t vectors = 6;
// What a lane puts down reaches the next pass's lane this many steps later. One step would make
// every step wait for the one before (an align takes some 5 cycles, a min 2); three let three
// steps overlap. Sweeps alone, 20,000 and 100,000 ranks, with 16 lanes: 0.0114 ns a comparison
// at 6 vectors and 3 steps, 0.0118 at 7 and 2, 0.0133 at 6 and 2, 0.0145 at 5 and 2; 0.020 to
// 0.024 at 7 and 3, 8 and 2, 9 and 2, whose registers no longer fit. With 8 lanes: 0.033 ns at
// 6 and 3, 0.035 at 4 and 2, 0.037 at 7 and 2.
constexpr std::size_t steps_behind = 3;

template <std::size_t lanes> struct Lanes {
    using Ranks [[gnu::vector_size(lanes * sizeof(std::uint32_t))]] = std::uint32_t;
};

// A systolic wavefront of lanes * vectors passes. The passes run from the top lane of the first
// vector down to lane 0 of the last, each lane holding its pass's carried rank, the greatest
// met so far. At every step each lane compares its carried rank with the rank it is given,
// keeps the greater and puts down the smaller: its pass's next rank. What a lane puts down is
// given to the lane below `steps_behind` steps later (the top lane of a vector takes from lane
// 0 of the vector before), and the first pass's lane takes the next rank of `from`. So every
// pass works on what the pass before it has put down, one rank a step, in order: pass k's
// output rank e comes out at step (steps_behind + 1) * (k + 1) + e. Before its first rank a
// lane carries 0, below every rank, and puts down 0 until its ranks come; after the last one
// it meets the no_rank slots after `from`, above every rank. Neither is ever greater than
// what it meets, so every step of every lane is the same three operations: a min, a max and
// the align that hands each lane's rank down: __builtin_shufflevector(own, above, lane + 1...),
// in which lane i takes lane i + 1 of its own vector and the top lane takes lane 0 of the one
// above.
template <std::size_t lanes, std::size_t... lane>
[[gnu::always_inline]] inline bool sweep_ranks(const std::uint32_t* from, std::uint32_t* to,
                                               std::size_t count, std::index_sequence<lane...>) {
    using Ranks = typename Lanes<lanes>::Ranks;
    constexpr std::size_t lag = (steps_behind + 1) * vectors * lanes;
    static_assert(lag + steps_behind <= rank_margin, "a sweep reads and writes within the margin");

    Ranks carried[vectors];
    Ranks given[vectors][steps_behind];
    for (std::size_t v = 0; v < vectors; ++v) {
        carried[v] = Ranks{};
        for (std::size_t s = 0; s < steps_behind; ++s) {
            given[v][s] = Ranks{};
        }
    }
    std::uint32_t* const out = to - lag;
    const std::size_t steps = count + lag;
    for (std::size_t step = 0; step < steps; step += steps_behind) {
#pragma GCC unroll 8
        for (std::size_t s = 0; s < steps_behind; ++s) {
            Ranks put_down[vectors];
#pragma GCC unroll 16
            for (std::size_t v = 0; v < vectors; ++v) {
                const Ranks rank = given[v][s];
                put_down[v] = carried[v] < rank ? carried[v] : rank;
                carried[v] = carried[v] < rank ? rank : carried[v];
            }
            const Ranks next = Ranks{} + from[step + s];
            given[0][s] = __builtin_shufflevector(put_down[0], next, (lane + 1)...);
#pragma GCC unroll 16
            for (std::size_t v = 1; v < vectors; ++v) {
                given[v][s] = __builtin_shufflevector(put_down[v], put_down[v - 1], (lane + 1)...);
            }
            out[step + s] = put_down[vectors - 1][0];
        }
    }

    // In order means rank r at place r - 1: the ranks are 1 to count, each once.
    Ranks expected;
    for (std::size_t i = 0; i < lanes; ++i) {
        expected[i] = static_cast<std::uint32_t>(i + 1);
    }
    Ranks disorder{};
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        Ranks placed;
        std::memcpy(&placed, to + i, sizeof placed);
        disorder |= placed ^ expected;
        expected += lanes;
    }
    std::uint32_t tail_disorder = 0;
    for (; i < count; ++i) {
        tail_disorder |= to[i] ^ static_cast<std::uint32_t>(i + 1);
    }
    for (std::size_t at = 0; at < lanes; ++at) {
        tail_disorder |= disorder[at];
    }
    return tail_disorder == 0;
}

[[gnu::target("avx512f")]] bool sweep_avx512(const std::uint32_t* from, std::uint32_t* to,
                                             std::size_t count) {
    return sweep_ranks<16>(from, to, count, std::make_index_sequence<16>{});
}

[[gnu::target("avx2")]] bool sweep_avx2(const std::uint32_t* from, std::uint32_t* to,
                                        std::size_t count) {
    return sweep_ranks<8>(from, to, count, std::make_index_sequence<8>{});
}

} // namespace

const RankSweep* avx512_rank_sweep() {
    static const RankSweep form{16 * vectors, sweep_avx512};
    static const bool available = __builtin_cpu_supports("avx512f") != 0;
    return available ? &form : nullptr;
}

const RankSweep* avx2_rank_sweep() {
    static const RankSweep form{8 * vectors, sweep_avx2};
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available ? &form : nullptr;
}
