// The yes/no question: one keystroke per answer, the prompt again for anything but Y, y, N, n.
#include "console/console.h"
#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives ask_yes_no through a console held in memory, where a row's keys are the whole input. The
// answer, the end-of-input flag and the echoed screen text are then compared with the row, so a
// wrong key shows up as one more prompt line. Each test must put the standard streams back,
// because the console is shared by the whole program.
struct QuestionCase {
    const char* name;
    std::string keys;
    bool answer;
    std::string shown;
    // True when the keys run out before a Y or N; the answer is then false.
    bool input_ended;
};

// The question ends in a blank, as the first one of the program does: two blanks before Y/N.
const QuestionCase question_cases[] = {
    {"y", "y", true, "Ещё?  Y/N : y\n", false},
    {"Y", "Y", true, "Ещё?  Y/N : Y\n", false},
    {"n", "n", false, "Ещё?  Y/N : n\n", false},
    {"N", "N", false, "Ещё?  Y/N : N\n", false},
    {"only the first key is taken", "yn", true, "Ещё?  Y/N : y\n", false},
    {"Enter, a blank, a digit, Н and Т ask again", "\n 1НТn", false,
     "Ещё?  Y/N : \nЕщё?  Y/N :  \nЕщё?  Y/N : 1\nЕщё?  Y/N : Н\nЕщё?  Y/N : Т\nЕщё?  Y/N : n\n",
     false},
    {"CR LF is two wrong keys", "\r\ny", true, "Ещё?  Y/N : \nЕщё?  Y/N : \nЕщё?  Y/N : y\n",
     false},
    {"a cursor key is three answers", "\x1B[Ay", true,
     "Ещё?  Y/N : \nЕщё?  Y/N : [\nЕщё?  Y/N : A\nЕщё?  Y/N : y\n", false},
    {"a character without a byte is '?'", "ÿN", false, "Ещё?  Y/N : ?\nЕщё?  Y/N : N\n", false},
    {"end of input prints one line end", "", false, "Ещё?  Y/N : \n", true},
    {"end of input after a wrong key", "x", false, "Ещё?  Y/N : x\nЕщё?  Y/N : \n", true},
};

TEST(AskYesNo, AnswersAndRepeats) {
    for (const QuestionCase& test : question_cases) {
        SCOPED_TRACE(test.name);
        std::string output;
        std::string errors;
        console_use_memory(test.keys, &output, &errors);
        // "Ещё? " in Windows-1251, while the keys and the expected text are UTF-8.
        EXPECT_EQ(ask_yes_no("\xC5\xF9\xB8? "), test.answer);
        EXPECT_EQ(console_input_ended(), test.input_ended);
        // Output may still wait in the console's buffer, so it is flushed before the comparison.
        console_flush();
        EXPECT_EQ(output, test.shown);
        console_use_standard_streams();
    }
}

TEST(AskYesNo, QuestionIsTextNotAFormat) {
    std::string output;
    std::string errors;
    console_use_memory("n", &output, &errors);
    // Used as a format, this text would make %s and %d read arguments nobody passed and %n write
    // through one.
    ask_yes_no("100%s%d%n");
    console_flush();
    EXPECT_EQ(output, "100%s%d%n Y/N : n\n");
    console_use_standard_streams();
}

} // namespace
