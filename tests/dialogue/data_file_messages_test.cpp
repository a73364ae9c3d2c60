// What the whole program says on standard error about its data file before any dialogue: the
// cause of a refusal, where a missing file was looked for (the folder's name shown as data), and
// what a usable file holds less than its size suggests.
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
    std::string errors;
};

ProgramRun run_program(std::string_view typed) {
    ProgramRun run;
    console_use_memory(typed, &run.output, &run.errors);
    const char* const program[] = {"depositors"};
    run.status = program_main(1, program);
    console_use_standard_streams();
    release_records();
    return run;
}

std::string text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string missing_lines(const std::string& folder_shown) {
    return "depositors: BASE3.DAT: No such file or directory\n"
           "depositors: looked in " +
           folder_shown + "; depositors-sample --output BASE3.DAT writes a sample file there\n";
}

using DataFileMessages = DataFileTest;

TEST_F(DataFileMessages, AFileOfNoWholeRecordOrWithBytesLeftOverIsToldOnOneLine) {
    const struct {
        std::size_t size;
        const char* line;
    } cases[] = {
        {0, "depositors: BASE3.DAT holds no record\n"},
        {1, "depositors: BASE3.DAT holds no whole record: its 1 byte is ignored\n"},
        {63, "depositors: BASE3.DAT holds no whole record: its 63 bytes are ignored\n"},
        {64, ""},
        {65, "depositors: BASE3.DAT: the 1 byte after its last whole record is ignored\n"},
        {191, "depositors: BASE3.DAT: the 63 bytes after its last whole record are ignored\n"},
        {192, ""},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE("a file of " + std::to_string(file.size) + " bytes");
        write_data_file(std::string(file.size, 'a'));
        const ProgramRun run = run_program("n");
        EXPECT_EQ(run.errors, file.line);
        EXPECT_EQ(run.status, 0);
        // The dialogue goes on: the tree is announced after the first question.
        EXPECT_NE(run.output.find("Дерево построено"), std::string::npos) << run.output;
    }
}

TEST_F(DataFileMessages, ARefusalNamesTheFileAndTheCauseAfterTheProgramsName) {
    std::filesystem::create_directory(data_file_name);
    const ProgramRun run = run_program("y");
    EXPECT_EQ(run.errors, "depositors: BASE3.DAT: is a directory\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 1);
}

// Each folder is made in the test's own; the line shows its full name by the printable rule.
TEST_F(DataFileMessages, AMissingFileNamesTheFolderLookedInShownAsData) {
    const struct {
        const char* what;
        std::u8string name;
        std::string shown;
    } cases[] = {
        {"a plain name", u8"data", "data"},
        {"Cyrillic, as it is", u8"Данные Ёлкина", "Данные Ёлкина"},
        {"characters that Windows-1251 lacks", u8"日本 é", "?? ?"},
        {"a C1 control, which some terminals obey", u8"csi\u009b31m", "csi?31m"},
#ifndef _WIN32 // Windows allows no control character in a name
        {"an escape sequence", u8"red\x1b[31m", "red?[31m"},
        {"a line end", u8"two\nlines", "two?lines"},
#endif
    };
    const std::filesystem::path top = std::filesystem::current_path(); // as the system names it
    for (const auto& folder : cases) {
        SCOPED_TRACE(folder.what);
        std::error_code refused;
        if (!std::filesystem::create_directory(top / folder.name, refused)) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "the folder could not be made: " << refused;
            continue;
        }
        std::filesystem::current_path(top / folder.name);
        const ProgramRun run = run_program("y");
        std::filesystem::current_path(top);
        const std::string separator(1,
                                    static_cast<char>(std::filesystem::path::preferred_separator));
        EXPECT_EQ(run.errors, missing_lines(text_of(top) + separator + folder.shown));
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(DataFileMessages, AFolderThatIsGoneIsCalledTheCurrentDirectory) {
    const std::filesystem::path gone = directory / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::error_code refused;
    if (!std::filesystem::remove(gone, refused)) {
        std::filesystem::current_path(directory);
        GTEST_SKIP() << "this system keeps a current directory from being removed";
    }
    const ProgramRun run = run_program("y");
    std::filesystem::current_path(directory);
    EXPECT_EQ(run.errors, missing_lines("the current directory"));
    EXPECT_EQ(run.status, 1);
}

} // namespace
