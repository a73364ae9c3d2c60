// Google Benchmark suite: loading with the recode, the lawyer tree build with its steps and its
// descent apart, the search, and one query's selection with its name sort, on synthetic data of
// realistic shape: a few lawyers with many clients (skewed), and evenly spread for comparison.
#include "sample_generator.h"

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "index/lawyer_tree.h"
#include "records/key_comparison.h"
#include "records/padded_key.h"
#include "records/recode.h"
#include "records/record_store.h"
#include "selection/name_sort.h"
#include "selection/selection_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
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
    return build_lawyer_tree(records.data(), static_cast<std::int32_t>(records.size()), nullptr);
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
// of 100 holding about 100,000 records, beside even spreads up to 204,140 lawyers (as many as
// the sample tool makes distinct for a million records) and the build's small sample.
void tree_shapes(benchmark::internal::Benchmark* benchmark) {
    for (const auto& [count, lawyers, skewed] : {std::array<std::int64_t, 3>{1'000'000, 1'000, 1},
                                                 {1'000'000, 100, 1},
                                                 {1'000'000, 100, 0},
                                                 {1'000'000, 10'000, 0},
                                                 {1'000'000, 50'000, 0},
                                                 {1'000'000, 204'140, 0},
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

// The build's steps on the loaded block, told apart by its progress reports: the counting pass
// ends with the report of half the records, the placing with the report of its share of the
// second half (records against records and lawyers), and the tree with the last; then the
// release of the tree on its own.
using Clock = std::chrono::steady_clock;
std::vector<std::pair<std::int32_t, Clock::time_point>> build_reports;

void remember_build_report(std::int32_t done, std::int32_t /*total*/) {
    build_reports.emplace_back(done, Clock::now());
}

double milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void tree_build_steps(benchmark::State& state) {
    if (const LoadResult result = load_from(data_folder(shape_of(state))); !result.ok) {
        state.SkipWithError(result.message.c_str());
        return;
    }
    const std::int32_t count = record_store.record_count;
    double counting = 0;
    double placing = 0;
    double inserting = 0;
    double releasing = 0;
    for (auto _ : state) {
        build_reports.clear();
        const Clock::time_point start = Clock::now();
        LawyerNode* root = build_lawyer_tree(record_store.records, count, remember_build_report);
        const Clock::time_point built = Clock::now();
        const std::int64_t half = count / 2;
        const std::int64_t placed =
            half + std::int64_t{count} * (count - half) / (std::int64_t{count} + count_nodes(root));
        Clock::time_point counted = start;
        Clock::time_point all_placed = start;
        for (const auto& [done, at] : build_reports) {
            counted = done <= half ? at : counted;
            all_placed = done <= placed ? at : all_placed;
        }
        release_tree(root);
        counting += milliseconds(start, counted);
        placing += milliseconds(counted, all_placed);
        inserting += milliseconds(all_placed, built);
        releasing += milliseconds(built, Clock::now());
    }
    release_records();
    const auto runs = static_cast<double>(state.iterations());
    state.counters["count_ms"] = counting / runs;
    state.counters["place_ms"] = placing / runs;
    state.counters["tree_ms"] = inserting / runs;
    state.counters["release_ms"] = releasing / runs;
}
BENCHMARK(tree_build_steps)->Apply(tree_shapes);

// The same tree by tree_insert, record by record: what the build is held to in the tests.
void tree_by_tree_insert(benchmark::State& state) {
    const std::vector<Record>& records = loaded_records(shape_of(state));
    for (auto _ : state) {
        LawyerNode* root = nullptr;
        for (const Record& record : records) {
            root = tree_insert(root, &record, compare_lawyers);
        }
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        release_tree(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(tree_by_tree_insert)->Apply(tree_shapes);

// Each lawyer's path down the finished tree with the comparisons of its insertion, without
// joining or rebalancing: the descent alone, two ways, once for each node's first record.
using Descent = std::int32_t (*)(const LawyerNode* root, const Record& record);

// As tree_insert descends: compare_lawyers with each node's first record, three dependent loads
// a level (the node, its records array, that record) before the comparison can start.
std::int32_t descend_by_first_records(const LawyerNode* node, const Record& record) {
    for (;;) {
        const std::int32_t order = compare_lawyers(&record, node->records[0]);
        if (order == 0) {
            return node->count;
        }
        node = order < 0 ? node->left : node->right;
    }
}

// As the build descends: the record's padded key, made once, against the one kept in each node.
std::int32_t descend_by_padded_keys(const LawyerNode* node, const Record& record) {
    const PaddedKey key = padded_lawyer_key(&record);
    for (;;) {
        if (orders_after(key, node->key)) {
            node = node->right;
        } else if (orders_after(node->key, key)) {
            node = node->left;
        } else {
            return node->count;
        }
    }
}

void collect_first_records(const LawyerNode* node, std::vector<const Record*>& firsts) {
    if (node != nullptr) {
        collect_first_records(node->left, firsts);
        firsts.push_back(node->records[0]);
        collect_first_records(node->right, firsts);
    }
}

void descend(benchmark::State& state, Descent descent) {
    const std::vector<Record>& records = loaded_records(shape_of(state));
    LawyerNode* root = build_tree(records);
    // In the order of their first appearance, as the build inserts them.
    std::vector<const Record*> firsts;
    collect_first_records(root, firsts);
    std::sort(firsts.begin(), firsts.end());
    for (auto _ : state) {
        std::int64_t found = 0;
        for (const Record* first : firsts) {
            found += descent(root, *first);
        }
        benchmark::DoNotOptimize(found);
    }
    release_tree(root);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(firsts.size()));
}

void tree_descent_by_first_records(benchmark::State& state) {
    descend(state, descend_by_first_records);
}
BENCHMARK(tree_descent_by_first_records)->Apply(tree_shapes);

void tree_descent_by_padded_keys(benchmark::State& state) {
    descend(state, descend_by_padded_keys);
}
BENCHMARK(tree_descent_by_padded_keys)->Apply(tree_shapes);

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
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1'000)
    ->Arg(10'000)
    ->ArgName("selected")
    ->Unit(benchmark::kMicrosecond);

// The records in name order but for 1 % of them, each moved up to 16 places earlier or later:
// a list that some tens of passes sort.
std::vector<Record> nearly_sorted(std::vector<Record> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return compare_names(&a, &b) < 0; });
    std::mt19937 random(5);
    const std::size_t last = records.size() - 1;
    for (std::size_t moved = 0; moved < records.size() / 100; ++moved) {
        const std::size_t from = random() % records.size();
        const std::size_t places = 1 + random() % 16;
        const std::size_t to =
            random() % 2 == 0 ? from - std::min(from, places) : std::min(last, from + places);
        const auto at = [&records](std::size_t place) {
            return records.begin() + static_cast<std::ptrdiff_t>(place);
        };
        if (to < from) {
            std::rotate(at(to), at(from), at(from + 1));
        } else {
            std::rotate(at(from), at(from + 1), at(to + 1));
        }
    }
    return records;
}

// The name sort alone on k records of one lawyer, with its cost per comparison that its passes
// make (count - 1 a pass), so that sizes compare. The second argument is the form: 0 the plain
// passes (as on processors without AVX2 and on Windows), 1 the AVX2 sweeps, 2 the AVX-512
// sweeps, 3 the fastest, as the query takes it. The third: 1 for the records nearly in name
// order, 0 for them in file order.
void name_sort(benchmark::State& state) {
    constexpr SortPath paths[] = {SortPath::plain_passes, SortPath::avx2_sweeps,
                                  SortPath::avx512_sweeps, SortPath::fastest};
    const std::int32_t size = arg(state, 0);
    const SortPath path = paths[arg(state, 1)];
    const std::vector<Record> records =
        state.range(2) == 0 ? loaded_records(size, 1) : nearly_sorted(loaded_records(size, 1));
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
        if (path != SortPath::fastest && tally.form != path) {
            state.SkipWithError("this processor has no such form");
        }
        release_selection(selection);
        state.ResumeTiming();
    }
    state.counters["per_comparison"] =
        benchmark::Counter(static_cast<double>(comparisons),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(name_sort)
    ->ArgsProduct({{16, 32, 64, 100, 128, 160, 200, 300, 500, 1'000, 10'000, 40'000, 102'446},
                   {0, 1, 2, 3},
                   {0}})
    ->ArgsProduct({{1'000, 10'000, 40'000, 102'446}, {3}, {1}})
    ->ArgNames({"selected", "form", "nearly_sorted"})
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
