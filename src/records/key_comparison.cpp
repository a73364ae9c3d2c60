#include "records/key_comparison.h"

#include "records/record_store.h"

#include <cstring>

namespace {

// strcmp compares as unsigned bytes; only its sign is kept.
std::int32_t compare_texts(const char* a, const char* b) {
    const int order = std::strcmp(a, b);
    return (order > 0) - (order < 0);
}

// The key of a field of `width` bytes, copied out of field_scratch before the next field text
// overwrites it.
template <int width> struct CopiedKey {
    char text[static_cast<std::size_t>(width) + 1];

    explicit CopiedKey(const char* field) {
        std::memcpy(text, trimmed_field_text(field, width), sizeof text);
    }
};

} // namespace

std::int32_t compare_names(const Record* a, const Record* b) {
    const CopiedKey<name_key_width> key_a(a->full_name);
    const CopiedKey<name_key_width> key_b(b->full_name);
    return compare_texts(key_a.text, key_b.text);
}

std::int32_t compare_lawyers(const Record* a, const Record* b) {
    const CopiedKey<lawyer_key_width> key_a(a->lawyer);
    const CopiedKey<lawyer_key_width> key_b(b->lawyer);
    return compare_texts(key_a.text, key_b.text);
}

std::int32_t compare_lawyer_to_text(const Record* record, const char* text) {
    return compare_texts(trimmed_field_text(record->lawyer, lawyer_key_width), text);
}
