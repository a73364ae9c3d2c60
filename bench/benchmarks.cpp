// Google Benchmark suite: loading with the recode, the lawyer tree build with its descent and its
// growth apart, the search, and one query's selection with its name sort, on synthetic data of
// realistic shape: a few lawyers with many clients (skewed), and evenly spread for comparison.
#include "sample_generator.h"

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "index/lawyer_key_words.h"
#include "index/lawyer_tree.h"
#include "index/record_array.h"
#include "records/allocation.h"
#include "records/key_comparison.h"
#include "records/recode.h"
#include "records/record_store.h"
#include "selection/name_sort.h"
#include "selection/selection_list.h"

#include <benchmark/benchmark.h>

#include <array>
#include <compare>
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

// A data file's shape: its records, its lawyers and how the records are spread over them.
struct Shape {
    std::int32_t count;
    std::int32_t lawyers;
    LawyerSpread spread = LawyerSpread::even;
    auto operator<=>(const Shape&) const = default;
};

// The folder holding the BASE3.DAT that depositors-sample writes for this shape.
fs::path data_folder(const Shape& shape) {
    static DataFolders folders;
    const fs::path folder =
        folders.root / (std::to_string(shape.count) + "-" + std::to_string(shape.lawyers) +
                        (shape.spread == LawyerSpread::skewed ? "-skewed" : ""));
    const fs::path file_name = folder / data_file_name;
    if (!fs::exists(file_name)) {
        fs::create_directories(folder);
        std::FILE* file = std::fopen(file_name.string().c_str(), "wb");
        const SampleSettings settings{shape.count, shape.lawyers, SampleSettings{}.seed,
                                      shape.spread};
        const bool written =
            file != nullptr && write_sample_records(file, settings) && std::fclose(file) == 0;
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
const std::vector<Record>& loaded_records(const Shape& shape) {
    static std::map<Shape, std::vector<Record>> cache;
    auto [place, fresh] = cache.try_emplace(shape);
    if (fresh) {
        if (!load_from(data_folder(shape)).ok) {
            std::exit(1);
        }
        place->second.assign(record_store.records,
                             record_store.records + record_store.record_count);
        release_records();
    }
    return place->second;
}

const std::vector<Record>& loaded_records(std::int32_t count, std::int32_t lawyers) {
    return loaded_records(Shape{count, lawyers});
}

LawyerNode* build_tree(std::span<const Record> records) {
    return build_lawyer_tree(records.data(), static_cast<std::int32_t>(records.size()));
}

std::int32_t arg(const benchmark::State& state, std::size_t index) {
    return static_cast<std::int32_t>(state.range(index));
}

// The third argument is the spread: 0 even, 1 skewed.
Shape shape_of(const benchmark::State& state) {
    return Shape{arg(state, 0), arg(state, 1),
                 state.range(2) == 0 ? LawyerSpread::even : LawyerSpread::skewed};
}

void record_shapes(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t count : {4'000, 100'000, 1'000'000, 2'000'000}) {
        for (const std::int64_t lawyers : {30, 1'000}) {
            benchmark->Args({count, lawyers, 0});
        }
    }
    benchmark->ArgNames({"records", "lawyers", "skewed"})->Unit(benchmark::kMillisecond);
}

// The shapes of the start to the tree: a user's (a few lawyers with many clients), the busiest
// of 100 holding about 100,000 records, beside even spreads and the build's small sample.
void tree_shapes(benchmark::internal::Benchmark* benchmark) {
    for (const auto& [count, lawyers, skewed] : {std::array<std::int64_t, 3>{1'000'000, 1'000, 1},
                                                 {1'000'000, 100, 1},
                                                 {1'000'000, 1'000, 0},
                                                 {1'000'000, 30, 0},
                                                 {4'000, 30, 0}}) {
        benchmark->Args({count, lawyers, skewed});
    }
    benchmark->ArgNames({"records", "lawyers", "skewed"})->Unit(benchmark::kMillisecond);
}

// The whole of load_records: the open, the one read into one block, the recode.
void load(benchmark::State& state) {
    const fs::path folder = data_folder(shape_of(state));
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    for (auto _ : state) {
        const LoadResult result = load_records();
        benchmark::DoNotOptimize(record_store.records);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        release_records();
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
    const std::vector<Record>& records = loaded_records(shape_of(state));
    for (auto _ : state) {
        LawyerNode* root = build_tree(records);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        release_tree(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(tree_build)->Apply(tree_shapes);

// The same build on the block that load_records filled, where the program's records lie
// (huge pages where the system gives them), rather than on a copy in a vector.
void tree_build_loaded(benchmark::State& state) {
    if (const LoadResult result = load_from(data_folder(shape_of(state))); !result.ok) {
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
BENCHMARK(tree_build_loaded)->Apply(tree_shapes);

// Each record's path down the finished tree with the comparisons of its insertion, without
// joining or rebalancing: the descent alone, two ways.
using Descent = std::int32_t (*)(const LawyerNode* root, const Record& record);

// Comparing with each node's first record through compare_lawyers: three dependent loads a level
// (the node, its records array, that record) before the comparison can start.
std::int32_t descend_by_first_records(const LawyerNode* node, const Record& record) {
    for (;;) {
        const std::int32_t order = compare_lawyers(&record, node->records[0]);
        if (order == 0) {
            return node->count;
        }
        node = order < 0 ? node->left : node->right;
    }
}

// Comparing the record's key words, made once, with the copy kept in each node.
std::int32_t descend_by_key_words(const LawyerNode* node, const Record& record) {
    const LawyerKeyWords key = lawyer_key_words(&record);
    while (!same_key(key, node->key)) {
        node = orders_before(key, node->key) ? node->left : node->right;
    }
    return node->count;
}

void descend(benchmark::State& state, Descent descent) {
    const std::vector<Record>& records = loaded_records(shape_of(state));
    LawyerNode* root = build_tree(records);
    for (auto _ : state) {
        std::int64_t found = 0;
        for (const Record& record : records) {
            found += descent(root, record);
        }
        benchmark::DoNotOptimize(found);
    }
    release_tree(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void tree_descent_by_first_records(benchmark::State& state) {
    descend(state, descend_by_first_records);
}
BENCHMARK(tree_descent_by_first_records)->Apply(tree_shapes);

void tree_descent_by_key_words(benchmark::State& state) {
    descend(state, descend_by_key_words);
}
BENCHMARK(tree_descent_by_key_words)->Apply(tree_shapes);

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

// One way of growing a lawyer's array by one record, and of releasing it.
struct Growth {
    const Record** (*start)(const Record* first);
    const Record** (*append)(const Record** array, std::int32_t count, const Record* record);
    void (*release)(const Record** array, std::int32_t count);
};

// The exact growth by realloc, one pointer more every time: the C heap copies the array
// whenever its neighbour is taken. These three are what record_array_portable.cpp does; that
// file is not linked on Linux, where the program's own growth is the other contender.
const Record** append_by_realloc(const Record** array, std::int32_t count, const Record* record) {
    array = static_cast<const Record**>(reallocate_or_exit(
        static_cast<void*>(array), (static_cast<std::size_t>(count) + 1) * sizeof(const Record*)));
    array[count] = record;
    return array;
}

const Record** start_by_malloc(const Record* first) {
    auto* array = static_cast<const Record**>(allocate_or_exit(sizeof(const Record*)));
    array[0] = first;
    return array;
}

void release_by_free(const Record** array, std::int32_t /*count*/) {
    std::free(static_cast<void*>(array));
}

// For comparison only, not what the program may do: twice the size when full, so that a record
// is copied about once in all instead of on many reallocations.
const Record** append_by_doubling(const Record** array, std::int32_t count, const Record* record) {
    if ((count & (count - 1)) == 0) { // 0, 1, 2, 4, 8, ...: full
        const auto room = static_cast<std::size_t>(count == 0 ? 1 : 2 * count);
        array = static_cast<const Record**>(
            reallocate_or_exit(static_cast<void*>(array), room * sizeof(const Record*)));
    }
    array[count] = record;
    return array;
}

// The growth of the lawyers' records arrays alone, in file order, as the tree build makes it.
void grow_arrays(benchmark::State& state, Growth growth) {
    const std::vector<Record>& records = loaded_records(shape_of(state));
    const std::vector<std::int32_t> lawyer_of = lawyer_numbers(records);
    const auto lawyers = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        std::vector<const Record**> arrays(lawyers, nullptr);
        std::vector<std::int32_t> counts(lawyers, 0);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto lawyer = static_cast<std::size_t>(lawyer_of[i]);
            arrays[lawyer] = counts[lawyer] == 0
                                 ? growth.start(&records[i])
                                 : growth.append(arrays[lawyer], counts[lawyer], &records[i]);
            ++counts[lawyer];
        }
        benchmark::DoNotOptimize(arrays.data());
        state.PauseTiming();
        for (std::size_t lawyer = 0; lawyer < lawyers; ++lawyer) {
            if (counts[lawyer] > 0) {
                growth.release(arrays[lawyer], counts[lawyer]);
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The program's growth: on Linux, arrays past a page in mappings of their own.
void array_growth(benchmark::State& state) {
    grow_arrays(state, {new_record_array, append_to_record_array, release_record_array});
}
BENCHMARK(array_growth)->Apply(tree_shapes);

void array_growth_by_realloc(benchmark::State& state) {
    grow_arrays(state, {start_by_malloc, append_by_realloc, release_by_free});
}
BENCHMARK(array_growth_by_realloc)->Apply(tree_shapes);

void array_growth_doubling(benchmark::State& state) {
    grow_arrays(state, {start_by_malloc, append_by_doubling, release_by_free});
}
BENCHMARK(array_growth_doubling)->Apply(tree_shapes);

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
// make (count - 1 a pass), so that sizes compare. The second argument is the path: 0 one pass
// at a time, as on processors without AVX2 and on Windows; 1 the fastest, as the query takes.
void name_sort(benchmark::State& state) {
    const std::int32_t size = arg(state, 0);
    const SortPath path = arg(state, 1) == 0 ? SortPath::one_pass_at_a_time : SortPath::fastest;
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
        selection = sort_by_name(selection, {.tally = &tally, .path = path});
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
    ->ArgsProduct({{100, 1'000, 10'000, 40'000}, {0, 1}})
    ->ArgNames({"selected", "fastest"})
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
        console_flush(); // what the dialogue printed last waits for no read
        benchmark::DoNotOptimize(output.data());
    }
    console_use_standard_streams();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(output.size()));
}
BENCHMARK(print_table)->Arg(1'000)->ArgName("rows")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
