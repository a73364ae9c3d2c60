#include "selection/name_sort.h"
#include "selection/name_sort_passes.h"

#include "records/allocation.h"
#include "records/padded_key.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Below this many records a sweep's start and end, where its passes wait for one another, cost
// more than its passes gain: at 16 records the two ways take the same time.
constexpr std::size_t shortest_wavefront = 16;

// Some milliseconds of passes between two reports, so that telling the progress costs nothing
// beside them.
constexpr std::int64_t comparisons_between_reports = std::int64_t{1} << 22;

bool sorts_in_sweeps(SortPath path, std::size_t count) {
    switch (path) {
    case SortPath::one_pass_at_a_time:
        return false;
    case SortPath::wavefront:
        return name_wavefront_available();
    case SortPath::fastest:
        break;
    }
    return count >= shortest_wavefront && name_wavefront_available();
}

// The passes of the bubble sort over the entries, a run of one pass or of one sweep at a time,
// until a pass swaps nothing or `count` passes have been made. A sweep's passes after the first
// that swapped nothing swapped nothing either; they are not passes made.
void make_passes(NameSortEntry* entries, std::size_t count, bool in_sweeps, ProgressReport progress,
                 SortTally& tally) {
    const auto limit = static_cast<std::int32_t>(count);
    const auto comparisons_a_pass = static_cast<std::int64_t>(count - 1);
    const std::size_t passes_a_run = in_sweeps ? wavefront_depth : 1;
    std::int32_t passes_at_report = 0;
    bool sorted = false;
    if (in_sweeps) {
        name_wavefront_start(entries, count);
    }
    while (!sorted && tally.passes < limit) {
        const std::size_t passes =
            std::min(passes_a_run, static_cast<std::size_t>(limit - tally.passes));
        std::size_t swaps[wavefront_depth];
        if (in_sweeps) {
            name_wavefront_sweep(entries, count, passes, swaps);
        } else {
            swaps[0] = name_sort_pass(entries, count);
        }
        for (std::size_t k = 0; k < passes && !sorted; ++k) {
            ++tally.passes;
            tally.swaps += static_cast<std::int64_t>(swaps[k]);
            sorted = swaps[k] == 0;
        }
        if (progress != nullptr &&
            std::int64_t{tally.passes - passes_at_report} * comparisons_a_pass >=
                comparisons_between_reports) {
            progress(tally.passes, limit);
            passes_at_report = tally.passes;
        }
    }
    if (in_sweeps) {
        name_wavefront_finish(entries, count);
    }
    tally.comparisons = std::int64_t{tally.passes} * comparisons_a_pass;
    tally.swept = in_sweeps;
}

} // namespace

NameSortEntry* gather_name_sort_entries(SelectionList list) {
    const auto count = static_cast<std::size_t>(list.count);
    auto* block = static_cast<NameSortEntry*>(
        allocate_or_exit((count + 2 * sweep_margin) * sizeof(NameSortEntry)));
    NameSortEntry* const entries = block + sweep_margin;
    const SelectionNode* node = list.head;
    for (std::size_t i = 0; i < count; ++i, node = node->next) {
        entries[i] = {padded_name_key(node->record), node->record};
    }
    const PaddedKey highest{
        {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}}};
    for (std::size_t i = count; i < count + sweep_margin; ++i) {
        entries[i] = {highest, nullptr};
    }
    return entries;
}

void scatter_name_sort_entries(NameSortEntry* entries, SelectionList list) {
    SelectionNode* node = list.head;
    for (std::int32_t i = 0; i < list.count; ++i, node = node->next) {
        node->record = entries[i].record;
    }
    std::free(entries - sweep_margin);
}

// Within a pass, the neighbours already in order move nothing, and the pass only reads them.
// An entry that orders after its neighbour is carried right past every entry it orders after,
// each of which moves one place left: the same pairs compared and the same swaps as a swap at
// every step, with one write an entry instead of two. Kept out of line: inlined into the query
// loop, the carried key lost its registers to the query's own values, and the large query one
// pass at a time took a quarter longer.
[[gnu::noinline]] std::size_t name_sort_pass(NameSortEntry* entries, std::size_t count) {
    std::size_t swaps = 0;
    std::size_t at = 1; // the pair (at - 1, at) is compared next
    while (at < count) {
        if (!name_key_after(entries[at - 1].key, entries[at].key)) {
            ++at;
            continue;
        }
        const NameSortEntry carried = entries[at - 1];
        const std::size_t first = at;
        do {
            entries[at - 1] = entries[at];
            ++at;
        } while (at < count && name_key_after(carried.key, entries[at].key));
        swaps += at - first;
        entries[at - 1] = carried;
        ++at; // the pair (carried, entries[at]) has just been compared: in order
    }
    return swaps;
}

SelectionList sort_by_name(SelectionList list, const SortOptions& options) {
    SortTally tally;
    if (list.count > 0) {
        const auto count = static_cast<std::size_t>(list.count);
        NameSortEntry* entries = gather_name_sort_entries(list);
        make_passes(entries, count, sorts_in_sweeps(options.path, count), options.progress, tally);
        scatter_name_sort_entries(entries, list);
    }
    if (options.tally != nullptr) {
        *options.tally = tally;
    }
    return list;
}
