// The record table row and the lawyer listing line, as they reach the terminal.
#include "console/console.h"
#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// A record from Windows-1251 field texts, each padded with blanks to its width.
Record make_record(const std::string& full_name, std::uint16_t sum, const std::string& date,
                   const std::string& lawyer) {
    Record record;
    // Blanks go in first, so a text shorter than its field ends up padded: "A" as a name becomes A
    // and 31 blanks. The sum's bytes are blanks too until it is assigned below.
    std::memset(&record, ' ', sizeof record);
    // The copy is cut at the field's width and adds no zero byte, so a name of 32 characters fills
    // its field to the end. Zero bytes inside the text are copied like others, since the string's
    // size counts them.
    std::copy_n(full_name.data(), std::min(full_name.size(), sizeof record.full_name),
                record.full_name);
    record.sum = sum;
    std::copy_n(date.data(), std::min(date.size(), sizeof record.date), record.date);
    std::copy_n(lawyer.data(), std::min(lawyer.size(), sizeof record.lawyer), record.lawyer);
    return record;
}

// Takes the printing function as a parameter, so that rows and lawyer lines are captured the same
// way. The flush must come before the switch back to the standard streams, while the console still
// writes into output.
std::string shown(void (*print)(const Record*, bool), const Record& record, bool with_header) {
    std::string output;
    std::string errors;
    console_use_memory("", &output, &errors);
    print(&record, with_header);
    console_flush();
    console_use_standard_streams();
    return output;
}

// Иванов Иван Иванович, Петров П.П.
const std::string ivanov =
    "\xC8\xE2\xE0\xED\xEE\xE2 \xC8\xE2\xE0\xED \xC8\xE2\xE0\xED\xEE\xE2\xE8\xF7";
const std::string petrov = "\xCF\xE5\xF2\xF0\xEE\xE2 \xCF.\xCF.";

// Its columns are 32, 6, 8 and 22 characters wide, as in a row, so the bars line up.
const char* const header_row =
    "|            ФИО                 | Сумма|    Дата|        Адвокат       |\n";

TEST(RecordRow, HeaderRowComesOnlyWithTheFlag) {
    const Record record = make_record(ivanov, 150, "01.02.99", petrov);
    const std::string row =
        "|Иванов Иван Иванович            |   150|01.02.99|Петров П.П.           |\n";
    EXPECT_EQ(shown(print_record_row, record, false), row);
    EXPECT_EQ(shown(print_record_row, record, true), header_row + row);
}

// Shared by the row and the lawyer line tests; row is the exact expected UTF-8 text, line end
// included.
struct RowCase {
    const char* name;
    Record record;
    std::string row;
};

// A zero byte ends a text, and what is left is set against the right edge: five letters of the
// name come after 27 blanks. A field padded with blanks fills its column and so looks
// left-aligned. A sum of 32768 would turn negative if read as a signed 16-bit number. Each control
// byte, and 0x98, which has no character in Windows-1251, becomes one question mark, so the width
// holds.
TEST(RecordRow, ColumnsKeepTheirWidths) {
    const RowCase cases[] = {
        {"sum 0", make_record("A", 0, "1", "B"),
         "|A                               |     0|1       |B                     |\n"},
        {"sum 65535", make_record("A", 65535, "1", "B"),
         "|A                               | 65535|1       |B                     |\n"},
        {"sum 32768 is not negative", make_record("A", 32768, "1", "B"),
         "|A                               | 32768|1       |B                     |\n"},
        {"zero byte at position 5 of the name",
         make_record(petrov.substr(0, 5) + "\0x"s, 1, "", ""),
         "|                           Петро|     1|        |                      |\n"},
        {"zero first byte of every text", make_record("\0"s, 1, "\0"s, "\0"s),
         "|                                |     1|        |                      |\n"},
        {"all blanks", make_record("", 7, "", ""),
         "|                                |     7|        |                      |\n"},
        {"fields filled to the last byte",
         make_record(std::string(32, '\xDF'), 9, "31.12.99", std::string(22, '\xFF')),
         "|ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ|     9|31.12.99|яяяяяяяяяяяяяяяяяяяяяя|\n"},
        {"control bytes cannot break the table",
         make_record("\x1B[1m\t\r\x01", 1, "\x98\x7F", "\b"),
         "|?[1m???                         |     1|??      |?                     |\n"},
    };
    for (const RowCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(shown(print_record_row, test.record, false), test.row);
    }
}

// Trimming stops at the first character, so a field of blanks still prints one blank, while a zero
// first byte leaves nothing but the line end.
TEST(LawyerLine, TrimmedNameOnItsOwnLine) {
    const RowCase cases[] = {
        {"trailing blanks removed, nothing added", make_record("", 0, "", petrov), "Петров П.П.\n"},
        {"22 blanks leave one blank", make_record("", 0, "", ""), " \n"},
        {"zero first byte gives an empty line", make_record("", 0, "", "\0abc"s), "\n"},
        {"all 22 characters", make_record("", 0, "", std::string(22, '\xC0')),
         "АААААААААААААААААААААА\n"},
        {"inner blanks stay", make_record("", 0, "", " a  b"), " a  b\n"},
    };
    for (const RowCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(shown(print_lawyer_line, test.record, false), test.row);
    }
    // With the flag set, a heading line comes before the name.
    EXPECT_EQ(shown(print_lawyer_line, make_record("", 0, "", petrov), true),
              "Имя адвоката\nПетров П.П.\n");
}

} // namespace
