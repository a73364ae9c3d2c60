// Files of the sample generator, loaded by the program's own loader and grouped by its own
// lawyer tree: every record must be valid and every lawyer findable by typing its name.
#include "console/windows_1251.h"
#include "index/lawyer_tree.h"
#include "records/key_comparison.h"
#include "records/record_store.h"
#include "sample_generator.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

class SampleFileTest : public DataFileTest {
  protected:
    // Writes BASE3.DAT in the test's directory and returns its bytes.
    static std::string generate(const SampleSettings& settings) {
        std::FILE* file = std::fopen(data_file_name, "wb");
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(write_sample_records(file, settings));
        EXPECT_EQ(std::fclose(file), 0);
        return read_data_file();
    }
};

// А..я, Ё (0xF0) and ё (0xF1).
bool is_cp866_letter(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0xAF) || (byte >= 0xE0 && byte <= 0xF1);
}

// In the file: blank-padded words of code page 866 letters, full stops after initials.
void expect_cp866_text(const std::string& bytes, std::size_t offset, std::size_t width,
                       std::size_t record) {
    for (std::size_t i = offset; i < offset + width; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        ASSERT_TRUE(byte == ' ' || byte == '.' || is_cp866_letter(byte))
            << "record " << record << ", byte " << i - offset << " is 0x" << std::hex
            << static_cast<unsigned>(byte);
    }
    ASSERT_NE(bytes[offset], ' ') << "record " << record << " has a leading blank";
}

// Once loaded: each word starts with a Windows-1251 capital, goes on in small letters, and
// the text is followed only by blanks.
void expect_words(const char* field, int width, std::size_t record) {
    const std::string text = trimmed_field_text(field, width);
    bool word_start = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ' || byte == '.') {
            word_start = true; // "Петров П.П.": an initial follows a full stop
            continue;
        }
        const bool capital = (byte >= 0xC0 && byte <= 0xDF) || byte == 0xA8; // А..Я, Ё
        const bool small = byte >= 0xE0 || byte == 0xB8;                     // а..я, ё
        ASSERT_TRUE(word_start ? capital : small) << "record " << record << ": " << text;
        word_start = false;
    }
}

void expect_date(const char* date, std::size_t record) {
    const std::string text(date, 8);
    ASSERT_TRUE(text[2] == '-' && text[5] == '-') << "record " << record << ": " << text;
    const int day = std::stoi(text.substr(0, 2));
    const int month = std::stoi(text.substr(3, 2));
    EXPECT_TRUE(day >= 1 && day <= 31 && month >= 1 && month <= 12) << text;
}

struct Shape {
    const char* what; // the case's name
    std::int64_t records;
    std::int32_t lawyers;
    LawyerSpread spread = LawyerSpread::even;
};

// Keeps ctest's test names short: the case name already says what the shape is.
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.records << " records, " << shape.lawyers << " lawyers"
         << (shape.spread == LawyerSpread::skewed ? ", skewed" : "");
}

class SampleShapeTest : public SampleFileTest, public testing::WithParamInterface<Shape> {};

TEST_P(SampleShapeTest, LoadsAndEveryLawyerIsFoundByItsName) {
    const Shape shape = GetParam();
    const std::string bytes = generate({shape.records, shape.lawyers, 7, shape.spread});
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(shape.records) * record_size);
    for (std::size_t i = 0; i < static_cast<std::size_t>(shape.records); ++i) {
        expect_cp866_text(bytes, i * record_size + offsetof(Record, full_name), 32, i);
        expect_cp866_text(bytes, i * record_size + offsetof(Record, lawyer), 22, i);
    }

    ASSERT_TRUE(load_records().ok);
    ASSERT_EQ(record_store.record_count, shape.records);
    std::map<std::string, std::int32_t> records_of_lawyer;
    for (std::int32_t i = 0; i < record_store.record_count; ++i) {
        const Record& record = record_store.records[i];
        const auto index = static_cast<std::size_t>(i);
        expect_words(record.full_name, 32, index);
        expect_words(record.lawyer, 22, index);
        expect_date(record.date, index);
        // The whole name lies within the key, so typing it finds the lawyer.
        EXPECT_EQ(record.lawyer[21], ' ') << "record " << i;
        ++records_of_lawyer[trimmed_field_text(record.lawyer, 22)];
    }
    LawyerNode* root = build_lawyer_tree(record_store.records, record_store.record_count, nullptr);

    const auto expected_lawyers =
        static_cast<std::int32_t>(std::min<std::int64_t>(shape.records, shape.lawyers));
    EXPECT_EQ(count_nodes(root), expected_lawyers);
    EXPECT_EQ(records_of_lawyer.size(), static_cast<std::size_t>(expected_lawyers));
    for (const auto& [name, count] : records_of_lawyer) {
        const LawyerNode* node = find_lawyer(root, name.c_str(), compare_lawyer_to_text);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->count, count) << name;
    }
    release_tree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SampleShapeTest,
    testing::Values(Shape{"NoRecords", 0, 30}, Shape{"OneRecord", 1, 30},
                    Shape{"OneRecordALawyer", 30, 30}, Shape{"TheBuildsSample", 4000, 30},
                    Shape{"AThousandLawyers", 20000, 1000},
                    Shape{"FewerRecordsThanLawyers", 1500, 2000},
                    Shape{"SkewedOneRecordALawyer", 30, 30, LawyerSpread::skewed},
                    Shape{"SkewedAThousandLawyers", 20000, 1000, LawyerSpread::skewed},
                    Shape{"SkewedFewerRecordsThanLawyers", 1500, 2000, LawyerSpread::skewed}),
    [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.what); });

TEST_F(SampleFileTest, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    for (const LawyerSpread spread : {LawyerSpread::even, LawyerSpread::skewed}) {
        const std::string first = generate({4000, 30, 11, spread});
        EXPECT_EQ(generate({4000, 30, 11, spread}), first);
        const std::string other_seed = generate({4000, 30, 12, spread});
        ASSERT_EQ(other_seed.size(), first.size());
        EXPECT_NE(other_seed, first);
    }
    EXPECT_NE(generate({4000, 30, 11, LawyerSpread::skewed}),
              generate({4000, 30, 11, LawyerSpread::even}));
}

// The number of records of each lawyer in `bytes`, busiest first.
std::vector<std::int64_t> records_per_lawyer(const std::string& bytes) {
    std::map<std::string, std::int64_t> counts;
    for (std::size_t at = 0; at + record_size <= bytes.size(); at += record_size) {
        ++counts[bytes.substr(at + offsetof(Record, lawyer), 21)];
    }
    std::vector<std::int64_t> sizes;
    for (const auto& [lawyer, count] : counts) {
        sizes.push_back(count);
    }
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    return sizes;
}

// A few lawyers with many clients: the busiest about 11 times the mean, the busiest tenth of
// the lawyers with some 40 % of the records, the least busy well below the mean. The even
// spread stays within two and a half times the mean.
TEST_F(SampleFileTest, TheSkewedSpreadGivesAFewLawyersManyClients) {
    struct Case {
        std::int32_t lawyers;
        LawyerSpread spread;
        double busiest_low, busiest_high;     // the busiest lawyer's records over the mean
        double top_tenth_low, top_tenth_high; // the busiest tenth's share of all records
    };
    for (const Case& c : {Case{1000, LawyerSpread::skewed, 9.0, 12.5, 0.38, 0.50},
                          Case{100, LawyerSpread::skewed, 9.0, 12.0, 0.40, 0.52},
                          Case{1000, LawyerSpread::even, 1.2, 2.5, 0.12, 0.20}}) {
        constexpr std::int64_t records = 100000;
        const std::vector<std::int64_t> sizes =
            records_per_lawyer(generate({records, c.lawyers, 1998, c.spread}));
        ASSERT_EQ(sizes.size(), static_cast<std::size_t>(c.lawyers));
        const double mean = static_cast<double>(records) / c.lawyers;
        const double busiest = static_cast<double>(sizes.front()) / mean;
        EXPECT_GE(busiest, c.busiest_low) << c.lawyers << " lawyers";
        EXPECT_LE(busiest, c.busiest_high) << c.lawyers << " lawyers";
        const auto top_tenth =
            std::accumulate(sizes.begin(), sizes.begin() + c.lawyers / 10, std::int64_t{0});
        const double share = static_cast<double>(top_tenth) / records;
        EXPECT_GE(share, c.top_tenth_low) << c.lawyers << " lawyers";
        EXPECT_LE(share, c.top_tenth_high) << c.lawyers << " lawyers";
        if (c.spread == LawyerSpread::skewed) {
            EXPECT_LT(static_cast<double>(sizes.back()), mean / 2) << c.lawyers << " lawyers";
        }
    }
}

// The draw takes a bound of at most 2^32, so the weights of all lawyers must stay below it.
TEST(SkewedLawyerWeight, FallsWithTheRankAndAddsUpToLessThanTwoToThe32) {
    EXPECT_EQ(skewed_lawyer_weight(0, 1000), (std::uint32_t{1} << 26) / 25);
    EXPECT_EQ(skewed_lawyer_weight(975, 1000), (std::uint32_t{1} << 26) / 1000);
    for (const std::int32_t lawyers : {1, 2, 3, 39, 40, 1000, available_lawyer_count()}) {
        std::uint64_t sum = 0;
        std::uint32_t previous = skewed_lawyer_weight(0, lawyers);
        for (std::int32_t rank = 0; rank < lawyers; ++rank) {
            const std::uint32_t weight = skewed_lawyer_weight(rank, lawyers);
            ASSERT_GE(weight, 1u) << lawyers << " lawyers, rank " << rank;
            ASSERT_LE(weight, previous) << lawyers << " lawyers, rank " << rank;
            previous = weight;
            sum += weight;
        }
        EXPECT_LT(sum, std::uint64_t{1} << 32) << lawyers << " lawyers";
    }
}

// What makes the file useful to try queries on: many small sums and some large ones, and
// each lawyer's records spread through the file rather than in one run.
TEST_F(SampleFileTest, SumsLeanSmallAndLawyersAreSpread) {
    generate({4000, 30, 1998});
    ASSERT_TRUE(load_records().ok);
    std::int32_t small = 0, large = 0;
    std::map<std::string, std::vector<std::int32_t>> positions;
    for (std::int32_t i = 0; i < record_store.record_count; ++i) {
        const Record& record = record_store.records[i];
        small += record.sum < 1000 ? 1 : 0;
        large += record.sum >= 30000 ? 1 : 0;
        positions[trimmed_field_text(record.lawyer, 22)].push_back(i);
    }
    EXPECT_GT(small, 4000 / 3);
    EXPECT_GT(large, 4000 / 50);
    for (const auto& [name, at] : positions) {
        if (at.size() >= 100) {
            EXPECT_LT(at.front(), 1000) << name;
            EXPECT_GE(at.back(), 3000) << name;
        }
    }
}

// Names have their ё, as real Russian names do (Королёв, Алёна, Пётр, Фёдорович), and it loads
// as ё: the build's sample shows it in many names and in some lawyers.
TEST_F(SampleFileTest, NamesAndLawyersKeepTheirYo) {
    generate({4000, 30, 1998});
    ASSERT_TRUE(load_records().ok);
    const std::string yo = "ё"_cp1251;
    std::int32_t names_with_yo = 0;
    std::map<std::string, bool> lawyers;
    for (std::int32_t i = 0; i < record_store.record_count; ++i) {
        const Record& record = record_store.records[i];
        names_with_yo += std::string(record.full_name, 32).find(yo) != std::string::npos ? 1 : 0;
        const std::string lawyer(record.lawyer, 22);
        lawyers[lawyer] = lawyer.find(yo) != std::string::npos;
    }
    EXPECT_GT(names_with_yo, 4000 / 10);
    EXPECT_LT(names_with_yo, 4000 / 2);
    EXPECT_GE(std::count_if(lawyers.begin(), lawyers.end(), [](const auto& l) { return l.second; }),
              1);
}

} // namespace
