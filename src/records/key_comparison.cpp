#include "records/key_comparison.h"

#include "records/record_store.h"

#include <cstring>

namespace {

std::int32_t sign_of(int difference) { return (difference > 0) - (difference < 0); }

// strcmp orders by unsigned char, as the keys must.
std::int32_t compare_texts(const char* first, const char* second) {
    return sign_of(std::strcmp(first, second));
}

// Each key is produced in field_scratch and copied out before the next one overwrites it.
template <int width>
std::int32_t compare_field_keys(const char* first_field, const char* second_field) {
    constexpr auto key_size = static_cast<std::size_t>(width) + 1;
    char first_key[key_size];
    char second_key[key_size];
    std::memcpy(first_key, trimmed_field_text(first_field, width), key_size);
    std::memcpy(second_key, trimmed_field_text(second_field, width), key_size);
    return compare_texts(first_key, second_key);
}

} // namespace

std::int32_t compare_names(const Record* a, const Record* b) {
    return compare_field_keys<name_key_width>(a->full_name, b->full_name);
}

std::int32_t compare_lawyers(const Record* a, const Record* b) {
    return compare_field_keys<lawyer_key_width>(a->lawyer, b->lawyer);
}

std::int32_t compare_lawyer_to_text(const Record* record, const char* text) {
    char key[static_cast<std::size_t>(lawyer_key_width) + 1];
    std::memcpy(key, trimmed_field_text(record->lawyer, lawyer_key_width), sizeof key);
    return compare_texts(key, text);
}
