// The conversion sixteen bytes at a time with SSE2, which every x86-64 processor has. The
// letters follow two ranges with one gain each; the last row of code page 866 has no such rule,
// and its bytes, rare in text, go through the table afterwards.
#include "records/recode.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace {

// Bytes from `first` to `first` + `span` as all ones, others as zero: an unsigned range test,
// since a byte below `first` wraps above `span` and saturates to a non-zero excess.
__m128i in_range(__m128i bytes, char first, char span) {
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(first));
    return _mm_cmpeq_epi8(_mm_subs_epu8(offset, _mm_set1_epi8(span)), _mm_setzero_si128());
}

// Converts the letters among the bytes at `at` that `texts` marks and returns a bit for each
// marked byte of the last row (0xF0..0xFF), which it leaves as read: neither gain range holds
// it, so the table later converts it once, by its value as read.
std::uint32_t recode_16_at(char* at, __m128i texts) {
    auto* lane = reinterpret_cast<__m128i*>(at);
    const __m128i bytes = _mm_loadu_si128(lane);
    const __m128i gain = _mm_or_si128(
        _mm_and_si128(in_range(bytes, static_cast<char>(0x80), 0x2F), _mm_set1_epi8(0x40)),
        _mm_and_si128(in_range(bytes, static_cast<char>(0xE0), 0x0F), _mm_set1_epi8(0x10)));
    _mm_storeu_si128(lane, _mm_add_epi8(bytes, _mm_and_si128(gain, texts)));
    const __m128i last_row = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(-16)), bytes);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(last_row, texts)));
}

// The table's conversion of the bytes at `at` whose bits `marked` holds.
void recode_marked_by_table(char* at, std::uint64_t marked) {
    for (; marked != 0; marked &= marked - 1) {
        recode_text_by_table(at + std::countr_zero(marked), 1);
    }
}

} // namespace

void recode_text(char* bytes, std::size_t length) {
    const __m128i every_byte = _mm_set1_epi8(-1);
    std::size_t at = 0;
    for (; at + 16 <= length; at += 16) {
        if (const std::uint32_t last_row = recode_16_at(bytes + at, every_byte); last_row != 0) {
            recode_marked_by_table(bytes + at, last_row);
        }
    }
    recode_text_by_table(bytes + at, length - at);
}

// A record is four lanes of 16 bytes: full_name fills the first two and lawyer the last, and
// the third holds sum (32, 33) and date (34..41), which stay, before lawyer's first six bytes.
// One test a record finds the last row's bytes, in few records of most files.
void recode_record_texts(Record* records, std::int32_t count) {
    static_assert(sizeof(Record) == 64 && offsetof(Record, lawyer) == 42);
    const __m128i every_byte = _mm_set1_epi8(-1);
    const __m128i lawyer_start =
        _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1);
    auto* bytes = reinterpret_cast<char*>(records);
    for (std::int32_t i = 0; i < count; ++i, bytes += sizeof(Record)) {
        const std::uint64_t last_row = std::uint64_t{recode_16_at(bytes, every_byte)} |
                                       std::uint64_t{recode_16_at(bytes + 16, every_byte)} << 16 |
                                       std::uint64_t{recode_16_at(bytes + 32, lawyer_start)} << 32 |
                                       std::uint64_t{recode_16_at(bytes + 48, every_byte)} << 48;
        if (last_row != 0) {
            recode_marked_by_table(bytes, last_row);
        }
    }
}
