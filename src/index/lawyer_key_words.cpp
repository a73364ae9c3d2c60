#include "index/lawyer_key_words.h"

#include "records/key_comparison.h"

#include <bit>
#include <cstddef>
#include <cstring>

// Word by word, as key_comparison.cpp compares: finding the key's length there and copying its
// bytes made the whole build at 100 skewed lawyers 1.5 times as slow (30 against 20 ms).
namespace {

static_assert(lawyer_key_width == 21, "the key is read as 8 + 8 + 5 bytes");

constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t high_bits = 0x8080808080808080u;
constexpr std::uint64_t blanks = 0x2020202020202020u;
// The third word holds key bytes 16 to 20 in its five low bytes; the top three are no key bytes.
constexpr std::uint64_t five_high_bits = 0x0000008080808080u;

std::uint64_t little_endian_word(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word); // record.h: this layout is little-endian
    return word;
}

// 0x80 in each byte of `word` that is not zero, 0 in each that is; exact, as no byte carries.
std::uint64_t nonzero_bytes(std::uint64_t word) {
    return (((word & low_seven) + low_seven) | word) & high_bits;
}

// Ones in the first `bytes` bytes (0 to 8 and beyond) of a little-endian word.
std::uint64_t first_bytes(std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

std::uint64_t byte_swapped(std::uint64_t word) {
    word = ((word & 0x00FF00FF00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FF00FF00FFu);
    word = ((word & 0x0000FFFF0000FFFFu) << 16) | ((word >> 16) & 0x0000FFFF0000FFFFu);
    return (word << 32) | (word >> 32);
}

std::size_t at_marked(std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

std::size_t after_last_marked(std::uint64_t marks) {
    return static_cast<std::size_t>(63 - std::countl_zero(marks)) / 8 + 1;
}

// The key's length in the three words: up to the first zero byte or, with none, all but the
// trailing blanks, never less than 1.
std::size_t key_length(std::uint64_t first, std::uint64_t second, std::uint64_t third) {
    const std::uint64_t zeros[] = {~nonzero_bytes(first) & high_bits,
                                   ~nonzero_bytes(second) & high_bits,
                                   ~nonzero_bytes(third) & five_high_bits};
    for (std::size_t word = 0; word < 3; ++word) {
        if (zeros[word] != 0) {
            return 8 * word + at_marked(zeros[word]);
        }
    }
    const std::uint64_t non_blanks[] = {nonzero_bytes(first ^ blanks),
                                        nonzero_bytes(second ^ blanks),
                                        nonzero_bytes(third ^ blanks) & five_high_bits};
    for (std::size_t word = 3; word-- > 0;) {
        if (non_blanks[word] != 0) {
            return 8 * word + after_last_marked(non_blanks[word]);
        }
    }
    return 1; // only blanks: the first of them stays
}

} // namespace

LawyerKeyWords lawyer_key_words(const Record* record) {
    const char* lawyer = record->lawyer;
    const std::uint64_t first = little_endian_word(lawyer);
    const std::uint64_t second = little_endian_word(lawyer + 8);
    // Bytes 13 to 20, of which 16 to 20 are kept: bytes 21 and on are no part of the key.
    const std::uint64_t third = little_endian_word(lawyer + 13) >> 24;
    const std::size_t length = key_length(first, second, third);
    return LawyerKeyWords{{byte_swapped(first & first_bytes(length)),
                           byte_swapped(second & first_bytes(length < 8 ? 0 : length - 8)),
                           byte_swapped(third & first_bytes(length < 16 ? 0 : length - 16))}};
}
