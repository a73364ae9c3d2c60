#include "records/allocation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <limits>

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

} // namespace
