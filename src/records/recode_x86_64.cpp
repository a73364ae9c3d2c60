// The conversion sixteen bytes at a time with SSE2, which every x86-64 processor has.
#include "records/recode.h"

#include <emmintrin.h>

namespace {

// Bytes from `first` to `first` + `span` as all ones, others as zero: an unsigned range test,
// since a byte below `first` wraps above `span` and saturates to a non-zero excess.
__m128i in_range(__m128i bytes, char first, char span) {
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(first));
    return _mm_cmpeq_epi8(_mm_subs_epu8(offset, _mm_set1_epi8(span)), _mm_setzero_si128());
}

// Converts the bytes of `lane` that `texts` marks; the others keep their value.
__m128i recode_lane(__m128i lane, __m128i texts) {
    const __m128i gain = _mm_or_si128(
        _mm_and_si128(in_range(lane, static_cast<char>(0x80), 0x2F), _mm_set1_epi8(0x40)),
        _mm_and_si128(in_range(lane, static_cast<char>(0xE0), 0x0F), _mm_set1_epi8(0x10)));
    return _mm_add_epi8(lane, _mm_and_si128(gain, texts));
}

void recode_16_at(char* at, __m128i texts) {
    auto* lane = reinterpret_cast<__m128i*>(at);
    _mm_storeu_si128(lane, recode_lane(_mm_loadu_si128(lane), texts));
}

} // namespace

void recode_text(char* bytes, std::size_t length) {
    const __m128i every_byte = _mm_set1_epi8(-1);
    std::size_t at = 0;
    for (; at + 16 <= length; at += 16) {
        recode_16_at(bytes + at, every_byte);
    }
    recode_text_by_table(bytes + at, length - at);
}

// A record is four lanes of 16 bytes: full_name fills the first two and lawyer the last, and
// the third holds sum (32, 33) and date (34..41), which stay, before lawyer's first six bytes.
void recode_record_texts(Record* records, std::int32_t count) {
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
