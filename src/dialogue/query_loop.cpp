#include "console/console.h"
#include "console/progress_line.h"
#include "console/windows_1251.h"
#include "dialogue/dialogue.h"
#include "index/lawyer_tree.h"
#include "records/key_comparison.h"
#include "records/record_store.h"
#include "selection/name_sort.h"
#include "selection/select_at_least.h"
#include "selection/selection_list.h"

#include <cstdint>
#include <limits>

namespace {

// A typed line: at most 99 characters and a terminator.
constexpr int line_size = 100;

void list_lawyers(const LawyerNode* root) {
    console_print("Всего адвокатов %d\n"_cp1251, count_nodes(root));
    walk_in_order(root, true, print_lawyer_line);
}

// The decimal value of a typed minimum sum, as atoi reads it: leading white space skipped, an
// optional sign, digits up to the first non-digit, 0 when there are none; beyond the range of a
// signed 32-bit integer it is the nearest end of that range, where atoi's result is undefined.
std::int32_t parse_minimum_sum(const char* line) {
    const char* position = line;
    while (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\v' ||
           *position == '\f' || *position == '\r') {
        ++position;
    }
    const bool negative = *position == '-';
    if (*position == '-' || *position == '+') {
        ++position;
    }
    // The digits are accumulated as a positive 64-bit number, held at one past the largest int32
    // once it gets there: enough to clamp to either end of the range.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; *position >= '0' && *position <= '9'; ++position) {
        value = value * 10 + (*position - '0');
        if (value > highest + 1) {
            value = highest + 1; // beyond the range either way; stop growing
        }
    }
    if (negative) {
        return static_cast<std::int32_t>(-value < lowest ? lowest : -value);
    }
    return static_cast<std::int32_t>(value > highest ? highest : value);
}

// Asks until the line is not empty; false at the end of input.
bool read_minimum_sum(std::int32_t& minimum) {
    char sum_line[line_size];
    do {
        console_print("Введите минимальную сумму: "_cp1251);
        if (!console_read_line(sum_line, line_size)) {
            return false;
        }
    } while (sum_line[0] == '\0');
    minimum = parse_minimum_sum(sum_line);
    return true;
}

void print_selection(const LawyerNode& lawyer, std::int32_t minimum) {
    SelectionList selection = select_at_least(lawyer, minimum);
    // A long sort shows how far it has come on a terminal's standard error, erased before the
    // table.
    progress_line_start("Сортировка"_cp1251);
    selection = sort_by_name(selection, {.progress = progress_line_advance});
    progress_line_finish();
    const SelectionNode* node = selection.head;
    for (std::int32_t i = 0; i < selection.count; ++i, node = node->next) {
        print_record_row(node->record, i == 0);
    }
    release_selection(selection);
}

// One query, up to its continue question; false when the dialogue ends.
bool answer_one_query(LawyerNode* root) {
    const bool list = ask_yes_no("Вывести имена адвокатов?"_cp1251);
    if (console_input_ended()) {
        return false;
    }
    if (list) {
        list_lawyers(root);
    }
    char lawyer_line[line_size];
    console_print("Введите адвоката: "_cp1251);
    if (!console_read_line(lawyer_line, line_size)) {
        console_print("\n");
        return false;
    }
    const LawyerNode* found = find_lawyer(root, lawyer_line, compare_lawyer_to_text);
    if (found == nullptr) {
        console_print("[%s] не найден"_cp1251, lawyer_line);
    } else {
        std::int32_t minimum = 0;
        if (!read_minimum_sum(minimum)) {
            console_print("\n");
            return false;
        }
        print_selection(*found, minimum);
    }
    return ask_yes_no("Продолжить?"_cp1251);
}

} // namespace

void run_query_loop() {
    // A long build shows how far it has come on a terminal's standard error, erased before the
    // announcement.
    progress_line_start("Построение дерева"_cp1251);
    LawyerNode* root =
        build_lawyer_tree(record_store.records, record_store.record_count, progress_line_advance);
    progress_line_finish();
    console_print("Дерево построено\n"_cp1251);
    while (answer_one_query(root)) {
    }
    release_tree(root);
}
