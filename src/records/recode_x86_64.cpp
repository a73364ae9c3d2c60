// The conversion sixteen bytes at a time with SSSE3, chosen at run time: nearly every x86-64
// processor has it, and one without takes the table. Two byte shuffles look up each byte's gain,
// one by its high four bits (its row of 16 values: А..п gain 0x40, р..я 0x10) and one by its low
// four bits for the last row, whose characters follow no rule. No branch depends on the text, so
// names with ё cost the same as names without.
#include "records/recode.h"

#include <immintrin.h>

#include <array>
#include <cstddef>

namespace {

// The gain of each column of the last row: its Windows-1251 byte less its code page 866 byte.
constexpr std::array<char, 16> last_row_gains = [] {
    std::array<char, 16> gains{};
    for (unsigned column = 0; column < 16; ++column) {
        gains[column] = static_cast<char>(last_row_in_windows_1251[column] - (0xF0 + column));
    }
    return gains;
}();

// Converts the bytes of the 16 at `at` that `texts` marks; the others keep their value.
[[gnu::target("ssse3")]] void recode_16_at(char* at, __m128i texts) {
    auto* lane = reinterpret_cast<__m128i*>(at);
    const __m128i bytes = _mm_loadu_si128(lane);
    const __m128i four_bits = _mm_set1_epi8(0x0F);
    const __m128i row = _mm_and_si128(_mm_srli_epi16(bytes, 4), four_bits);
    const __m128i column = _mm_and_si128(bytes, four_bits);
    const __m128i row_gains =
        _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0, 0, 0, 0x10, 0);
    const __m128i in_last_row = _mm_cmpeq_epi8(row, four_bits);
    const __m128i last_row_gain = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_row_gains.data())), column);
    const __m128i gain =
        _mm_or_si128(_mm_shuffle_epi8(row_gains, row), _mm_and_si128(in_last_row, last_row_gain));
    _mm_storeu_si128(lane, _mm_add_epi8(bytes, _mm_and_si128(gain, texts)));
}

} // namespace

// A record is four lanes of 16 bytes: full_name fills the first two and lawyer the last, and
// the third holds sum (32, 33) and date (34..41), which stay, before lawyer's first six bytes.
[[gnu::target("ssse3")]] void recode_record_texts_by_vector(Record* records, std::int32_t count) {
    static_assert(sizeof(Record) == 64 && offsetof(Record, lawyer) == 42);
    const __m128i every_byte = _mm_set1_epi8(-1);
    const __m128i lawyer_start =
        _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1);
    auto* bytes = reinterpret_cast<char*>(records);
    for (std::int32_t i = 0; i < count; ++i, bytes += sizeof(Record)) {
        recode_16_at(bytes, every_byte);
        recode_16_at(bytes + 16, every_byte);
        recode_16_at(bytes + 32, lawyer_start);
        recode_16_at(bytes + 48, every_byte);
    }
}
