// Code page 866 to Windows-1251 for the Cyrillic letters of loaded text: А..п (0x80..0xAF) gain
// 0x40 and р..я (0xE0..0xEF) gain 0x10; every other byte, Ё and ё (0xF0, 0xF1) included, stays.
// Each byte is converted once, by its value as read.
#pragma once

#include "records/record.h"

#include <cstddef>
#include <cstdint>

// One byte at a time through a table: the reference for the vector code and the path of
// processors without it.
void recode_text_portable(char* bytes, std::size_t length);
void recode_record_texts_portable(Record* records, std::int32_t count);

// The same conversion, sixteen bytes at a time where the processor has SSE2.
void recode_text(char* bytes, std::size_t length);
// full_name and lawyer of each record; sum and date stay as they are.
void recode_record_texts(Record* records, std::int32_t count);
