// The record block on Linux: a block of a huge page or more lies on huge-page boundaries and is
// offered to transparent huge pages before the read touches it.
#include "records/record_store.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::uintptr_t huge_page_size = std::uintptr_t{2} << 20;

// The VmFlags line of the mapping of /proc/self/smaps that holds `address`, or "" when none.
std::string mapping_flags_at(const void* address) {
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

using RecordBlock = DataFileTest;

TEST_F(RecordBlock, ALargeBlockIsAlignedAndAdvisedForHugePages) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    }
    // A huge page and a half: the block is rounded up to two.
    std::string bytes(huge_page_size * 3 / 2, 'r');
    bytes[7] = '\x80';
    bytes[bytes.size() - 1] = '\xE0';
    write_data_file(bytes);
    ASSERT_TRUE(load_records().ok);
    ASSERT_EQ(record_store.record_count, static_cast<std::int32_t>(bytes.size() / 64));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record_store.records) % huge_page_size, 0u);
    const std::string flags = mapping_flags_at(record_store.records);
    EXPECT_NE(flags.find(" hg"), std::string::npos) << "no MADV_HUGEPAGE: " << flags;
    // The whole block as read and converted: the last record's lawyer ends in р.
    const Record& last = record_store.records[record_store.record_count - 1];
    EXPECT_EQ(last.lawyer[21], '\xF0');
    EXPECT_EQ(record_store.records[0].full_name[7], '\xC0');
}

TEST_F(RecordBlock, ASmallBlockIsExactlyTheRecords) {
    // Neither aligned nor advised: a huge page would only cost a small file memory.
    write_data_file(std::string(64 * 100, 'r'));
    ASSERT_TRUE(load_records().ok);
    const std::string flags = mapping_flags_at(record_store.records);
    EXPECT_EQ(flags.find(" hg"), std::string::npos) << flags;
}

} // namespace
