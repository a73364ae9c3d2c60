// The loader's read loop driven the way a big file drives it: the bytes come in many pieces,
// and a signal may interrupt a read that waits. Every byte must land in its place, and only the
// end of the file may stop the loop early. Linux's /proc tells when the reader waits.
#include "records/data_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

constexpr std::size_t piece_size = 100; // neither a multiple nor a divisor of a record

// Bytes whose value changes with their position and repeats only after 251, so a piece read
// into the wrong place shows.
std::string numbered_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Whether the thread sleeps in the kernel, as a read of an empty pipe does.
bool is_asleep(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    const std::size_t state = text.rfind(')') + 2; // the name in parentheses may hold blanks
    return state < text.size() && text[state] == 'S';
}

// A pipe fed by a thread of its own, one piece at a time: the next piece goes in only once the
// last has been read, so no read can take more than one piece. Before each piece `before_piece`
// runs with the reader's thread id. The writer gives up once the reader is done, so a loop that
// stops early fails its test instead of leaving the writer waiting.
struct PieceWriter {
    int read_end = -1;
    int write_end = -1;
    std::string bytes;
    void (*before_piece)(pid_t reader, const std::atomic<bool>& reader_done) = nullptr;
    pid_t reader = 0;
    std::atomic<bool> reader_done{false};
};

bool pipe_is_empty(int read_end) {
    int waiting = 0;
    return ioctl(read_end, FIONREAD, &waiting) == 0 && waiting == 0;
}

void write_in_pieces(PieceWriter& writer) {
    for (std::size_t at = 0; at < writer.bytes.size(); at += piece_size) {
        while (!pipe_is_empty(writer.read_end)) {
            if (writer.reader_done) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        if (writer.before_piece != nullptr) {
            writer.before_piece(writer.reader, writer.reader_done);
        }
        const std::size_t length = std::min(piece_size, writer.bytes.size() - at);
        if (writer.reader_done || write(writer.write_end, writer.bytes.data() + at, length) !=
                                      static_cast<ssize_t>(length)) {
            return;
        }
    }
    close(writer.write_end); // the pipe's end of file
    writer.write_end = -1;
}

struct ReadCase {
    const char* what;
    std::size_t sent;   // bytes written into the pipe
    std::size_t wanted; // bytes asked of the read loop
};

struct Read {
    ReadOutcome outcome;
    std::string block;
};

Read read_through_pipe(const ReadCase& test,
                       void (*before_piece)(pid_t, const std::atomic<bool>&)) {
    PieceWriter writer;
    int ends[2];
    EXPECT_EQ(pipe(ends), 0) << std::strerror(errno);
    writer.read_end = ends[0];
    writer.write_end = ends[1];
    writer.bytes = numbered_bytes(test.sent);
    writer.before_piece = before_piece;
    writer.reader = gettid();
    Read read;
    read.block.assign(test.wanted, '\xEE');
    std::thread feeding(write_in_pieces, std::ref(writer));
    alarm(10); // a loop that waits for more than the end gives ends the run instead of hanging
    read.outcome = read_fully(writer.read_end, read.block.data(), test.wanted);
    alarm(0);
    writer.reader_done = true;
    feeding.join();
    if (writer.write_end >= 0) {
        close(writer.write_end);
    }
    close(writer.read_end);
    return read;
}

void expect_everything_read(const ReadCase& test, const Read& read) {
    EXPECT_EQ(read.outcome.error, 0) << std::strerror(read.outcome.error);
    ASSERT_EQ(read.outcome.delivered, test.sent);
    // Compared whole, so that one misplaced byte fails the case.
    EXPECT_TRUE(read.block.compare(0, test.sent, numbered_bytes(test.sent)) == 0)
        << "the bytes read differ from those written";
}

TEST(LoadReadLoop, ReadsEveryPieceIntoItsPlace) {
    const ReadCase cases[] = {
        {"exactly what was written, in 33 pieces", 50 * 64 + 32, 50 * 64 + 32},
        {"more than was written: the end of the file stops it", 50 * 64 + 32, 60 * 64},
        {"one piece and a part", 164, 164},
    };
    for (const ReadCase& test : cases) {
        SCOPED_TRACE(test.what);
        expect_everything_read(test, read_through_pipe(test, nullptr));
    }
}

std::atomic<int> interruptions{0};

void count_interruption(int) {
    interruptions.fetch_add(1);
}

// Once the reader sleeps in its read of the empty pipe, a signal interrupts that read. The
// piece goes in only after the handler has run: data already there when the reader wakes would
// let the read complete instead of failing.
void interrupt_the_waiting_read(pid_t reader, const std::atomic<bool>& reader_done) {
    while (!is_asleep(reader)) {
        if (reader_done) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const int handled_before = interruptions.load();
    tgkill(getpid(), reader, SIGUSR1);
    while (interruptions.load() == handled_before && !reader_done) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

TEST(LoadReadLoop, GoesOnAfterReadsThatASignalInterrupts) {
    // With a handler installed without SA_RESTART, as a library or an embedding program may
    // install one, the signal makes the waiting read fail with EINTR instead of going on.
    struct sigaction counting {};
    counting.sa_handler = count_interruption;
    sigemptyset(&counting.sa_mask);
    counting.sa_flags = 0;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &counting, &before), 0);
    interruptions = 0;
    const ReadCase test{"ten pieces, each after an interrupted read", 964, 964};
    const Read read = read_through_pipe(test, interrupt_the_waiting_read);
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(interruptions.load(), 10); // every piece came after a signal
    expect_everything_read(test, read);
}

} // namespace
