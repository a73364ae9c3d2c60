// Tests that read data files run in a fresh temporary directory of their own, which becomes the
// current directory for the test, so BASE3.DAT there is the file the loader reads.
#pragma once

#include "records/record_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class DataFileTest : public testing::Test {
  protected:
    void SetUp() override {
        original_directory = std::filesystem::current_path();
        std::random_device random;
        directory = std::filesystem::temp_directory_path() /
                    ("depositors-data-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directory(directory);
        std::filesystem::current_path(directory);
    }

    void TearDown() override {
        release_records();
        // Leave the directory before deleting it: Windows refuses to remove a current directory,
        // and elsewhere the next SetUp's current_path() would throw.
        std::filesystem::current_path(original_directory);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    static void write_data_file(const std::string& bytes) {
        write_data_file_named(data_file_name, bytes);
    }

    static void write_data_file_named(const char* name, const std::string& bytes) {
        // Binary mode keeps Windows from expanding each 0x0A byte to two.
        std::ofstream file(name, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failure returns from this helper only; the calling test carries on.
        ASSERT_TRUE(file.good());
    }

    static std::string read_data_file() {
        std::ifstream file(data_file_name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static LoadResult expect_refused(const std::string& message) {
        const LoadResult result = load_records();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(record_store.records, nullptr);
        EXPECT_EQ(record_store.record_count, 0);
        return result;
    }

    std::filesystem::path original_directory;
    std::filesystem::path directory;
};
