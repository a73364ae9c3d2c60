#include "records/allocation.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>

// Under AddressSanitizer an impossible allocation would abort the program instead of failing;
// this makes it fail as it does without the sanitizer. Other builds never call this.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

constexpr std::size_t impossible_size = std::numeric_limits<std::size_t>::max() / 2;

TEST(AllocationDeathTest, EndsWithStatusOneWhenNoMemoryCanBeHad) {
    EXPECT_EXIT(allocate_or_exit(impossible_size), testing::ExitedWithCode(1),
                "depositors: out of memory\n$");
    void* block = allocate_or_exit(16);
    EXPECT_EXIT(reallocate_or_exit(block, impossible_size), testing::ExitedWithCode(1),
                "depositors: out of memory\n$");
    std::free(block);
}

// Counts of elements whose bytes wrap round the address space to 0: a product taken unchecked
// would ask for an empty block, get one, and be written past its end.
constexpr std::size_t wrapping_count = SIZE_MAX / 16 + 1;
constexpr std::size_t wrapping_size = 16;

struct ImpossibleRequest {
    const char* what;
    void (*ask)();
};

// A failing case is reported by its description.
void PrintTo(const ImpossibleRequest& c, std::ostream* out) {
    *out << c.what;
}

const ImpossibleRequest impossible_requests[] = {
    {"an array whose bytes wrap round",
     [] { allocate_array_or_exit(wrapping_count, wrapping_size); }},
    {"an array larger than memory", [] { allocate_array_or_exit(impossible_size / 8, 8); }},
    {"a large block whose bytes wrap round",
     [] { large_block_or_exit(wrapping_count, wrapping_size); }},
    {"a large block larger than memory", [] { large_block_or_exit(impossible_size / 64, 64); }},
};

class ImpossibleAllocationDeathTest : public testing::TestWithParam<ImpossibleRequest> {};

TEST_P(ImpossibleAllocationDeathTest, EndsWithTheOneLineAndStatusOne) {
    // The last line: under AddressSanitizer a warning of the failed allocation comes first.
    EXPECT_EXIT(GetParam().ask(), testing::ExitedWithCode(1), "depositors: out of memory\n$");
}

INSTANTIATE_TEST_SUITE_P(Requests, ImpossibleAllocationDeathTest,
                         testing::ValuesIn(impossible_requests), case_name<ImpossibleRequest>);

// The load's block: no memory is a null, which the load reports as its own error.
TEST(LargeBlock, IsNullWhenNoMemoryCanBeHad) {
    EXPECT_EQ(obtain_large_block(wrapping_count, wrapping_size), nullptr);
    EXPECT_EQ(obtain_large_block(impossible_size / 64, 64), nullptr);
    void* block = obtain_large_block(1000, 64);
    ASSERT_NE(block, nullptr);
    release_large_block(block);
}

} // namespace
