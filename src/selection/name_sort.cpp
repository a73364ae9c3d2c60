#include "selection/name_sort.h"

#include "records/allocation.h"
#include "records/padded_key.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace {

// Below this many records the plain passes take less time than the sweeps: a sweep's passes
// wait for one another at its start and its end, and after the sweep whose result is in order
// up to a sweep's passes are made once more one at a time. At 100 records the AVX-512 sweeps
// took 0.67 ns a comparison against 0.60 for the plain passes; at 128, 0.38 against 0.52. The
// AVX2 sweeps, which make half as many passes a sweep, meet the plain passes sooner (0.52
// against 0.57 at 100 records, 0.38 against 0.51 at 128), so one threshold serves both.
constexpr std::size_t shortest_sweep = 128;

// Some milliseconds of passes between two reports, so that telling the progress costs nothing
// beside them.
constexpr std::int64_t comparisons_between_reports = std::int64_t{1} << 22;

// One entry of the list as the ranking orders it: its name key (padded_key.h: the words order
// as compare_names orders the records) and its place in the list.
struct RankEntry {
    PaddedKey key;
    std::uint32_t position;
};

bool ranks_before(const RankEntry& a, const RankEntry& b) {
    const std::uint64_t* x = a.key.words;
    const std::uint64_t* y = b.key.words;
    return std::tie(x[0], x[1], x[2], x[3], a.position) <
           std::tie(y[0], y[1], y[2], y[3], b.position);
}

// Entries in order of (name, position). A list that its appends left nearly in order sorts by
// insertion in about one comparison an entry; once the insertions have moved more entries than
// the list holds, the list is taken as unordered and sorted whole.
void order_by_name(RankEntry* entries, std::size_t count) {
    std::size_t moved = 0;
    for (std::size_t i = 1; i < count && moved <= count; ++i) {
        if (!ranks_before(entries[i], entries[i - 1])) {
            continue;
        }
        const RankEntry entry = entries[i];
        std::size_t at = i;
        do {
            entries[at] = entries[at - 1];
            --at;
        } while (at > 0 && ranks_before(entry, entries[at - 1]));
        entries[at] = entry;
        moved += i - at;
    }
    if (moved > count) {
        std::sort(entries, entries + count, ranks_before);
    }
}

std::size_t rounded_up(std::size_t bytes) {
    constexpr std::size_t line = 64;
    return (bytes + line - 1) / line * line;
}

// The list ranked, in one block: first the ranking's entries, then, in the same bytes, the
// ranks in list order twice over (a sweep reads one array and writes the other) and the table
// from rank to record. So the sort needs no more memory than its 40-byte entries.
struct RankedList {
    void* block;
    std::uint32_t* ranks;     // the ranks in list order
    std::uint32_t* spare;     // as many slots, for a sweep's result
    const Record** record_of; // record_of[rank], for ranks 1 to count
};

// `margin` slots on either side of the ranks: rank_margin for a sweep, none for the plain passes.
RankedList rank_list(SelectionList list, std::size_t margin) {
    const auto count = static_cast<std::size_t>(list.count);
    // The entries, and room beyond them for the margins and the roundings: 20 bytes a record
    // and 16 a margin's slot, with at most 3 roundings of 63 bytes, fit in 40 bytes a record
    // and a little more.
    const std::size_t room = (2 * 2 * margin * sizeof(std::uint32_t) + 4 * 64) / sizeof(RankEntry);
    auto* const bytes =
        static_cast<unsigned char*>(allocate_array_or_exit(count + room + 1, sizeof(RankEntry)));
    const std::size_t ranks_at = rounded_up(count * sizeof(std::uint32_t));
    const std::size_t ranks_size = rounded_up((count + 2 * margin) * sizeof(std::uint32_t));
    const std::size_t table_at = ranks_at + 2 * ranks_size;

    auto* const entries = reinterpret_cast<RankEntry*>(bytes);
    const SelectionNode* node = list.head;
    for (std::size_t i = 0; i < count; ++i, node = node->next) {
        entries[i] = {padded_name_key(node->record), static_cast<std::uint32_t>(i)};
    }
    order_by_name(entries, count);
    // The positions in name order, moved to the block's first bytes: the p-th lands within
    // entry p / 10, which has already been read.
    auto* const in_name_order = reinterpret_cast<std::uint32_t*>(bytes);
    for (std::size_t p = 0; p < count; ++p) {
        in_name_order[p] = entries[p].position;
    }

    RankedList ranked{bytes, reinterpret_cast<std::uint32_t*>(bytes + ranks_at) + margin,
                      reinterpret_cast<std::uint32_t*>(bytes + ranks_at + ranks_size) + margin,
                      reinterpret_cast<const Record**>(bytes + table_at)};
    for (std::size_t p = 0; p < count; ++p) {
        ranked.ranks[in_name_order[p]] = static_cast<std::uint32_t>(p + 1);
    }
    std::fill(ranked.ranks + count, ranked.ranks + count + margin, no_rank);
    std::fill(ranked.spare + count, ranked.spare + count + margin, no_rank);
    node = list.head;
    for (std::size_t i = 0; i < count; ++i, node = node->next) {
        ranked.record_of[ranked.ranks[i]] = node->record;
    }
    return ranked;
}

// The concrete form that makes the passes on `path` for a list of `count` records.
SortPath form_for(SortPath path, std::size_t count) {
    if (path == SortPath::fastest) {
        if (count < shortest_sweep) {
            return SortPath::plain_passes;
        }
        path = rank_sweep_of(SortPath::avx512_sweeps) != nullptr ? SortPath::avx512_sweeps
                                                                 : SortPath::avx2_sweeps;
    }
    return rank_sweep_of(path) != nullptr ? path : SortPath::plain_passes;
}

// The bubble sort's passes over the ranks, a sweep or one pass at a time, until a pass swaps
// nothing or `count` passes have been made. A sweep does not count its swaps; but a pass that
// swaps nothing leaves the ranks in order, and so does every pass after it, so a sweep whose
// result is out of order swapped in each of its passes. Once a sweep's result is in order, its
// result is set aside and the passes go on one at a time from the sweep's start, which find
// the pass that swaps nothing: it may be any of the sweep's passes or the one after them.
void make_passes(RankedList& ranked, std::size_t count, const RankSweep* sweep,
                 ProgressReport progress, SortTally& tally) {
    const auto limit = static_cast<std::int32_t>(count);
    const auto comparisons_a_pass = static_cast<std::int64_t>(count - 1);
    std::int32_t passes_at_report = 0;
    bool sorted = false;
    while (!sorted && tally.passes < limit) {
        if (sweep != nullptr && !sweep->sweep(ranked.ranks, ranked.spare, count)) {
            std::swap(ranked.ranks, ranked.spare);
            tally.passes += static_cast<std::int32_t>(sweep->passes);
        } else {
            sweep = nullptr;
            sorted = rank_pass(ranked.ranks, count) == 0;
            ++tally.passes;
        }
        if (progress != nullptr &&
            std::int64_t{tally.passes - passes_at_report} * comparisons_a_pass >=
                comparisons_between_reports) {
            progress(tally.passes, limit);
            passes_at_report = tally.passes;
        }
    }
    tally.comparisons = std::int64_t{tally.passes} * comparisons_a_pass;
}

} // namespace

const RankSweep* rank_sweep_of(SortPath path) {
#if defined(DEPOSITORS_SORT_VECTOR)
    switch (path) {
    case SortPath::fastest:
        return avx512_rank_sweep() != nullptr ? avx512_rank_sweep() : avx2_rank_sweep();
    case SortPath::avx512_sweeps:
        return avx512_rank_sweep();
    case SortPath::avx2_sweeps:
        return avx2_rank_sweep();
    case SortPath::plain_passes:
        break;
    }
#else
    static_cast<void>(path);
#endif
    return nullptr;
}

// The running maximum is carried right and put down once it meets a greater rank: the same
// pairs compared and the same swaps as a swap at every step, with one write a rank. Kept out
// of line, so that the carried rank keeps its register whatever the caller holds.
[[gnu::noinline]] std::size_t rank_pass(std::uint32_t* ranks, std::size_t count) {
    std::size_t swaps = 0;
    std::uint32_t carried = ranks[0];
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t next = ranks[i];
        if (carried > next) {
            ranks[i - 1] = next;
            ++swaps;
        } else {
            ranks[i - 1] = carried;
            carried = next;
        }
    }
    ranks[count - 1] = carried;
    return swaps;
}

SelectionList sort_by_name(SelectionList list, const SortOptions& options) {
    SortTally tally;
    if (list.count > 0) {
        const auto count = static_cast<std::size_t>(list.count);
        tally.form = form_for(options.path, count);
        const RankSweep* sweep = rank_sweep_of(tally.form);
        RankedList ranked = rank_list(list, sweep != nullptr ? rank_margin : 0);
        make_passes(ranked, count, sweep, options.progress, tally);
        SelectionNode* node = list.head;
        for (std::size_t i = 0; i < count; ++i, node = node->next) {
            node->record = ranked.record_of[ranked.ranks[i]];
        }
        std::free(ranked.block);
    }
    if (options.tally != nullptr) {
        *options.tally = tally;
    }
    return list;
}
