// The conversion on processors without a vector form of it: the table (recode_table.cpp).
#include "records/recode.h"
#include "records/record_store.h"

void recode_dos_cyrillic(char* bytes, std::size_t length) {
    recode_text_by_table(bytes, length);
}

void recode_record_texts(Record* records, std::int32_t count) {
    recode_record_texts_by_table(records, count);
}
