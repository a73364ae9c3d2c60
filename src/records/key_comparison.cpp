#include "records/key_comparison.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The keys are compared where they lie in the records, never copied: the result is that of
// strcmp on the trimmed field texts, and field_scratch is left alone.
namespace {

constexpr auto name_width = static_cast<std::size_t>(name_key_width);
constexpr auto lawyer_width = static_cast<std::size_t>(lawyer_key_width);

std::int32_t byte_order(unsigned char first, unsigned char second) {
    return first < second ? -1 : 1;
}

// A key's length within its field: its text ends at the first zero byte; a field without one
// loses its trailing blanks, down to its first byte, which always stays.
template <std::size_t width> std::size_t key_length(const char* field) {
    if (const void* zero = std::memchr(field, '\0', width)) {
        return static_cast<std::size_t>(static_cast<const char*>(zero) - field);
    }
    std::size_t length = width;
    while (length > 1 && field[length - 1] == ' ') {
        --length;
    }
    return length;
}

std::uint64_t word_at(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// 0x80 in each byte of `word` that is not zero, 0 in each that is; exact, as no byte carries.
std::uint64_t nonzero_bytes(std::uint64_t word) {
    constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7Fu;
    return (((word & low_seven) + low_seven) | word) & ~low_seven;
}

// The first position below `width` where the fields differ or `a` holds a zero byte, or
// `width` when there is none; eight bytes at a time, the last word overlapping the one before.
// On this little-endian layout (record.h) the lowest marked byte is the first in memory.
template <std::size_t width> std::size_t first_difference_or_zero(const char* a, const char* b) {
    static_assert(width >= 8);
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::size_t offset = 0;; offset += 8) {
        const std::size_t start = offset + 8 <= width ? offset : width - 8;
        const std::uint64_t word_a = word_at(a + start);
        const std::uint64_t stops =
            nonzero_bytes(word_a ^ word_at(b + start)) | (~nonzero_bytes(word_a) & high_bits);
        if (stops != 0) {
            return start + static_cast<std::size_t>(std::countr_zero(stops)) / 8;
        }
        if (start + 8 >= width) {
            return width;
        }
    }
}

template <std::size_t width> std::int32_t compare_field_keys(const char* a, const char* b) {
    const std::size_t at = first_difference_or_zero<width>(a, b);
    if (at == width || a[at] == b[at]) {
        return 0; // the same bytes throughout, or both texts end at a zero byte here
    }
    const auto byte_a = static_cast<unsigned char>(a[at]);
    const auto byte_b = static_cast<unsigned char>(b[at]);
    // Without a blank here the bytes decide: a byte other than a blank or a zero lies inside
    // its key, and a zero ends its key right here, ordering it first, as its value 0 does.
    if (byte_a != ' ' && byte_b != ' ') {
        return byte_order(byte_a, byte_b);
    }
    // A blank may be trailing, where its key has already ended; the keys agree up to `at`.
    const std::size_t length_a = key_length<width>(a);
    const std::size_t length_b = key_length<width>(b);
    if (at < length_a && at < length_b) {
        return byte_order(byte_a, byte_b);
    }
    return (length_a > length_b) - (length_a < length_b);
}

} // namespace

std::int32_t compare_names(const Record* a, const Record* b) {
    return compare_field_keys<name_width>(a->full_name, b->full_name);
}

std::int32_t compare_lawyers(const Record* a, const Record* b) {
    return compare_field_keys<lawyer_width>(a->lawyer, b->lawyer);
}

std::size_t name_key_length(const Record* record) {
    return key_length<name_width>(record->full_name);
}

std::int32_t compare_lawyer_to_text(const Record* record, const char* text) {
    const char* key = record->lawyer;
    const std::size_t length = key_length<lawyer_width>(key);
    for (std::size_t at = 0; at < length; ++at) {
        if (key[at] != text[at]) { // the text's terminator orders before any byte of the key
            return byte_order(static_cast<unsigned char>(key[at]),
                              static_cast<unsigned char>(text[at]));
        }
    }
    return text[length] == '\0' ? 0 : -1;
}
