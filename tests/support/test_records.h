// Records built in a test: text fields given as byte strings and padded with blanks.
#pragma once

#include "records/record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

// Copies `text` into the field and fills the rest with blanks; a longer text is cut.
template <std::size_t width> void fill_field(char (&field)[width], std::string_view text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

inline Record make_record(std::string_view full_name, std::string_view lawyer,
                          std::uint16_t sum = 0, std::string_view date = "01.01.99") {
    Record record{};
    fill_field(record.full_name, full_name);
    record.sum = sum;
    fill_field(record.date, date);
    fill_field(record.lawyer, lawyer);
    return record;
}

// Bytes that matter to the trimming and the order of keys: the terminator, a blank, a byte
// below the blank, letters on both sides of 0x80, a Cyrillic small letter and the extremes.
inline constexpr std::array<char, 9> telling_bytes = {'\0',   ' ',    '\x01', 'A',   'a',
                                                      '\x7f', '\xc0', '\xe0', '\xff'};
