// Code page 866 to Windows-1251 for the Cyrillic letters of loaded text: А..п (0x80..0xAF) gain
// 0x40 and р..я (0xE0..0xEF) gain 0x10; every other byte, Ё and ё (0xF0, 0xF1) included, stays.
// Each byte is converted once, by its value as read.
#pragma once

#include "records/record.h"

#include <cstddef>
#include <cstdint>

// One byte at a time through a table: the reference for the vector code, its tail, and the
// whole conversion on processors without one (recode_table.cpp).
void recode_text_by_table(char* bytes, std::size_t length);
void recode_record_texts_by_table(Record* records, std::int32_t count);

// The conversion the loader uses: sixteen bytes at a time with SSE2 on x86-64
// (recode_x86_64.cpp), the table elsewhere (recode_portable.cpp).
void recode_text(char* bytes, std::size_t length);
// full_name and lawyer of each record; sum and date stay as they are.
void recode_record_texts(Record* records, std::int32_t count);
