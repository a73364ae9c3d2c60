#include "console/console.h"
#include "console/windows_1251.h"
#include "dialogue/dialogue.h"
#include "records/record_store.h"

#include <cstdlib>

namespace {

constexpr std::int32_t first_listing_size = 10;

void print_first_listing() {
    for (std::int32_t i = 0; i < first_listing_size && i < record_store.record_count; ++i) {
        print_record_row(&record_store.records[i], i == 0);
    }
}

} // namespace

int run_program() {
    console_start();
    const LoadResult loaded = load_records();
    if (!loaded.ok) {
        console_report_error(std::string(data_file_name) + ": " + loaded.message);
        return 1;
    }
    run_dialogue();
    return 0;
}

void run_dialogue() {
    if (ask_yes_no("Вывести начальные записи? "_cp1251)) {
        print_first_listing();
    }
    if (!console_input_ended()) {
        run_query_loop();
    }
    console_flush(); // what the dialogue printed last waits for no read
}
