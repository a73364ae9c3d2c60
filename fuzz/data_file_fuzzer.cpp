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
#include "selection/name_sort.h"
#include "selection/select_at_least.h"
#include "selection/selection_list.h"
#include "support/tree_verifier.h"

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
    SelectionList selection = select_at_least(*found, minimum);
    const std::int32_t selected = selection.count;
    selection = sort_by_name(selection);
    if (selection.count != selected) {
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

    LawyerNode* root = build_lawyer_tree(record_store.records, record_store.record_count, nullptr);
    const TreeFacts facts = verify_tree(root);
    if (!facts.violation.empty()) {
        fail(facts.violation.c_str());
    }
    if (facts.records != record_store.record_count) {
        fail("the tree does not hold every record exactly once");
    }
    for (std::int32_t i = 0; i < record_store.record_count; ++i) {
        const LawyerNode* node = find_lawyer(root, lawyer_key_of(&record_store.records[i]).c_str(),
                                             compare_lawyer_to_text);
        if (node == nullptr || node->records[0] < store_begin() ||
            node->records[node->count - 1] >= store_end()) {
            fail("a node points outside the store");
        }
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
