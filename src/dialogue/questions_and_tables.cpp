#include "console/console.h"
#include "console/windows_1251.h"
#include "dialogue/dialogue.h"
#include "records/record_store.h"

bool ask_yes_no(const char* question) {
    for (;;) {
        console_print("%s Y/N : ", question);
        const int key = console_read_key();
        console_print("\n");
        if (key == 'Y' || key == 'y') {
            return true;
        }
        if (key == 'N' || key == 'n' || key < 0) {
            return false;
        }
    }
}

void print_record_row(const Record* record, bool with_header) {
    if (with_header) {
        console_print("|%32s|", "ФИО                 "_cp1251);
        console_print("%6s|", "Сумма"_cp1251);
        console_print("%8s|", "Дата"_cp1251);
        console_print("%22s|\n", "Адвокат       "_cp1251);
    }
    // Each field's text is printed before the next one overwrites field_scratch.
    console_print("|%32s|", field_text(record->full_name, sizeof record->full_name));
    console_print("%6d|", static_cast<int>(record->sum));
    console_print("%8s|", field_text(record->date, sizeof record->date));
    console_print("%22s|\n", field_text(record->lawyer, sizeof record->lawyer));
}

void print_lawyer_line(const Record* record, bool with_header) {
    if (with_header) {
        console_print("Имя адвоката\n"_cp1251);
    }
    console_print("%s\n", trimmed_field_text(record->lawyer, sizeof record->lawyer));
}
