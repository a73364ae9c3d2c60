#include "selection/name_sort.h"
#include "selection/name_wavefront.h"

#include "records/allocation.h"
#include "records/padded_key.h"

#include <cstdlib>
#include <cstring>

namespace {

NameSortPath chosen_path = NameSortPath::fastest;

// Below this many records a sweep's start and end, where its passes wait for one another, cost
// more than its passes gain: at 16 records the two ways take the same time.
constexpr std::size_t shortest_wavefront = 16;

// The progress is told after about this many comparisons, some milliseconds of work, so that
// telling it costs nothing beside the passes.
constexpr std::int64_t comparisons_between_reports = std::int64_t{1} << 22;

// A way of making passes over the records: up to `most_passes` in one run, each pass's swaps
// written to swaps[k].
struct PassRunner {
    void* state;
    std::size_t most_passes;
    void (*run)(void* state, std::size_t passes, std::size_t* swaps);
};

// The passes of the bubble sort, however they are run: until one swaps nothing or `count` have
// been made. A run's passes after the first that swapped nothing swapped nothing either; they
// are not passes made.
void make_passes(const PassRunner& runner, std::size_t count, SortTally& tally,
                 SortProgress progress) {
    const auto limit = static_cast<std::int32_t>(count);
    const auto comparisons_a_pass = static_cast<std::int64_t>(count - 1);
    std::int64_t since_report = 0;
    bool sorted = false;
    while (!sorted && tally.passes < limit) {
        const auto left = static_cast<std::size_t>(limit - tally.passes);
        const std::size_t passes = left < runner.most_passes ? left : runner.most_passes;
        std::size_t swaps[wavefront_depth];
        runner.run(runner.state, passes, swaps);
        for (std::size_t k = 0; k < passes && !sorted; ++k) {
            ++tally.passes;
            tally.swaps += static_cast<std::int64_t>(swaps[k]);
            sorted = swaps[k] == 0;
        }
        since_report += static_cast<std::int64_t>(passes) * comparisons_a_pass;
        if (progress != nullptr && since_report >= comparisons_between_reports) {
            progress(tally.passes, limit);
            since_report = 0;
        }
    }
    tally.comparisons = std::int64_t{tally.passes} * comparisons_a_pass;
}

struct EntryArray {
    NameSortEntry* entries;
    std::size_t count;
};

void run_one_pass(void* state, std::size_t, std::size_t* swaps) {
    const auto* array = static_cast<const EntryArray*>(state);
    swaps[0] = name_sort_pass(array->entries, array->count);
}

void sort_one_pass_at_a_time(const Record** records, std::size_t count, SortTally& tally,
                             SortProgress progress) {
    auto* entries = static_cast<NameSortEntry*>(allocate_or_exit(count * sizeof(NameSortEntry)));
    for (std::size_t i = 0; i < count; ++i) {
        entries[i] = name_sort_entry(records[i]);
    }
    EntryArray array{entries, count};
    make_passes({&array, 1, run_one_pass}, count, tally, progress);
    for (std::size_t i = 0; i < count; ++i) {
        records[i] = entries[i].record;
    }
    std::free(entries);
}

void run_sweep(void* state, std::size_t passes, std::size_t* swaps) {
    name_wavefront_sweep(static_cast<NameWavefront*>(state), passes, swaps);
}

void sort_in_sweeps(const Record** records, std::size_t count, SortTally& tally,
                    SortProgress progress) {
    NameWavefront* wavefront = name_wavefront_start(records, count);
    make_passes({wavefront, wavefront_depth, run_sweep}, count, tally, progress);
    name_wavefront_finish(wavefront, records);
}

} // namespace

NameSortEntry name_sort_entry(const Record* record) {
    const PaddedKey key = padded_name_key(record);
    NameSortEntry entry{};
    for (std::size_t word = 0; word < 4; ++word) {
        entry.key[word] = key.words[word];
    }
    entry.record = record;
    return entry;
}

bool name_key_after_portable(const NameSortEntry& a, const NameSortEntry& b) {
    const std::uint64_t* x = a.key;
    const std::uint64_t* y = b.key;
    // Bitwise operators rather than && and ||, so that no word adds a branch of its own.
    return (x[0] > y[0]) | ((x[0] == y[0]) &
                            ((x[1] > y[1]) | ((x[1] == y[1]) &
                                              ((x[2] > y[2]) | ((x[2] == y[2]) & (x[3] > y[3]))))));
}

// Within a pass, the neighbours already in order move nothing, and the pass only reads them.
// An entry that orders after its neighbour is carried right past every entry it orders after,
// each of which moves one place left: the same pairs compared and the same swaps as a swap at
// every step, with one write an entry instead of two.
std::size_t name_sort_pass(NameSortEntry* entries, std::size_t count) {
    std::size_t swaps = 0;
    std::size_t at = 1; // the pair (at - 1, at) is compared next
    while (at < count) {
        if (!name_key_after(entries[at - 1], entries[at])) {
            ++at;
            continue;
        }
        const NameSortEntry carried = entries[at - 1];
        const std::size_t first = at;
        do {
            entries[at - 1] = entries[at];
            ++at;
        } while (at < count && name_key_after(carried, entries[at]));
        swaps += at - first;
        entries[at - 1] = carried;
        ++at; // the pair (carried, entries[at]) has just been compared: in order
    }
    return swaps;
}

void sort_records_by_name(const Record** records, std::size_t count, SortTally& tally,
                          SortProgress progress) {
    const bool in_sweeps = chosen_path == NameSortPath::wavefront ||
                           (chosen_path == NameSortPath::fastest && count >= shortest_wavefront &&
                            name_wavefront_available());
    if (in_sweeps) {
        sort_in_sweeps(records, count, tally, progress);
    } else {
        sort_one_pass_at_a_time(records, count, tally, progress);
    }
}

bool choose_name_sort_path(NameSortPath path) {
    if (path == NameSortPath::wavefront && !name_wavefront_available()) {
        return false;
    }
    chosen_path = path;
    return true;
}
