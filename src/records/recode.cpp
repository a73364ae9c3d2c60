// The recode's table, and the choice between it and the vector form (recode_x86_64.cpp), which
// a build holds where DEPOSITORS_RECODE_VECTOR is set.
#include "records/recode.h"
#include "records/record_store.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<unsigned char, 256> make_dos_to_windows_table() {
    std::array<unsigned char, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned converted = value;
        if (value >= 0x80 && value <= 0xAF) {
            converted = value + 0x40;
        } else if (value >= 0xE0 && value <= 0xEF) {
            converted = value + 0x10;
        } else if (value >= 0xF0) {
            converted = last_row_in_windows_1251[value - 0xF0];
        }
        table[value] = static_cast<unsigned char>(converted);
    }
    return table;
}

constexpr std::array<unsigned char, 256> dos_to_windows = make_dos_to_windows_table();

} // namespace

// Each byte is looked up once, by its value as read; the bytes are loaded and stored eight at a
// time, so that beside the lookups one load and one store serve eight bytes, not eight each.
void recode_dos_cyrillic(char* bytes, std::size_t length) {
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

void recode_record_texts_by_table(Record* records, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        recode_dos_cyrillic(records[i].full_name, sizeof records[i].full_name);
        recode_dos_cyrillic(records[i].lawyer, sizeof records[i].lawyer);
    }
}

bool recode_vector_available() {
#if defined(DEPOSITORS_RECODE_VECTOR)
    static const bool available = __builtin_cpu_supports("ssse3") != 0;
    return available;
#else
    return false;
#endif
}

void recode_record_texts(Record* records, std::int32_t count) {
#if defined(DEPOSITORS_RECODE_VECTOR)
    if (recode_vector_available()) {
        recode_record_texts_by_vector(records, count);
        return;
    }
#endif
    recode_record_texts_by_table(records, count);
}
