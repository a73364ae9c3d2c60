/*
 * Forwards both calls, arguments unchanged, to the portable functions of matching name.
 */
#include "records/recode.h"

void recode_text(char* bytes, std::size_t length) {
    recode_text_portable(bytes, length);
}

void recode_record_texts(Record* records, std::int32_t count) {
    recode_record_texts_portable(records, count);
}
