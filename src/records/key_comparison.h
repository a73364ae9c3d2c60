// The two orders of records: by full name and by lawyer, on unsigned Windows-1251 bytes.
#pragma once

#include "records/record.h"

#include <cstddef>
#include <cstdint>

// Both return exactly -1, 0 or +1: a's key before, equal to, or after b's (or text). Each
// comparison trims its keys through field_scratch and leaves it changed.
using RecordComparator = std::int32_t (*)(const Record* a, const Record* b);
using TextComparator = std::int32_t (*)(const Record* record, const char* text);

// The name key is full_name (32 bytes) without trailing blanks.
inline constexpr int name_key_width = 32;
// The lawyer key is the first 21 bytes of the 22-byte lawyer field without trailing blanks;
// the 22nd byte takes part in no comparison.
inline constexpr int lawyer_key_width = 21;

// The lookup of a typed lawyer. `text` is taken as given: not trimmed, not converted, not cut
// to 21 bytes.
std::int32_t compare_lawyer_to_text(const Record* record, const char* text);

// For the tests, the benchmarks and the fuzzers, as references: no step of the program calls
// these. The sort and the tree
// build compare padded keys instead (padded_key.h), which the tests prove to order the records
// exactly as these do; tree_insert, the tree build's reference, is given compare_lawyers.
std::int32_t compare_names(const Record* a, const Record* b);
std::int32_t compare_lawyers(const Record* a, const Record* b);
