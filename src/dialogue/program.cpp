#include "console/console.h"
#include "console/progress_line.h"
#include "console/windows_1251.h"
#include "dialogue/dialogue.h"
#include "records/allocation.h"
#include "records/record_store.h"

#include <cstdint>
#include <cstring>
#include <string>

#ifndef DEPOSITORS_VERSION
#error "the build passes the project's version as DEPOSITORS_VERSION"
#endif

namespace {

constexpr std::int32_t first_listing_size = 10;

void print_first_listing() {
    // With 4 records it prints 4 rows; with none it prints nothing, not even the header, which
    // comes with row 0.
    for (std::int32_t i = 0; i < first_listing_size && i < record_store.record_count; ++i) {
        print_record_row(&record_store.records[i], i == 0);
    }
}

enum class Request { dialogue, help, version };

// --help wins over --version, and either over the dialogue; any other argument is counted.
Request requested(int argc, const char* const* argv, int& ignored) {
    Request request = Request::dialogue;
    ignored = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            request = Request::help;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            // A help request already found is kept, so both orders of the two options give help.
            request = request == Request::help ? request : Request::version;
        } else {
            ++ignored;
        }
    }
    return request;
}

// Every line that the program writes to standard error begins so.
constexpr const char* message_prefix = "depositors: ";

// Why the data file cannot be used; when it is missing, also where it was looked for and how to
// make one there: the folder is the user's own, but its name is shown as data all the same.
void report_unusable_data_file(const LoadResult& loaded) {
    console_report_error(std::string(message_prefix) + data_file_name + ": " + loaded.message);
    if (loaded.missing) {
        std::string folder = data_file_folder();
        console_show_system_text(folder);
        console_report_error(std::string(message_prefix) + "looked in " +
                             (folder.empty() ? "the current directory" : folder) +
                             "; depositors-sample --output " + data_file_name +
                             " writes a sample file there");
    }
}

// A file that holds no record, or bytes after its last whole record, is used as it is, after a
// line that says so.
void report_what_was_not_loaded(const LoadResult& loaded) {
    const int bytes = loaded.ignored_bytes;
    const std::string counted = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const std::string ignored = std::string(bytes == 1 ? " is" : " are") + " ignored";
    const std::string file = std::string(message_prefix) + data_file_name;
    if (record_store.record_count == 0) {
        console_report_error(file + (bytes == 0
                                         ? " holds no record"
                                         : " holds no whole record: its " + counted + ignored));
    } else if (bytes > 0) {
        console_report_error(file + ": the " + counted + " after its last whole record" + ignored);
    }
}

void print_usage() {
    console_print("Usage: depositors [--help | --version]\n"
                  "\n"
                  "Reads the records of BASE3.DAT in the current directory, groups them by\n"
                  "lawyer, and answers questions about a lawyer's depositors in a dialogue:\n"
                  "typed at the terminal, or read from a pipe or a file.\n"
                  "\n"
                  "  --help     show this help and exit\n"
                  "  --version  show the name and version and exit\n"
                  "\n"
                  "The dialogue and the data file are described in depositors(1).\n");
}

} // namespace

int program_main(int argc, const char* const* argv) {
    int ignored = 0;
    const Request request = requested(argc, argv, ignored);
    if (request != Request::dialogue) {
        if (request == Request::help) {
            print_usage();
        } else {
            console_print("depositors %s\n", DEPOSITORS_VERSION);
        }
        console_flush();
        return 0;
    }
    if (ignored > 0) {
        console_report_error(std::string(message_prefix) +
                             "command-line arguments are ignored; the data file is always " +
                             data_file_name + " in the current directory");
    }
    console_start();
    set_out_of_memory_exit(console_exit_with_error);
    // A long load shows how far it has come on a terminal's standard error, erased before the
    // first question.
    progress_line_start("Загрузка"_cp1251);
    const LoadResult loaded = load_records(progress_line_advance);
    progress_line_finish();
    if (!loaded.ok) {
        report_unusable_data_file(loaded);
        return 1;
    }
    report_what_was_not_loaded(loaded);
    hold_dialogue();
    return 0;
}

void hold_dialogue() {
    if (ask_yes_no("Вывести начальные записи? "_cp1251)) {
        print_first_listing();
    }
    // A false answer may mean the input ended at the question; the tree is then not built, as no
    // query could be read.
    if (!console_input_ended()) {
        run_query_loop();
    }
    console_flush(); // what the dialogue printed last waits for no read
}
