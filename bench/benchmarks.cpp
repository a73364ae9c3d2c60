// Google Benchmark suite: loading with the recode, the lawyer tree build, the search, and one
// query's selection with its name sort, on synthetic data of realistic shape.
#include "sample_data.h"

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "index/lawyer_tree.h"
#include "records/key_comparison.h"
#include "records/record_store.h"
#include "selection/selection_list.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records as loaded: generated once per shape, recoded to Windows-1251.
const std::vector<Record>& loaded_records(std::int32_t count, std::int32_t lawyers) {
    static std::map<std::pair<std::int32_t, std::int32_t>, std::vector<Record>> cache;
    auto [place, fresh] = cache.try_emplace({count, lawyers});
    if (fresh) {
        place->second = make_sample_records(count, lawyers);
        for (Record& record : place->second) {
            recode_dos_cyrillic(record.full_name, sizeof record.full_name);
            recode_dos_cyrillic(record.lawyer, sizeof record.lawyer);
        }
    }
    return place->second;
}

// A folder of data files, one per shape, removed when the run ends.
struct DataFolders {
    fs::path root =
        fs::temp_directory_path() / ("depositors-bench-" + std::to_string(std::random_device{}()));
    ~DataFolders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

fs::path data_folder(std::int32_t count, std::int32_t lawyers) {
    static DataFolders folders;
    const fs::path folder = folders.root / (std::to_string(count) + "-" + std::to_string(lawyers));
    if (!fs::exists(folder / data_file_name)) {
        fs::create_directories(folder);
        write_records(make_sample_records(count, lawyers), (folder / data_file_name).string());
    }
    return folder;
}

LawyerNode* build_tree(const std::vector<Record>& records) {
    LawyerNode* root = nullptr;
    for (const Record& record : records) {
        root = tree_insert(root, &record, compare_lawyers);
    }
    return root;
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
    std::vector<Record> records = make_sample_records(arg(state, 0), 30);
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

// One search per lawyer in turn, then one for a name that is missing.
void find(benchmark::State& state) {
    const std::int32_t lawyers = arg(state, 0);
    const std::vector<Record>& records = loaded_records(100'000, lawyers);
    LawyerNode* root = build_tree(records);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < lawyers; ++i) {
        std::string name = sample_lawyer_name(i);
        recode_dos_cyrillic(name.data(), name.size());
        names.push_back(name);
    }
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
