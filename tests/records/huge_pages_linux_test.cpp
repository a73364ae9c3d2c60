// Large blocks on Linux, as the record block shows them: a block of a huge page or more lies on
// huge-page boundaries and is offered to transparent huge pages before the read touches it, to
// the end of its last huge page; a smaller one is exactly the records.
#include "records/record_store.h"
#include "support/case_names.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t huge_page_size = std::size_t{2} << 20;

struct Mapping {
    bool found = false;
    std::string flags; // its VmFlags line
};

// The mapping of /proc/self/smaps that holds `address`.
Mapping mapping_at(const void* address) {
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
            return Mapping{true, line};
        }
    }
    return Mapping{};
}

class RecordBlockTest : public DataFileTest {
  protected:
    // Loads a file of `bytes` whose first record's name begins with А and whose last lawyer
    // ends in р, in code page 866.
    static void load_file_of(std::size_t bytes) {
        std::string contents(bytes, 'r');
        contents[7] = '\x80';
        contents[bytes - 1] = '\xE0';
        write_data_file(contents);
        ASSERT_TRUE(load_records().ok);
        ASSERT_EQ(record_store.record_count, static_cast<std::int32_t>(bytes / 64));
    }
};

struct LargeBlock {
    const char* what;
    std::size_t bytes;
};

// A failing case is reported by its description.
void PrintTo(const LargeBlock& c, std::ostream* out) {
    *out << c.what;
}

class LargeRecordBlock : public RecordBlockTest, public testing::WithParamInterface<LargeBlock> {};

TEST_P(LargeRecordBlock, IsAlignedAndAdvisedToItsLastHugePage) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    }
    const std::size_t bytes = GetParam().bytes;
    load_file_of(bytes);
    const auto* block = reinterpret_cast<const char*>(record_store.records);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % huge_page_size, 0u);
    const std::size_t rounded = (bytes + huge_page_size - 1) / huge_page_size * huge_page_size;
    EXPECT_GE(malloc_usable_size(record_store.records), rounded);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t offset : {std::size_t{0}, bytes - 1, rounded - page}) {
        const Mapping mapping = mapping_at(block + offset);
        ASSERT_TRUE(mapping.found) << "no mapping at offset " << offset;
        EXPECT_NE(mapping.flags.find(" hg"), std::string::npos)
            << "no MADV_HUGEPAGE at offset " << offset << ": " << mapping.flags;
    }
    // The whole block as read and converted.
    EXPECT_EQ(record_store.records[0].full_name[7], '\xC0');
    EXPECT_EQ(record_store.records[record_store.record_count - 1].lawyer[21], '\xF0');
}

const LargeBlock large_blocks[] = {
    {"exactly one huge page", huge_page_size},
    {"one record above a huge page", huge_page_size + 64},
    {"a huge page and a half", huge_page_size * 3 / 2},
};

INSTANTIATE_TEST_SUITE_P(Sizes, LargeRecordBlock, testing::ValuesIn(large_blocks),
                         case_name<LargeBlock>);

using RecordBlock = RecordBlockTest;

TEST_F(RecordBlock, ASmallBlockIsExactlyTheRecords) {
    // Neither aligned nor advised: a huge page would only cost a small file memory.
    const std::size_t bytes = 64 * 100;
    load_file_of(bytes);
    const std::size_t size = malloc_usable_size(record_store.records);
    EXPECT_GE(size, bytes);
    EXPECT_LT(size, bytes + 64) << "more than the records and the allocator's rounding";
    const Mapping mapping = mapping_at(record_store.records);
    ASSERT_TRUE(mapping.found) << "no mapping holds the block";
    EXPECT_EQ(mapping.flags.find(" hg"), std::string::npos) << mapping.flags;
}

// One record below a huge page is still a small block.
TEST_F(RecordBlock, ABlockJustBelowAHugePageIsNotAdvised) {
    const std::size_t bytes = huge_page_size - 64;
    load_file_of(bytes);
    const std::size_t size = malloc_usable_size(record_store.records);
    EXPECT_LT(size, bytes + 4096);
    const Mapping mapping = mapping_at(record_store.records);
    ASSERT_TRUE(mapping.found) << "no mapping holds the block";
    EXPECT_EQ(mapping.flags.find(" hg"), std::string::npos) << mapping.flags;
}

} // namespace
