// Running out of memory ends the program through the console's error path: whatever the
// dialogue has printed but not yet written reaches standard output before the one line.
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "records/allocation.h"
#include "support/test_records.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <limits>
#include <string>

// Under AddressSanitizer an impossible allocation would abort the program instead of failing;
// this makes it fail as it does without the sanitizer. Other builds never call this.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

constexpr std::size_t impossible_size = std::numeric_limits<std::size_t>::max() / 2;

// Standard output goes where standard error goes, so that the death test sees both in order.
void print_rows_then_run_out_of_memory() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    console_use_standard_streams();
    set_out_of_memory_exit(console_exit_with_error);
    const Record record = make_record("Smith John", "Brown B.B.", 150);
    print_record_row(&record, false);
    print_record_row(&record, false);
    allocate_or_exit(impossible_size);
}

// GoogleTest's simple regular expressions on Windows know no counts; a Windows console program
// writes its line ends as CR LF. Not anchored at the start: AddressSanitizer warns of the
// failed allocation first.
TEST(OutOfMemoryDeathTest, WhatWasPrintedComesBeforeTheLine) {
    const std::string row = "\\|Smith John" + std::string(22, ' ') +
                            "\\|   150\\|01\\.01\\.99\\|Brown B\\.B\\." + std::string(12, ' ') +
                            "\\|\r?\n";
    EXPECT_EXIT(print_rows_then_run_out_of_memory(), testing::ExitedWithCode(1),
                row + row + "depositors: out of memory\r?\n$");
}

} // namespace
