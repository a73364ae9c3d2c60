// The conversion on processors without a vector form of it: the table (recode_table.cpp).
#include "records/recode.h"

void recode_record_texts(Record* records, std::int32_t count) {
    recode_record_texts_by_table(records, count);
}

bool recode_vector_available() {
    return false;
}
