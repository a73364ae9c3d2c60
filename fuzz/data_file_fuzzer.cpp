// Arbitrary bytes as the content of the data file: loading and recoding, the lawyer tree, the
// lawyer listing, the first listing, searches and selections. Beyond the sanitizers it checks
// the tree's invariants, that searches agree with the set of keys, that selections come out
// sorted, and that everything printed obeys the console output rule, with no line end but the
// program's own.
#include "console/console.h"
#include "console_output_rule.h"
#include "dialogue/dialogue.h"
#include "index/lawyer_tree.h"
#include "records/key_comparison.h"
#include "records/record_store.h"
#include "selection/selection_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// A selection is bubble-sorted, quadratic by design: more records would only slow the fuzzer.
constexpr std::size_t record_limit = 1024;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "data file fuzzer: %s\n", what);
    std::abort();
}

// The text a search must give to find the record's lawyer: the trimmed 21-byte key, up to its
// first zero byte.
std::string lawyer_key_of(const Record* record) {
    return std::string(trimmed_field_text(record->lawyer, lawyer_key_width));
}

const Record* store_begin() {
    return record_store.records;
}
const Record* store_end() {
    return record_store.records + record_store.record_count;
}

// Checks order, grouping, heights and balance below `node`; returns the records it holds.
std::int64_t check_subtree(const LawyerNode* node, const Record*& previous_key_record) {
    if (node == nullptr) {
        return 0;
    }
    const std::int64_t held_left = check_subtree(node->left, previous_key_record);
    if (node->count < 1) {
        fail("a node holds no record");
    }
    if (previous_key_record != nullptr &&
        compare_lawyers(previous_key_record, node->records[0]) >= 0) {
        fail("in-order keys are not strictly ascending");
    }
    previous_key_record = node->records[0];
    for (std::int32_t k = 0; k < node->count; ++k) {
        const Record* record = node->records[k];
        if (record < store_begin() || record >= store_end()) {
            fail("a node points outside the store");
        }
        if (compare_lawyers(record, node->records[0]) != 0) {
            fail("a node holds a record of another key");
        }
        if (k > 0 && record <= node->records[k - 1]) {
            fail("a node's records are not in file order");
        }
    }
    const int left_height = node->left == nullptr ? 0 : node->left->height;
    const int right_height = node->right == nullptr ? 0 : node->right->height;
    if (node->height != std::max(left_height, right_height) + 1) {
        fail("a node's height is wrong");
    }
    if (std::abs(left_height - right_height) > 1) {
        fail("a node is out of balance");
    }
    return held_left + node->count + check_subtree(node->right, previous_key_record);
}

// Searches `text`; the answer must agree with the keys in the tree. On a hit, selects the
// node's records whose sum reaches `minimum`, sorts and prints them.
void search_and_select(LawyerNode* root, const std::set<std::string>& keys, const std::string& text,
                       std::int32_t minimum) {
    const LawyerNode* found = find_lawyer(root, text.c_str(), compare_lawyer_to_text);
    if ((found != nullptr) != (keys.count(text) != 0)) {
        fail("a search disagrees with the keys in the tree");
    }
    if (found == nullptr) {
        return;
    }
    if (lawyer_key_of(found->records[0]) != text) {
        fail("a search found a node of another key");
    }
    SelectionList selection;
    std::int32_t expected = 0;
    for (std::int32_t k = 0; k < found->count; ++k) {
        if (static_cast<std::int32_t>(found->records[k]->sum) >= minimum) {
            append_record(selection, found->records[k]);
            ++expected;
        }
    }
    selection = sort_by_name(selection);
    if (selection.count != expected) {
        fail("sorting changed the selection's count");
    }
    const SelectionNode* node = selection.head;
    for (std::int32_t k = 0; k < selection.count; ++k, node = node->next) {
        if (node == nullptr) {
            fail("the selection is shorter than its count");
        }
        if (node->next != nullptr) {
            const std::int32_t order = compare_names(node->record, node->next->record);
            if (order > 0) {
                fail("the selection is not sorted by name");
            }
            // A node's records are in file order, and so in the order of the block.
            if (order == 0 && node->record > node->next->record) {
                fail("equal names left their file order");
            }
        }
        print_record_row(node->record, k == 0);
    }
    if (node != nullptr || (selection.count > 0 && selection.tail->next != nullptr)) {
        fail("the selection's links do not match its count");
    }
    release_selection(selection);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t used = std::min(size, record_limit * record_size);
    if (!load_records_from_memory(reinterpret_cast<const char*>(data), used).ok) {
        fail("a block in memory could not be loaded");
    }
    std::string output;
    std::string errors;
    console_use_memory({}, &output, &errors);

    LawyerNode* root = build_lawyer_tree(record_store.records, record_store.record_count);
    const Record* previous_key_record = nullptr;
    if (check_subtree(root, previous_key_record) != record_store.record_count) {
        fail("the tree does not hold every record exactly once");
    }
    std::set<std::string> keys;
    for (std::int32_t i = 0; i < record_store.record_count; ++i) {
        keys.insert(lawyer_key_of(&record_store.records[i]));
    }
    if (static_cast<std::size_t>(count_nodes(root)) != keys.size()) {
        fail("the tree's node count is not the number of distinct keys");
    }

    for (std::int32_t i = 0; i < record_store.record_count && i < 10; ++i) {
        print_record_row(&record_store.records[i], i == 0);
    }
    console_print("%d\n", count_nodes(root));
    walk_in_order(root, true, print_lawyer_line);

    // The lawyers of the first, middle and last records, each with the sum of that record as
    // the minimum, and a text cut from the input's tail, which may or may not be a key.
    const std::int32_t count = record_store.record_count;
    if (count > 0) {
        for (const std::int32_t i : {0, count / 2, count - 1}) {
            const Record* record = &record_store.records[i];
            search_and_select(root, keys, lawyer_key_of(record), record->sum);
        }
    }
    const std::size_t tail = size % record_size;
    std::string probe(reinterpret_cast<const char*>(data) + (size - tail), tail);
    probe = probe.substr(0, probe.find('\0')).substr(0, 99);
    search_and_select(root, keys, probe, std::numeric_limits<std::int32_t>::min());

    console_flush();
    require_output_rule(output, console_own_line_ends());
    if (!errors.empty()) {
        fail("something was reported as an error");
    }
    release_tree(root);
    release_records();
    return 0;
}
