// Data files that only POSIX systems make: FIFOs, symbolic links, devices, permission bits and
// sparse files.
#include "records/record_store.h"
#include "support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const std::string two_records_and_a_half(160, 'r');

using LoadFaults = DataFileTest;

TEST_F(LoadFaults, RefusesAFifoWithoutBlocking) {
    ASSERT_EQ(mkfifo(data_file_name, 0644), 0);
    // Opening a FIFO without a writer blocks forever: should that happen, the alarm ends the
    // test run instead of hanging it.
    alarm(10);
    expect_refused("not a regular file");
    alarm(0);
}

TEST_F(LoadFaults, RefusesALinkToADevice) {
    std::filesystem::create_symlink("/dev/null", data_file_name);
    expect_refused("not a regular file");
}

TEST_F(LoadFaults, RefusesADanglingLink) {
    std::filesystem::create_symlink("gone.dat", data_file_name);
    EXPECT_TRUE(expect_refused("No such file or directory").missing);
}

TEST_F(LoadFaults, FollowsALinkToARegularFile) {
    write_data_file_named("real.dat", two_records_and_a_half);
    std::filesystem::create_symlink("real.dat", data_file_name);
    const LoadResult result = load_records();
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(record_store.record_count, 2);
}

TEST_F(LoadFaults, LoadsAReadOnlyFile) {
    // Root may open it for update too; records.permissions_as_nobody runs this case as nobody,
    // where only a read-only open succeeds.
    write_data_file(two_records_and_a_half);
    ASSERT_EQ(chmod(data_file_name, 0444), 0);
    const LoadResult result = load_records();
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(record_store.record_count, 2);
    EXPECT_EQ(read_data_file(), two_records_and_a_half);
}

TEST_F(LoadFaults, RefusesAnUnreadableFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads a file without read permission "
                        "(records.permissions_as_nobody runs this case as nobody)";
    }
    write_data_file(two_records_and_a_half);
    ASSERT_EQ(chmod(data_file_name, 0), 0);
    expect_refused("Permission denied");
}

TEST_F(LoadFaults, RefusesMoreRecordsThanTheCountHoldsFromTheSizeAlone) {
    // 2147483648 records, one more than a signed 32-bit count holds: a sparse file of 128 GiB
    // that takes no disk space. Reading or allocating for it would take minutes, not a moment.
    write_data_file("");
    const std::uintmax_t size = (std::uintmax_t{1} << 31) * 64;
    ASSERT_EQ(truncate(data_file_name, static_cast<off_t>(size)), 0);
    expect_refused("too large: more than 2147483647 records");
}

// Opening a terminal makes it the controlling terminal of a session leader that has none, and
// then the terminal's hangup and Ctrl-C reach the program. A terminal named BASE3.DAT is only
// looked at and refused: a child in a session of its own opens it and still has no terminal.
TEST_F(LoadFaults, RefusesATerminalWithoutTakingItAsTheControllingTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0) << std::strerror(errno);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::filesystem::create_symlink(ptsname(master), data_file_name);

    enum Outcome { refused_without_terminal, no_session, not_refused, terminal_taken };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setsid() < 0) {
            _exit(no_session);
        }
        alarm(10);
        const LoadResult result = load_records();
        if (result.ok || result.message != "not a regular file") {
            _exit(not_refused);
        }
        _exit(open("/dev/tty", O_RDWR | O_NOCTTY) >= 0 ? terminal_taken : refused_without_terminal);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended with wait status " << status;
    const char* const meaning[] = {"refused, no terminal", "no session of its own",
                                   "the terminal was not refused as not a regular file",
                                   "the open made it the controlling terminal"};
    const int outcome = WEXITSTATUS(status);
    ASSERT_LT(outcome, 4);
    EXPECT_EQ(outcome, refused_without_terminal) << meaning[outcome];
}

// The lowest free descriptor number: it changes when a load leaves a descriptor open.
int lowest_free_descriptor() {
    const int probe = dup(STDERR_FILENO);
    close(probe);
    return probe;
}

TEST_F(LoadFaults, ClosesTheFileWhateverTheOutcome) {
    struct Setup {
        const char* what;
        void (*make)();
    };
    const Setup setups[] = {
        {"a loaded file", [] { write_data_file(two_records_and_a_half); }},
        {"a directory", [] { std::filesystem::create_directory(data_file_name); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(data_file_name, 0644), 0); }},
        {"a device", [] { std::filesystem::create_symlink("/dev/null", data_file_name); }},
        {"a file shorter than measured",
         [] { std::filesystem::create_symlink("/sys/kernel/uevent_seqnum", data_file_name); }},
    };
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.what);
        std::filesystem::remove_all(data_file_name);
        setup.make();
        const int free_before = lowest_free_descriptor();
        alarm(10); // a loader that blocks on the FIFO, or loops at a short file's end, ends the run
        load_records();
        alarm(0);
        EXPECT_EQ(lowest_free_descriptor(), free_before);
        release_records();
    }
}

// The name may name another file by the time the opened one is looked at and read: the type,
// the size and the bytes are those of the file that was opened.
TEST_F(LoadFaults, JudgesAndReadsTheOpenedFileWhateverTheNameBecomes) {
    struct Swap {
        const char* what;
        void (*replace_name)();
    };
    const Swap swaps[] = {
        {"removed", [] { ASSERT_EQ(unlink(data_file_name), 0); }},
        {"a FIFO, which would block a read by name",
         [] {
             ASSERT_EQ(unlink(data_file_name), 0);
             ASSERT_EQ(mkfifo(data_file_name, 0644), 0);
         }},
        {"a directory",
         [] {
             ASSERT_EQ(unlink(data_file_name), 0);
             std::filesystem::create_directory(data_file_name);
         }},
        {"a larger file, renamed over it",
         [] {
             write_data_file_named("larger.dat", std::string(5 * 64, 'L'));
             std::filesystem::rename("larger.dat", data_file_name);
         }},
        {"a symbolic link to a device",
         [] {
             ASSERT_EQ(unlink(data_file_name), 0);
             std::filesystem::create_symlink("/dev/zero", data_file_name);
         }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(std::string("the name then names ") + swap.what);
        std::filesystem::remove_all(data_file_name);
        write_data_file(two_records_and_a_half);
        const int descriptor = open(data_file_name, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        swap.replace_name();
        alarm(10); // should anything block on the FIFO, the run ends instead of hanging
        const LoadResult result = load_records_from_descriptor(descriptor);
        alarm(0);
        close(descriptor);
        EXPECT_TRUE(result.ok) << result.message;
        ASSERT_EQ(record_store.record_count, 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record_store.records), 128),
                  two_records_and_a_half.substr(0, 128));
        release_records();
    }
}

TEST_F(LoadFaults, RefusesAnOpenedFileThatIsNoRegularFileWhateverTheNameNames) {
    write_data_file(two_records_and_a_half); // the name names a good file throughout
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    const struct {
        const char* path;
        const char* message;
    } opened_files[] = {
        {"folder", "is a directory"},
        {"fifo", "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& opened : opened_files) {
        SCOPED_TRACE(opened.path);
        const int descriptor = open(opened.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(descriptor, 0) << std::strerror(errno);
        const LoadResult result = load_records_from_descriptor(descriptor);
        close(descriptor);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, opened.message);
        EXPECT_EQ(record_store.records, nullptr);
        EXPECT_EQ(record_store.record_count, 0);
    }
}

TEST_F(LoadFaults, CountsTheRecordsTheOpenedFileHoldsWhenItIsRead) {
    // Shortened after the open, under the same name and inode: 1 record, not the 2 it had.
    write_data_file(two_records_and_a_half);
    const int descriptor = open(data_file_name, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(truncate(data_file_name, 100), 0);
    const LoadResult result = load_records_from_descriptor(descriptor);
    close(descriptor);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(record_store.record_count, 1);
}

} // namespace
