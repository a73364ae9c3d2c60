#include "records/record_store.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

RecordStore record_store;
char field_scratch[100];

namespace {

// Code page 866 to Windows-1251 for the Cyrillic letters: А..п (0x80..0xAF) gain 0x40 and
// р..я (0xE0..0xEF) gain 0x10; every other byte, Ё and ё (0xF0, 0xF1) included, stays.
constexpr std::array<unsigned char, 256> make_dos_to_windows_table() {
    std::array<unsigned char, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned converted = value;
        if (value >= 0x80 && value <= 0xAF) {
            converted = value + 0x40;
        } else if (value >= 0xE0 && value <= 0xEF) {
            converted = value + 0x10;
        }
        table[value] = static_cast<unsigned char>(converted);
    }
    return table;
}

constexpr std::array<unsigned char, 256> dos_to_windows = make_dos_to_windows_table();

LoadResult failure(std::string cause) {
    return LoadResult{false, std::move(cause)};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Each byte is looked up once, by its value as read; the bytes are loaded and stored eight at a
// time, a third of the memory operations of a byte loop.
inline void recode_in_place(char* bytes, std::size_t length) {
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= length; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        std::uint64_t recoded = 0;
        for (unsigned shift = 0; shift < 64; shift += 8) {
            recoded |= std::uint64_t{dos_to_windows[(word >> shift) & 0xFFu]} << shift;
        }
        std::memcpy(bytes + at, &recoded, sizeof recoded);
    }
    for (; at < length; ++at) {
        bytes[at] = static_cast<char>(dos_to_windows[static_cast<unsigned char>(bytes[at])]);
    }
}

// The text fields of a freshly read block are converted once, before anyone sees a record.
void recode_block(Record* block, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        recode_in_place(block[i].full_name, sizeof block[i].full_name);
        recode_in_place(block[i].lawyer, sizeof block[i].lawyer);
    }
}

// The one block for `whole_records` records, refused from the count alone when record_count
// cannot hold it; no block for no records.
LoadResult obtain_block(std::uintmax_t whole_records, RecordStore& block) {
    if (whole_records > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
        return failure("too large: more than 2147483647 records");
    }
    block.record_count = static_cast<std::int32_t>(whole_records);
    if (block.record_count == 0) {
        return LoadResult{};
    }
    block.records = static_cast<Record*>(
        std::malloc(static_cast<std::size_t>(block.record_count) * record_size));
    if (block.records == nullptr) {
        return failure("not enough memory for " + std::to_string(block.record_count) + " records");
    }
    return LoadResult{};
}

} // namespace

void recode_dos_cyrillic(char* bytes, std::size_t length) {
    recode_in_place(bytes, length);
}

LoadResult load_records() {
    record_store = RecordStore{};
    const std::filesystem::path path{data_file_name};

    // The type is checked by name before opening, so a FIFO or a device never blocks the open.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        return failure(error.message());
    }
    if (std::filesystem::is_directory(status)) {
        return failure("is a directory");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return failure("not a regular file");
    }

    // Read-only: nothing is ever written, so a file without write permission works too.
    std::unique_ptr<std::FILE, FileCloser> file{std::fopen(data_file_name, "rb")};
    if (!file) {
        return failure(std::strerror(errno));
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return failure(error.message());
    }

    RecordStore loaded;
    if (LoadResult obtained = obtain_block(size / record_size, loaded); !obtained.ok) {
        return obtained;
    }
    const auto count = static_cast<std::size_t>(loaded.record_count);
    if (count > 0 && std::fread(loaded.records, record_size, count, file.get()) != count) {
        const bool read_failed = std::ferror(file.get()) != 0;
        const int read_error = errno;
        std::free(loaded.records);
        return failure(read_failed ? std::strerror(read_error)
                                   : "the file became shorter while it was read");
    }
    file.reset();

    recode_block(loaded.records, loaded.record_count);
    record_store = loaded;
    return LoadResult{};
}

LoadResult load_records_from_memory(const char* bytes, std::size_t size) {
    record_store = RecordStore{};
    // A block of its own, exactly as large as the records, so that a sanitizer sees every
    // access past the last record.
    RecordStore loaded;
    if (LoadResult obtained = obtain_block(size / record_size, loaded); !obtained.ok) {
        return obtained;
    }
    if (loaded.record_count > 0) {
        std::memcpy(loaded.records, bytes,
                    static_cast<std::size_t>(loaded.record_count) * record_size);
        recode_block(loaded.records, loaded.record_count);
    }
    record_store = loaded;
    return LoadResult{};
}

void release_records() {
    std::free(record_store.records);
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
