#include "records/padded_key.h"

#include "records/key_comparison.h"

#include <bit>
#include <cstring>

// The field is read a word at a time and its key's end found with bit masks: the tree build
// computes the lawyer key of every record of the file, and with a byte loop to find the length
// and a copy of the bytes the whole build took 1.5 times as long.
namespace {

constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t high_bits = 0x8080808080808080u;
constexpr std::uint64_t blanks = 0x2020202020202020u;

std::uint64_t little_endian_word(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word); // record.h: this layout is little-endian
    return word;
}

// 0x80 in each byte of `word` that is not zero, 0 in each that is; exact, as no byte carries.
std::uint64_t nonzero_bytes(std::uint64_t word) {
    return (((word & low_seven) + low_seven) | word) & high_bits;
}

// Ones in the first `bytes` bytes (0 to 8, and beyond) of a little-endian word.
constexpr std::uint64_t first_bytes(std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

std::uint64_t byte_swapped(std::uint64_t word) {
    word = ((word & 0x00FF00FF00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FF00FF00FFu);
    word = ((word & 0x0000FFFF0000FFFFu) << 16) | ((word >> 16) & 0x0000FFFF0000FFFFu);
    return (word << 32) | (word >> 32);
}

std::size_t first_marked(std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

std::size_t after_last_marked(std::uint64_t marks) {
    return static_cast<std::size_t>(63 - std::countl_zero(marks)) / 8 + 1;
}

// The padded key of a field of `width` bytes (8 to 32). The last word is read so that it ends
// with the field's last byte, then shifted down: no byte past the field is read.
template <std::size_t width> PaddedKey padded_key_of(const char* field) {
    static_assert(width >= 8 && width <= 32);
    constexpr std::size_t word_count = (width + 7) / 8;
    constexpr std::size_t missing_bytes = 8 * word_count - width;
    constexpr std::uint64_t last_word_bytes = first_bytes(8 - missing_bytes) & high_bits;

    std::uint64_t words[4]{};
    std::uint64_t in_field[4]{}; // 0x80 in each byte that belongs to the field
    for (std::size_t w = 0; w + 1 < word_count; ++w) {
        words[w] = little_endian_word(field + 8 * w);
        in_field[w] = high_bits;
    }
    words[word_count - 1] = little_endian_word(field + width - 8) >> (8 * missing_bytes);
    in_field[word_count - 1] = last_word_bytes;

    // The text ends at its first zero byte; a field without one loses its trailing blanks,
    // down to its first byte, which always stays.
    std::size_t length = 0;
    bool has_zero = false;
    for (std::size_t w = 0; w < word_count && !has_zero; ++w) {
        if (const std::uint64_t zeros = ~nonzero_bytes(words[w]) & in_field[w]; zeros != 0) {
            length = 8 * w + first_marked(zeros);
            has_zero = true;
        }
    }
    if (!has_zero) {
        length = 1;
        for (std::size_t w = word_count; w-- > 0;) {
            if (const std::uint64_t kept = nonzero_bytes(words[w] ^ blanks) & in_field[w];
                kept != 0) {
                length = 8 * w + after_last_marked(kept);
                break;
            }
        }
    }

    PaddedKey key{};
    for (std::size_t w = 0; w < word_count; ++w) {
        const std::size_t bytes_here = length > 8 * w ? length - 8 * w : 0;
        key.words[w] = byte_swapped(words[w] & first_bytes(bytes_here));
    }
    return key;
}

} // namespace

PaddedKey padded_name_key(const Record* record) {
    return padded_key_of<static_cast<std::size_t>(name_key_width)>(record->full_name);
}

PaddedKey padded_lawyer_key(const Record* record) {
    return padded_key_of<static_cast<std::size_t>(lawyer_key_width)>(record->lawyer);
}
