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

    const std::uintmax_t whole_records = size / record_size;
    if (whole_records > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
        return failure("too large: more than 2147483647 records");
    }
    const auto count = static_cast<std::int32_t>(whole_records);
    if (count == 0) {
        return LoadResult{};
    }

    auto* block = static_cast<Record*>(std::malloc(static_cast<std::size_t>(count) * record_size));
    if (block == nullptr) {
        return failure("not enough memory for " + std::to_string(count) + " records");
    }
    const std::size_t delivered =
        std::fread(block, record_size, static_cast<std::size_t>(count), file.get());
    if (delivered != static_cast<std::size_t>(count)) {
        const bool read_failed = std::ferror(file.get()) != 0;
        const int read_error = errno;
        std::free(block);
        return failure(read_failed ? std::strerror(read_error)
                                   : "the file became shorter while it was read");
    }
    file.reset();

    recode_block(block, count);
    record_store = RecordStore{block, count};
    return LoadResult{};
}

LoadResult load_records_from_memory(const char* bytes, std::size_t size) {
    record_store = RecordStore{};
    const std::size_t whole_records = size / record_size;
    if (whole_records > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return failure("too large: more than 2147483647 records");
    }
    const auto count = static_cast<std::int32_t>(whole_records);
    if (count == 0) {
        return LoadResult{};
    }
    // A block of its own, exactly as large as the records, so that a sanitizer sees every
    // access past the last record.
    auto* block = static_cast<Record*>(std::malloc(whole_records * record_size));
    if (block == nullptr) {
        return failure("not enough memory for " + std::to_string(count) + " records");
    }
    std::memcpy(block, bytes, whole_records * record_size);
    recode_block(block, count);
    record_store = RecordStore{block, count};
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
