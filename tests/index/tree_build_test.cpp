// The build against tree_insert, record by record in file order: the same tree, node for node
// (shape, heights, every node's records in order), on random and hostile orders and keys; and
// the build's progress reports.
#include "index/lawyer_tree.h"
#include "support/case_names.h"
#include "support/test_records.h"
#include "support/tree_verifier.h"
#include "tree_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The first difference of shape, height or records between two trees, by the path from the
// root ("" for none).
std::string difference(const LawyerNode* built, const LawyerNode* expected,
                       const std::string& path) {
    if ((built == nullptr) != (expected == nullptr)) {
        return "at " + path + ": " + (built == nullptr ? "no node" : "a node too many");
    }
    if (built == nullptr) {
        return "";
    }
    if (built->height != expected->height) {
        return "at " + path + ": height " + std::to_string(built->height) + ", not " +
               std::to_string(expected->height);
    }
    if (std::vector<const Record*>(built->records, built->records + built->count) !=
        std::vector<const Record*>(expected->records, expected->records + expected->count)) {
        return "at " + path + ": other records";
    }
    const std::string left = difference(built->left, expected->left, path + "L");
    return !left.empty() ? left : difference(built->right, expected->right, path + "R");
}

struct Insertions {
    const char* what;
    std::vector<std::string> lawyers; // the lawyer fields, in file order
};

// A failing case is reported by its description.
void PrintTo(const Insertions& c, std::ostream* out) {
    *out << c.what;
}

std::vector<Insertions> insertion_orders() {
    std::mt19937 random(1998);
    std::vector<Insertions> orders;
    std::vector<std::string> distinct;
    for (int i = 0; i < 500; ++i) {
        distinct.push_back("Lawyer " + std::to_string(100000 + i * 7));
    }
    orders.push_back({"sorted", distinct});
    orders.push_back({"reversed", {distinct.rbegin(), distinct.rend()}});
    std::vector<std::string> shuffled = distinct;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    orders.push_back({"all distinct shuffled", shuffled});
    orders.push_back({"one lawyer", std::vector<std::string>(300, "Petrov")});

    // Sorted keys, each lawyer's records coming back in turn: every group is found again after
    // all the others, and its array filled over the whole file.
    Insertions sorted_rounds{"sorted keys in rounds", {}};
    for (int round = 0; round < 4; ++round) {
        sorted_rounds.lawyers.insert(sorted_rounds.lawyers.end(), distinct.begin(), distinct.end());
    }
    orders.push_back(sorted_rounds);

    // Few lawyers, many records each, skewed towards the first: joins between rotations.
    Insertions skewed{"few lawyers skewed", {}};
    for (int i = 0; i < 3000; ++i) {
        skewed.lawyers.push_back(distinct[std::min(random() % 40, random() % 40)]);
    }
    orders.push_back(skewed);

    // The first lawyer again after thousands of others, once exactly and once with blanks.
    Insertions returning{"a key that reappears after thousands of others", {"Returning"}};
    for (int i = 0; i < 6000; ++i) {
        returning.lawyers.push_back("Other " + std::to_string(i));
    }
    returning.lawyers.push_back("Returning");
    returning.lawyers.push_back("Returning   ");
    orders.push_back(returning);

    // Enough distinct keys that the table of keys doubles several times while it is filled.
    Insertions growing{"so many keys that the table grows several times", {}};
    for (int i = 0; i < 20000; ++i) {
        growing.lawyers.push_back(random_text(random, "abcdefghij", 1 + random() % 8));
    }
    orders.push_back(growing);

    // Keys that agree in their first 20 bytes and differ in the 21st, the last byte of a key,
    // and keys told apart only by the 22nd byte, which is no part of the key.
    Insertions last_byte{"keys differing only in the 21st or 22nd byte", {}};
    const std::string stem(20, 'S');
    const std::string bytes = " 0Az\x7F\x80\xC0\xFF";
    for (int i = 0; i < 600; ++i) {
        last_byte.lawyers.push_back(stem + bytes[random() % bytes.size()] +
                                    bytes[random() % bytes.size()]);
    }
    orders.push_back(last_byte);

    // Many keys that share their first 16 bytes and differ only in their last five, so that
    // keys alike in their first two words meet in the table's probes.
    Insertions last_word{"keys differing only in their last five bytes", {}};
    for (int i = 0; i < 4000; ++i) {
        last_word.lawyers.push_back(std::string(16, 'K') + random_text(random, "abcdefgh", 5));
    }
    orders.push_back(last_word);

    // One name written with trailing blanks, a byte below the blank, or a zero byte that ends
    // the key there or hides what follows it.
    const std::string zero(1, '\0');
    const std::string variants[] = {"Petrov",
                                    "Petrov ",
                                    "Petrov\x1F",
                                    "Petrov" + zero,
                                    "Petrov" + zero + "X",
                                    "Petro" + zero,
                                    zero,
                                    zero + "Petrov",
                                    " ",
                                    "",
                                    "Petrov" + std::string(15, ' ') + "Z"};
    Insertions near_names{"one name with blanks and zero bytes", {}};
    for (int i = 0; i < 1000; ++i) {
        near_names.lawyers.push_back(variants[random() % std::size(variants)]);
    }
    orders.push_back(near_names);

    // Trailing blanks against bytes below the blank, zero bytes that end a key early, fields of
    // blanks only, leading blanks, and every key length from 1 to 21.
    Insertions hostile{"trailing blanks zero bytes and every length", {}};
    const std::string alphabet = std::string(" \x1F!Ab\x7F\x80\xE0\xFF") + '\0';
    for (int i = 0; i < 2000; ++i) {
        std::string field = random_text(random, alphabet, 1 + random() % 22);
        if (random() % 3 == 0) {
            field.resize(22, ' ');
        }
        hostile.lawyers.push_back(field);
    }
    orders.push_back(hostile);

    // Keys that a fixed multiply-and-add of their words would all send to one slot, as a
    // hostile file could: the same tree, whatever the table makes of them.
    Insertions colliding{"keys made to collide under a fixed hash", {}};
    const std::uint64_t middle = 0x4B4B4B4B4B4B4B4Bu; // "KKKKKKKK"
    while (colliding.lawyers.size() < 3000) {
        const std::string tail = random_text(random, "abcdefghijklmnopqrstuvwxyz", 5);
        std::uint64_t last = 0;
        for (const char byte : tail) {
            last = (last << 8) | static_cast<unsigned char>(byte);
        }
        last <<= 24;
        const std::uint64_t first =
            0x123456789ABCDEF0u - middle * 0x9E3779B97F4A7C15u - last * 0xC2B2AE3D27D4EB4Fu;
        std::string head;
        for (int shift = 56; shift >= 0; shift -= 8) {
            head += static_cast<char>((first >> shift) & 0xFF);
        }
        if (head.find('\0') == std::string::npos) {
            colliding.lawyers.push_back(head + std::string(8, 'K') + tail);
        }
    }
    orders.push_back(colliding);

    // Three blocks of the build's passes (65,536 records each) and part of a fourth, with keys
    // that come back from block to block and new keys that keep coming: the build's loop over
    // its blocks, held to tree_insert.
    Insertions blocks{"keys returning across several blocks of records", {}};
    std::vector<std::string> met;
    for (int i = 0; i < 3 * 65536 + 4321; ++i) {
        if (met.empty() || random() % 8 == 0) {
            met.push_back("Lawyer " + std::to_string(met.size() * 7919 % 1000003));
        }
        blocks.lawyers.push_back(met[random() % met.size()]);
    }
    orders.push_back(blocks);

    Insertions many{"random keys of a small alphabet", {}};
    for (int i = 0; i < 3000; ++i) {
        many.lawyers.push_back(random_text(random, "ab ", 1 + random() % 6));
    }
    orders.push_back(many);
    return orders;
}

std::vector<Record> records_of(const std::vector<std::string>& lawyers) {
    std::vector<Record> records;
    records.reserve(lawyers.size());
    for (const std::string& lawyer : lawyers) {
        records.push_back(make_record("Depositor", lawyer));
    }
    return records;
}

LawyerNode* inserted_one_by_one(const std::vector<Record>& records) {
    LawyerNode* root = nullptr;
    for (const Record& record : records) {
        root = tree_insert(root, &record, compare_lawyers);
    }
    return root;
}

class TreeBuild : public testing::TestWithParam<Insertions> {};

TEST_P(TreeBuild, IsTheTreeOfTreeInsertRecordByRecord) {
    const std::vector<Record> records = records_of(GetParam().lawyers);
    const auto count = static_cast<std::int32_t>(records.size());
    LawyerNode* expected = inserted_one_by_one(records);
    ASSERT_EQ(verify_tree(expected).violation, "") << "tree_insert";

    LawyerNode* built = build_lawyer_tree(records.data(), count, nullptr);
    EXPECT_EQ(difference(built, expected, "root"), "");
    const TreeFacts facts = verify_tree(built);
    EXPECT_EQ(facts.violation, "");
    EXPECT_EQ(facts.records, count);
    release_tree(built);
    release_tree(expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, TreeBuild, testing::ValuesIn(insertion_orders()),
                         case_name<Insertions>);

TEST(TreeBuild, OfNoRecordsIsTheEmptyTree) {
    EXPECT_EQ(build_lawyer_tree(nullptr, 0, nullptr), nullptr);
}

TEST(TreeBuild, ThenTakesFurtherRecordsByTreeInsert) {
    // A built tree is an ordinary tree: a caller may go on inserting one record at a time.
    const std::vector<Record> records = records_of({"B", "A", "B", "C", "A", "D", "B", "E"});
    LawyerNode* built = build_lawyer_tree(records.data(), 5, nullptr);
    LawyerNode* expected = inserted_one_by_one(records);
    for (std::size_t i = 5; i < records.size(); ++i) {
        built = tree_insert(built, &records[i], compare_lawyers);
    }
    EXPECT_EQ(difference(built, expected, "root"), "");
    release_tree(built);
    release_tree(expected);
}

std::vector<std::pair<std::int32_t, std::int32_t>> reports;

void remember_report(std::int32_t done, std::int32_t total) {
    reports.emplace_back(done, total);
}

struct ProgressCase {
    const char* what;
    std::int32_t records;
    std::int32_t lawyers;
};

// A failing case is reported by its description.
void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.what;
}

const ProgressCase reported_builds[] = {
    {"one lawyer", 300000, 1},
    {"a thousand lawyers", 300000, 1000},
    {"every record its own lawyer", 200000, 200000},
};

class TreeBuildProgress : public testing::TestWithParam<ProgressCase> {
  protected:
    // Builds the case's tree, its reports into `reports`.
    static void build_reporting(const ProgressCase& build) {
        std::vector<std::string> lawyers;
        for (std::int32_t i = 0; i < build.records; ++i) {
            lawyers.push_back("Lawyer " + std::to_string(std::int64_t{i} * 7919 % build.lawyers));
        }
        const std::vector<Record> records = records_of(lawyers);
        reports.clear();
        LawyerNode* root = build_lawyer_tree(records.data(), build.records, remember_report);
        ASSERT_EQ(count_nodes(root), build.lawyers);
        release_tree(root);
    }
};

TEST_P(TreeBuildProgress, RisesToTheTotalNowAndThen) {
    const ProgressCase& build = GetParam();
    ASSERT_NO_FATAL_FAILURE(build_reporting(build));

    // Some milliseconds of work apart: far fewer reports than records, but more than a few.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_LE(reports.size(), static_cast<std::size_t>(build.records / 1000));
    for (std::size_t k = 0; k < reports.size(); ++k) {
        EXPECT_EQ(reports[k].second, build.records) << "report " << k;
        EXPECT_GT(reports[k].first, k == 0 ? 0 : reports[k - 1].first) << "report " << k;
        EXPECT_LE(reports[k].first, build.records) << "report " << k;
    }
    EXPECT_EQ(reports.back().first, build.records);
}

// The count tells the first half, after each block of 65,536 records that it has counted; the
// placing and the insertions tell the second. A count that told the whole would show 100 %
// halfway through the build, and then nothing until its end.
TEST_P(TreeBuildProgress, TellsTheFirstHalfWhileCounting) {
    const ProgressCase& build = GetParam();
    ASSERT_NO_FATAL_FAILURE(build_reporting(build));
    const auto blocks = static_cast<std::size_t>((build.records + 65535) / 65536);
    const auto up_to_half = static_cast<std::size_t>(
        std::count_if(reports.begin(), reports.end(),
                      [&](const auto& report) { return report.first <= build.records / 2; }));
    EXPECT_EQ(up_to_half, blocks) << "one report of the count's for each block";
    ASSERT_GE(reports.size(), blocks);
    EXPECT_EQ(reports[blocks - 1].first, build.records / 2) << "the count's last report";
    EXPECT_GE(reports.size() - up_to_half, blocks + 1)
        << "one report of the placing's for each block, and the insertions' last";
}

INSTANTIATE_TEST_SUITE_P(Builds, TreeBuildProgress, testing::ValuesIn(reported_builds),
                         case_name<ProgressCase>);

TEST(TreeBuildProgress, IsNeverToldOfASmallBuild) {
    std::vector<std::string> lawyers;
    for (int i = 0; i < 5000; ++i) {
        lawyers.push_back("Lawyer " + std::to_string(i % 300));
    }
    const std::vector<Record> records = records_of(lawyers);
    reports.clear();
    LawyerNode* root = build_lawyer_tree(records.data(), static_cast<std::int32_t>(records.size()),
                                         remember_report);
    EXPECT_EQ(count_nodes(root), 300);
    EXPECT_TRUE(reports.empty());
    release_tree(root);
}

} // namespace
