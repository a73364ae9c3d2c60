// Google Benchmark suite: loading with the recode, the lawyer tree build, the search, and one
// query's selection with its name sort, on synthetic data of realistic shape.
#include "sample_generator.h"

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "index/lawyer_tree.h"
#include "records/allocation.h"
#include "records/key_comparison.h"
#include "records/recode.h"
#include "records/record_store.h"
#include "selection/selection_list.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of data files, one per shape, removed when the run ends.
struct DataFolders {
    fs::path root =
        fs::temp_directory_path() / ("depositors-bench-" + std::to_string(std::random_device{}()));
    ~DataFolders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// The folder holding the BASE3.DAT that depositors-sample writes for this shape.
fs::path data_folder(std::int32_t count, std::int32_t lawyers) {
    static DataFolders folders;
    const fs::path folder = folders.root / (std::to_string(count) + "-" + std::to_string(lawyers));
    const fs::path file_name = folder / data_file_name;
    if (!fs::exists(file_name)) {
        fs::create_directories(folder);
        std::FILE* file = std::fopen(file_name.string().c_str(), "wb");
        const bool written = file != nullptr && write_sample_records(file, {count, lawyers}) &&
                             std::fclose(file) == 0;
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", file_name.string().c_str());
            std::exit(1);
        }
    }
    return folder;
}

// Loads the shape's file from its folder with load_records; the caller owns the store's block.
LoadResult load_from(const fs::path& folder) {
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    LoadResult result = load_records();
    fs::current_path(before);
    return result;
}

// Records as the program holds them after loading, kept once per shape.
const std::vector<Record>& loaded_records(std::int32_t count, std::int32_t lawyers) {
    static std::map<std::pair<std::int32_t, std::int32_t>, std::vector<Record>> cache;
    auto [place, fresh] = cache.try_emplace({count, lawyers});
    if (fresh) {
        if (!load_from(data_folder(count, lawyers)).ok) {
            std::exit(1);
        }
        place->second.assign(record_store.records,
                             record_store.records + record_store.record_count);
        std::free(record_store.records);
        record_store = RecordStore{};
    }
    return place->second;
}

LawyerNode* build_tree(std::span<const Record> records) {
    return build_lawyer_tree(records.data(), static_cast<std::int32_t>(records.size()));
}

std::int32_t arg(const benchmark::State& state, std::size_t index) {
    return static_cast<std::int32_t>(state.range(index));
}

void record_shapes(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t count : {4'000, 100'000, 1'000'000, 2'000'000}) {
        for (const std::int64_t lawyers : {30, 1'000}) {
            benchmark->Args({count, lawyers});
        }
    }
    benchmark->ArgNames({"records", "lawyers"})->Unit(benchmark::kMillisecond);
}

// The whole of load_records: the open, the one read into one block, the recode.
void load(benchmark::State& state) {
    const fs::path folder = data_folder(arg(state, 0), arg(state, 1));
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    for (auto _ : state) {
        const LoadResult result = load_records();
        benchmark::DoNotOptimize(record_store.records);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        std::free(record_store.records);
        record_store = RecordStore{};
    }
    fs::current_path(before);
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64);
}
BENCHMARK(load)->Apply(record_shapes);

// The recode alone, over the two text fields of every record, in memory.
void recode(benchmark::State& state) {
    // Recoding already recoded text costs the same: every byte goes through the table.
    std::vector<Record> records = loaded_records(arg(state, 0), 30);
    for (auto _ : state) {
        for (Record& record : records) {
            recode_dos_cyrillic(record.full_name, sizeof record.full_name);
            recode_dos_cyrillic(record.lawyer, sizeof record.lawyer);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64);
}
BENCHMARK(recode)->Arg(1'000'000)->ArgName("records")->Unit(benchmark::kMillisecond);

// The recode as load_records runs it, record by record over the block.
void recode_records(benchmark::State& state) {
    std::vector<Record> records = loaded_records(arg(state, 0), 30);
    for (auto _ : state) {
        recode_record_texts(records.data(), static_cast<std::int32_t>(records.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64);
}
BENCHMARK(recode_records)->Arg(1'000'000)->ArgName("records")->Unit(benchmark::kMillisecond);

// Every record inserted in file order, as the query loop does before "Дерево построено".
void tree_build(benchmark::State& state) {
    const std::vector<Record>& records = loaded_records(arg(state, 0), arg(state, 1));
    for (auto _ : state) {
        LawyerNode* root = build_tree(records);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        release_tree(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(tree_build)->Apply(record_shapes);

// The same build on the block that load_records filled, where the program's records lie
// (huge pages where the system gives them), rather than on a copy in a vector.
void tree_build_loaded(benchmark::State& state) {
    if (const LoadResult result = load_from(data_folder(arg(state, 0), arg(state, 1)));
        !result.ok) {
        state.SkipWithError(result.message.c_str());
        return;
    }
    for (auto _ : state) {
        LawyerNode* root =
            build_tree({record_store.records, static_cast<std::size_t>(record_store.record_count)});
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        release_tree(root);
        state.ResumeTiming();
    }
    release_records();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(tree_build_loaded)->Apply(record_shapes);

// Every record's path down the finished tree, with the comparisons of its insertion, but
// without joining a node or rebalancing: the cost of the walk itself (node, its records array,
// its first record) at every level.
void tree_descent(benchmark::State& state) {
    const std::vector<Record>& records = loaded_records(arg(state, 0), arg(state, 1));
    LawyerNode* root = build_tree(records);
    for (auto _ : state) {
        std::int64_t found = 0;
        for (const Record& record : records) {
            const LawyerNode* node = root;
            for (;;) {
                const std::int32_t order = compare_lawyers(&record, node->records[0]);
                if (order == 0) {
                    break;
                }
                node = order < 0 ? node->left : node->right;
            }
            found += node->count;
        }
        benchmark::DoNotOptimize(found);
    }
    release_tree(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(tree_descent)->Apply(record_shapes);

// Each record's lawyer as a number from 0, in file order: the grouping without the tree.
std::vector<std::int32_t> lawyer_numbers(const std::vector<Record>& records) {
    std::map<std::string, std::int32_t> numbers;
    std::vector<std::int32_t> lawyer_of;
    for (const Record& record : records) {
        const std::string key = trimmed_field_text(record.lawyer, lawyer_key_width);
        lawyer_of.push_back(
            numbers.try_emplace(key, static_cast<std::int32_t>(numbers.size())).first->second);
    }
    return lawyer_of;
}

// The room a lawyer's array needs for one more record, or 0 when it has room already.
using RoomForOneMore = std::size_t (*)(std::size_t count);

// What the tree build does: exactly one more pointer, every time.
std::size_t exact_room(std::size_t count) {
    return count + 1;
}

// For comparison only, not what the program does: twice the size when full, so that a record
// is copied about once in all instead of on many reallocations.
std::size_t doubled_room(std::size_t count) {
    const bool full = (count & (count - 1)) == 0; // 0, 1, 2, 4, 8, ...
    return !full ? 0 : count == 0 ? 1 : 2 * count;
}

// The growth of the lawyers' records arrays alone, in file order, as the tree build makes it.
void grow_arrays(benchmark::State& state, RoomForOneMore room_for_one_more) {
    const std::vector<Record>& records = loaded_records(arg(state, 0), arg(state, 1));
    const std::vector<std::int32_t> lawyer_of = lawyer_numbers(records);
    const auto lawyers = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        std::vector<const Record**> arrays(lawyers, nullptr);
        std::vector<std::size_t> counts(lawyers, 0);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto lawyer = static_cast<std::size_t>(lawyer_of[i]);
            if (const std::size_t room = room_for_one_more(counts[lawyer]); room != 0) {
                arrays[lawyer] = static_cast<const Record**>(
                    reallocate_or_exit(arrays[lawyer], room * sizeof(const Record*)));
            }
            arrays[lawyer][counts[lawyer]++] = &records[i];
        }
        benchmark::DoNotOptimize(arrays.data());
        state.PauseTiming();
        for (const Record** array : arrays) {
            std::free(static_cast<void*>(array));
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void array_growth(benchmark::State& state) {
    grow_arrays(state, exact_room);
}
BENCHMARK(array_growth)->Apply(record_shapes);

void array_growth_doubling(benchmark::State& state) {
    grow_arrays(state, doubled_room);
}
BENCHMARK(array_growth_doubling)->Apply(record_shapes);

// One search per lawyer in turn, then one for a name that is missing.
void find(benchmark::State& state) {
    const std::int32_t lawyers = arg(state, 0);
    const std::vector<Record>& records = loaded_records(100'000, lawyers);
    LawyerNode* root = build_tree(records);
    // Each lawyer's key as a user would type it, and one name that is missing.
    static std::vector<std::string> names;
    names.clear();
    walk_in_order(root, false, [](const Record* record, bool) {
        names.emplace_back(trimmed_field_text(record->lawyer, lawyer_key_width));
    });
    names.push_back(names.front() + "x");
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_lawyer(root, names[next].c_str(), compare_lawyer_to_text));
        next = next + 1 == names.size() ? 0 : next + 1;
    }
    release_tree(root);
}
BENCHMARK(find)->Arg(30)->Arg(1'000)->ArgName("lawyers");

// A query's selection of k records: appended in file order, bubble-sorted by name, released.
void select_and_sort(benchmark::State& state) {
    const std::int32_t size = arg(state, 0);
    const std::vector<Record>& records = loaded_records(size, 1);
    for (auto _ : state) {
        SelectionList selection;
        for (const Record& record : records) {
            append_record(selection, &record);
        }
        selection = sort_by_name(selection);
        benchmark::DoNotOptimize(selection.head);
        release_selection(selection);
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(select_and_sort)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->ArgName("selected")
    ->Unit(benchmark::kMicrosecond);

// The name sort alone on k records of one lawyer, with its cost per comparison that its passes
// make (count - 1 a pass), so that sizes compare.
void name_sort(benchmark::State& state) {
    const std::int32_t size = arg(state, 0);
    const std::vector<Record>& records = loaded_records(size, 1);
    std::int64_t comparisons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SelectionList selection;
        for (const Record& record : records) {
            append_record(selection, &record);
        }
        state.ResumeTiming();
        SortTally tally;
        selection = sort_by_name(selection, tally);
        comparisons += tally.comparisons;
        benchmark::DoNotOptimize(selection.head);
        state.PauseTiming();
        release_selection(selection);
        state.ResumeTiming();
    }
    state.counters["per_comparison"] =
        benchmark::Counter(static_cast<double>(comparisons),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(name_sort)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(40'000)
    ->ArgName("selected")
    ->Unit(benchmark::kMillisecond);

// The table of a selection as the console formats it, into memory.
void print_table(benchmark::State& state) {
    const std::vector<Record>& records = loaded_records(arg(state, 0), 1);
    std::string output;
    std::string errors;
    for (auto _ : state) {
        output.clear();
        console_use_memory({}, &output, &errors);
        for (std::size_t i = 0; i < records.size(); ++i) {
            print_record_row(&records[i], i == 0);
        }
        console_finish();
        benchmark::DoNotOptimize(output.data());
    }
    console_use_standard_streams();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(output.size()));
}
BENCHMARK(print_table)->Arg(1'000)->ArgName("rows")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
