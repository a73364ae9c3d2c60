// The platform's side of the data file: one open, then the facts and the bytes of the file so
// opened, and the name of the folder it is looked for in. data_file_posix.cpp and
// data_file_windows.cpp; nothing outside records/ and its tests includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Windows opens no directory as a file and says only EACCES, so its form looks at the name after
// the refusal and reports a directory as EISDIR. A POSIX system opens a directory for reading,
// and the facts of the descriptor (platform_facts_of) tell it instead.
struct OpenedFile {
    int descriptor = -1; // -1 when the open failed
    int error = 0;       // why it failed
};

// Opens `name` for reading only, without waiting on a FIFO or a device that has no data yet.
OpenedFile platform_open_for_reading(const char* name);
void platform_close(int descriptor);

enum class FileKind { regular, directory, other };

struct FileFacts {
    int error = 0; // 0, or why the descriptor could not be looked at
    FileKind kind = FileKind::other;
    std::uintmax_t size = 0; // in bytes, for a regular file
};

// What the descriptor refers to: the file that was opened, whatever its name now names.
FileFacts platform_facts_of(int descriptor);

// Clears O_NONBLOCK, which the open set, so that reads of the descriptor wait for their bytes
// again; 0, or the error number. Nothing to do where the open never sets it (Windows).
int platform_clear_nonblocking(int descriptor);

// One read of at most `wanted` bytes (at most largest_read) at the descriptor's position, made
// again when a signal interrupts it: the bytes read, 0 at the end of the file, or -1 with errno
// set. Linux reads at most about 2 GiB at once, and Windows' _read counts in an int.
inline constexpr std::size_t largest_read = std::size_t{1} << 30;
std::ptrdiff_t platform_read_once(int descriptor, char* into, std::size_t wanted);

struct ReadOutcome {
    std::size_t delivered = 0;
    int error = 0; // 0 when the reads ended at `length` or at the end of the file
};

// Reads `length` bytes from the descriptor's position by platform_read_once, over short reads,
// and stops early only at the end of the file or on an error. The same on every platform, so it
// lives with the load (record_store.cpp).
ReadOutcome read_fully(int descriptor, char* into, std::size_t length);

// The current directory's full name in UTF-8, or empty when it cannot be had.
std::string platform_current_folder();
