// The build out of memory at its allocations, one at a time: every one ends the program with
// the out-of-memory line and status 1, never a crash on what was left half-built. The program's
// calls to malloc and aligned_alloc reach the wrappers below through the linker's --wrap
// (tests/index/CMakeLists.txt), so that one chosen call can be made to fail.
#include "index/lawyer_tree.h"
#include "records/allocation.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_aligned_alloc(std::size_t alignment, std::size_t size);

namespace {

// Counting only while armed, so that the test's own allocations stay out of the numbering.
bool counting = false;
std::int64_t calls = 0;
std::int64_t failing_call = 0; // 0: none fails

bool next_call_fails() {
    if (!counting) {
        return false;
    }
    ++calls;
    return calls == failing_call;
}

} // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
    return next_call_fails() ? nullptr : __real_malloc(size);
}

extern "C" void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    return next_call_fails() ? nullptr : __real_aligned_alloc(alignment, size);
}

namespace {

// More distinct lawyers than the table's first half, so that it grows once, and lawyers with
// many records, so that their arrays are more than one pointer.
std::vector<Record> records_of_a_growing_table() {
    std::vector<Record> records;
    for (int i = 0; i < 700; ++i) {
        records.push_back(make_record("Depositor", "Lawyer " + std::to_string(i)));
        records.push_back(make_record("Depositor", "Lawyer " + std::to_string(i % 7)));
    }
    return records;
}

// The line, then the end without the exit handlers: the program leaves what it had built to the
// system, and the sanitizers' leak check, which runs among those handlers, would report it.
[[noreturn]] void write_line_and_end(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::_Exit(1);
}

void build_failing_at(const std::vector<Record>& records, std::int64_t call) {
    set_out_of_memory_exit(write_line_and_end);
    failing_call = call;
    calls = 0;
    counting = true;
    LawyerNode* root =
        build_lawyer_tree(records.data(), static_cast<std::int32_t>(records.size()), nullptr);
    counting = false;
    release_tree(root);
}

TEST(TreeBuildOutOfMemoryDeathTest, EndsWithTheLineWhereverAnAllocationFails) {
    const std::vector<Record> records = records_of_a_growing_table();
    build_failing_at(records, 0);
    const std::int64_t allocations = calls;
    // At the least the table and its growth, and an array and a node per lawyer.
    ASSERT_GE(allocations, 2 + 2 * 700);

    // The calls of each site follow one another: the first and last few of the build and
    // every 32nd between them meet every site, in a fork each.
    for (std::int64_t call = 1; call <= allocations; ++call) {
        if (call > 16 && call <= allocations - 16 && call % 32 != 0) {
            continue;
        }
        EXPECT_EXIT(build_failing_at(records, call), testing::ExitedWithCode(1),
                    "^depositors: out of memory\n$")
            << "allocation " << call << " of " << allocations;
    }
}

} // namespace
