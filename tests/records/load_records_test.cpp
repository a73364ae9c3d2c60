#include "console/windows_1251.h"
#include "records/record_store.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One 64-byte record as it lies in the file; text fields padded with blanks.
std::string file_record(const std::string& full_name, const std::string& sum_bytes,
                        const std::string& date, const std::string& lawyer) {
    std::string bytes = full_name + std::string(32 - full_name.size(), ' ') + sum_bytes + date +
                        lawyer + std::string(22 - lawyer.size(), ' ');
    EXPECT_EQ(bytes.size(), 64u);
    return bytes;
}

// Code page 866: Фёдор (with ё, 0xF1, of the last row) and Петров, the lawyer field ending
// in А (0x80) as its 22nd byte; sum and date hold bytes of 0x80 and above, which stay.
const std::string fyodor = file_record("\x94\xF1\xA4\xAE\xE0", "\x81\x80", "\x80\xA0.01.99",
                                       "\x8F\xA5\xE2\xE0\xAE\xA2" + std::string(15, ' ') + "\x80");
const std::string ivanov =
    file_record("\x88\xA2\xA0\xAD\xAE\xA2 I.", "\x10\x27", "02.03.04", "Smith");

std::string name_of(const Record& record) {
    return std::string(record.full_name, sizeof record.full_name);
}
std::string lawyer_of(const Record& record) {
    return std::string(record.lawyer, sizeof record.lawyer);
}
std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

using LoadRecords = DataFileTest;

TEST_F(LoadRecords, CountsWholeRecordsOnly) {
    const struct {
        std::size_t size;
        std::int32_t records;
        int ignored_bytes;
    } sizes[] = {{0, 0, 0}, {1, 0, 1}, {63, 0, 63}, {64, 1, 0}, {127, 1, 63}, {130, 2, 2}};
    const std::string bytes = fyodor + ivanov + "\x80\x80";
    for (const auto& size : sizes) {
        SCOPED_TRACE("a file of " + std::to_string(size.size) + " bytes");
        write_data_file(bytes.substr(0, size.size));
        const LoadResult result = load_records();
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(record_store.record_count, size.records);
        EXPECT_EQ(result.ignored_bytes, size.ignored_bytes);
        release_records();
        const LoadResult from_memory = load_records_from_memory(bytes.data(), size.size);
        EXPECT_EQ(record_store.record_count, size.records);
        EXPECT_EQ(from_memory.ignored_bytes, size.ignored_bytes);
        release_records();
    }
}

TEST_F(LoadRecords, RecodesNameAndLawyerOnly) {
    write_data_file(fyodor + ivanov + "\x80\x80");
    ASSERT_TRUE(load_records().ok);
    ASSERT_EQ(record_store.record_count, 2);

    const Record& first = record_store.records[0];
    EXPECT_EQ(name_of(first), padded("Фёдор"_cp1251, 32));
    EXPECT_EQ(lawyer_of(first), padded("Петров"_cp1251, 21) + "А"_cp1251);
    EXPECT_EQ(first.sum, 0x8081);
    EXPECT_EQ(std::string(first.date, 8), "\x80\xA0.01.99");

    const Record& second = record_store.records[1];
    EXPECT_EQ(name_of(second), padded("Иванов I."_cp1251, 32));
    EXPECT_EQ(lawyer_of(second), padded("Smith", 22));
    EXPECT_EQ(second.sum, 10000);
    EXPECT_EQ(std::string(second.date, 8), "02.03.04");
}

TEST_F(LoadRecords, LeavesTheFileAsItWas) {
    const std::string bytes = fyodor + ivanov + "\x80\x80";
    write_data_file(bytes);
    // Whole seconds, which every file system stores exactly.
    const auto yesterday = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    std::filesystem::last_write_time(data_file_name, yesterday);
    // Read back: file systems keep times at their own resolution (100 ns on Windows).
    const auto stored = std::filesystem::last_write_time(data_file_name);

    ASSERT_TRUE(load_records().ok);

    EXPECT_EQ(read_data_file(), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(data_file_name), stored);
}

TEST_F(LoadRecords, RefusesAMissingFile) {
    write_data_file_named("BASE3.DAT.old", fyodor);
    EXPECT_TRUE(expect_refused("No such file or directory").missing);
}

TEST_F(LoadRecords, RefusesADirectory) {
    std::filesystem::create_directory(data_file_name);
    EXPECT_FALSE(expect_refused("is a directory").missing);
}

// The file is read in pieces of 64 MiB, 1048576 records: each piece is recoded, and the load
// tells its progress after each. Records on both sides of each boundary show a piece skipped or
// recoded twice.
std::vector<std::pair<std::int32_t, std::int32_t>> reports;

void remember_report(std::int32_t done, std::int32_t total) {
    reports.emplace_back(done, total);
}

TEST_F(LoadRecords, ReadsRecodesAndReportsPieceByPiece) {
    constexpr std::int32_t piece = 1 << 20;
    constexpr std::int32_t count = 2 * piece + 3;
    const std::int32_t marked[] = {0, piece - 1, piece, 2 * piece - 1, 2 * piece, count - 1};
    {
        write_data_file("");
        std::filesystem::resize_file(data_file_name, std::uintmax_t{count} * 64);
        std::fstream file(data_file_name, std::ios::binary | std::ios::in | std::ios::out);
        for (const std::int32_t position : marked) {
            file.seekp(std::streamoff{position} * 64);
            file.write(ivanov.data(), 64);
        }
        ASSERT_TRUE(file.good());
    }
    reports.clear();
    ASSERT_TRUE(load_records(remember_report).ok);
    ASSERT_EQ(record_store.record_count, count);
    for (const std::int32_t position : marked) {
        SCOPED_TRACE(position);
        EXPECT_EQ(name_of(record_store.records[position]),
                  padded("\xC8\xE2\xE0\xED\xEE\xE2 I.", 32));
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {piece, count}, {2 * piece, count}, {count, count}};
    EXPECT_EQ(reports, expected);
}

} // namespace
