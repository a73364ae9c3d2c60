#include "records/record_store.h"

#include "records/allocation.h"
#include "records/data_file.h"
#include "records/recode.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

RecordStore record_store;
char field_scratch[100];

namespace {

// The records are read in pieces of this size, each recoded and reported once it is in, so that
// a person waiting for a large file can be shown how far the load has come. Smaller pieces
// made the load no faster.
constexpr std::size_t piece_size = std::size_t{64} << 20;
static_assert(piece_size % record_size == 0, "a piece holds whole records");

// The one cause that both platforms find, each at its own step: Windows at the open, POSIX
// systems in the descriptor's facts.
constexpr const char* is_a_directory = "is a directory";

LoadResult failure(std::string cause) {
    return LoadResult{false, std::move(cause)};
}

// A load of `size` bytes that succeeded: the bytes after its last whole record were not loaded.
LoadResult success(std::uintmax_t size) {
    LoadResult loaded;
    loaded.ignored_bytes = static_cast<int>(size % record_size);
    return loaded;
}

// The one block of `store`, for `whole_records` records, refused from the count alone when
// record_count cannot hold it; no block for no records. Without memory for it the load fails
// with its own message, which names the file's size in records, instead of ending the program.
LoadResult obtain_block(std::uintmax_t whole_records, RecordStore& store) {
    if (whole_records > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
        return failure("too large: more than 2147483647 records");
    }
    store.record_count = static_cast<std::int32_t>(whole_records);
    if (store.record_count == 0) {
        return LoadResult{};
    }
    store.records = static_cast<Record*>(
        obtain_large_block(static_cast<std::size_t>(store.record_count), record_size));
    if (store.records == nullptr) {
        return failure("not enough memory for " + std::to_string(store.record_count) + " records");
    }
    return LoadResult{};
}

// Fills the block piece by piece; the empty string, or why the read failed.
std::string read_pieces(int descriptor, RecordStore& loaded, ProgressReport progress) {
    const std::size_t bytes = static_cast<std::size_t>(loaded.record_count) * record_size;
    char* const block = reinterpret_cast<char*>(loaded.records);
    for (std::size_t offset = 0; offset < bytes; offset += piece_size) {
        const std::size_t length = std::min(piece_size, bytes - offset);
        const ReadOutcome read = read_fully(descriptor, block + offset, length);
        if (read.delivered != length) {
            return read.error != 0 ? std::strerror(read.error)
                                   : "the file became shorter while it was read";
        }
        const auto first = static_cast<std::int32_t>(offset / record_size);
        const auto count = static_cast<std::int32_t>(length / record_size);
        recode_record_texts(loaded.records + first, count);
        if (progress != nullptr) {
            progress(first + count, loaded.record_count);
        }
    }
    return {};
}

} // namespace

ReadOutcome read_fully(int descriptor, char* into, std::size_t length) {
    ReadOutcome outcome;
    while (outcome.delivered < length) {
        const std::size_t wanted = std::min(length - outcome.delivered, largest_read);
        const std::ptrdiff_t got = platform_read_once(descriptor, into + outcome.delivered, wanted);
        if (got <= 0) {
            outcome.error = got < 0 ? errno : 0;
            break;
        }
        outcome.delivered += static_cast<std::size_t>(got);
    }
    return outcome;
}

LoadResult load_records(ProgressReport progress) {
    record_store = RecordStore{};
    // Opened once, read-only: nothing is ever written, so a file without write permission
    // works too. Everything after the open asks the descriptor, never the name again.
    const OpenedFile opened = platform_open_for_reading(data_file_name);
    if (opened.descriptor < 0) {
        // A directory fails here on Windows only; elsewhere the descriptor's facts tell it.
        LoadResult refused =
            failure(opened.error == EISDIR ? is_a_directory : std::strerror(opened.error));
        refused.missing = opened.error == ENOENT;
        return refused;
    }
    LoadResult loaded = load_records_from_descriptor(opened.descriptor, progress);
    platform_close(opened.descriptor);
    return loaded;
}

LoadResult load_records_from_descriptor(int descriptor, ProgressReport progress) {
    record_store = RecordStore{};
    const FileFacts facts = platform_facts_of(descriptor);
    if (facts.error != 0) {
        return failure(std::strerror(facts.error));
    }
    if (facts.kind == FileKind::directory) {
        return failure(is_a_directory);
    }
    if (facts.kind != FileKind::regular) {
        return failure("not a regular file");
    }
    if (const int error = platform_clear_nonblocking(descriptor); error != 0) {
        return failure(std::strerror(error));
    }

    RecordStore loaded;
    if (LoadResult obtained = obtain_block(facts.size / record_size, loaded); !obtained.ok) {
        return obtained;
    }
    if (std::string cause = read_pieces(descriptor, loaded, progress); !cause.empty()) {
        release_large_block(loaded.records);
        return failure(std::move(cause));
    }
    record_store = loaded;
    return success(facts.size);
}

LoadResult load_records_from_memory(const char* bytes, std::size_t size) {
    record_store = RecordStore{};
    // A block of its own; one smaller than a huge page is exactly as large as the records, so
    // that a sanitizer sees every access past the last record of a fuzzer's or a test's store.
    RecordStore loaded;
    if (LoadResult obtained = obtain_block(size / record_size, loaded); !obtained.ok) {
        return obtained;
    }
    if (loaded.record_count > 0) {
        std::memcpy(loaded.records, bytes,
                    static_cast<std::size_t>(loaded.record_count) * record_size);
        recode_record_texts(loaded.records, loaded.record_count);
    }
    record_store = loaded;
    return success(size);
}

std::string data_file_folder() {
    return platform_current_folder();
}

void release_records() {
    release_large_block(record_store.records);
    record_store = RecordStore{};
}

const char* field_text(const char* source, int width) {
    const auto length = static_cast<std::size_t>(width);
    std::memcpy(field_scratch, source, length);
    field_scratch[length] = '\0';
    return field_scratch;
}

const char* trimmed_field_text(const char* source, int width) {
    field_text(source, width);
    for (int position = width - 1; position >= 1 && field_scratch[position] == ' '; --position) {
        field_scratch[position] = '\0';
    }
    return field_scratch;
}
