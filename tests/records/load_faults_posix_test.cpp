// Data files that only POSIX systems make: FIFOs, symbolic links, devices, permission bits and
// sparse files.
#include "records/record_store.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::string two_records_and_a_half(160, 'r');

using LoadFaults = DataFileTest;

TEST_F(LoadFaults, RefusesAFifoWithoutBlocking) {
    ASSERT_EQ(mkfifo(data_file_name, 0644), 0);
    // Opening a FIFO without a writer blocks forever: should that happen, the alarm ends the
    // test run instead of hanging it.
    alarm(10);
    expect_refused("not a regular file");
    alarm(0);
}

TEST_F(LoadFaults, RefusesALinkToADevice) {
    std::filesystem::create_symlink("/dev/null", data_file_name);
    expect_refused("not a regular file");
}

TEST_F(LoadFaults, RefusesADanglingLink) {
    std::filesystem::create_symlink("gone.dat", data_file_name);
    expect_refused("No such file or directory");
}

TEST_F(LoadFaults, FollowsALinkToARegularFile) {
    write_data_file_named("real.dat", two_records_and_a_half);
    std::filesystem::create_symlink("real.dat", data_file_name);
    const LoadResult result = load_records();
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(record_store.record_count, 2);
}

TEST_F(LoadFaults, LoadsAReadOnlyFile) {
    // Run as root the permission is not enforced; the file is still opened for reading only.
    write_data_file(two_records_and_a_half);
    ASSERT_EQ(chmod(data_file_name, 0444), 0);
    const LoadResult result = load_records();
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(record_store.record_count, 2);
    EXPECT_EQ(read_data_file(), two_records_and_a_half);
}

TEST_F(LoadFaults, RefusesAnUnreadableFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads a file without read permission";
    }
    write_data_file(two_records_and_a_half);
    ASSERT_EQ(chmod(data_file_name, 0), 0);
    expect_refused("Permission denied");
}

TEST_F(LoadFaults, RefusesMoreRecordsThanTheCountHoldsFromTheSizeAlone) {
    // 2147483648 records, one more than a signed 32-bit count holds: a sparse file of 128 GiB
    // that takes no disk space. Reading or allocating for it would take minutes, not a moment.
    write_data_file("");
    const std::uintmax_t size = (std::uintmax_t{1} << 31) * 64;
    ASSERT_EQ(truncate(data_file_name, static_cast<off_t>(size)), 0);
    expect_refused("too large: more than 2147483647 records");
}

} // namespace
