// Code page 866 to Windows-1251 for loaded text: А..п (0x80..0xAF) gain 0x40, р..я (0xE0..0xEF)
// gain 0x10, and the last row (0xF0..0xFF: Ё, ё, Є, є, Ї, ї, Ў, ў, °, ·, №, ¤, no-break space)
// becomes the Windows-1251 byte of the same character. Every other byte keeps its value: ASCII;
// ∙ (0xF9), √ (0xFB) and ■ (0xFE), which Windows-1251 lacks, and which therefore show as щ, ы
// and ю; and the box drawing 0xB0..0xDF, which shows as °, ±, І and their row (0xB0..0xBF) and
// as А..Я (0xC0..0xDF). Each byte is converted once, by its value as read. recode.cpp holds the
// table and the choice of form, recode_x86_64.cpp the vector form.
#pragma once

#include "records/record.h"

#include <cstddef>
#include <cstdint>

// Code page 866's last row by its low four bits: the Windows-1251 byte of the same character,
// or the byte itself for the three characters Windows-1251 lacks (0xF9, 0xFB, 0xFE).
inline constexpr unsigned char last_row_in_windows_1251[16] = {
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0xF9, 0xB7, 0xFB, 0xB9, 0xA4, 0xFE, 0xA0,
};

// Converts the code page 866 text among `length` bytes to Windows-1251, in place, each byte
// once, by its value as read, through the table.
void recode_dos_cyrillic(char* bytes, std::size_t length);

// The conversion the loader runs, over whole records: of each record full_name and lawyer; sum
// and date stay as they are. Sixteen bytes at a time with SSSE3 where the build holds the vector
// form (x86-64) and the processor has SSSE3; through the table everywhere else.
void recode_record_texts(Record* records, std::int32_t count);

// Through a table, eight bytes loaded and stored at a time: each of a record's two texts by
// recode_dos_cyrillic. The whole conversion where no vector form runs, and the reference that
// the vector form is tested against.
void recode_record_texts_by_table(Record* records, std::int32_t count);

// The vector form, in builds for x86-64 only, on processors with SSSE3 only.
void recode_record_texts_by_vector(Record* records, std::int32_t count);

// Whether recode_record_texts runs the vector form: where the build holds it and the processor
// has SSSE3. Open to the tests, which check it against the processor, so that a wrong "no"
// cannot pass unseen.
bool recode_vector_available();
