// The records of the data file in memory, their load and its errors, the recode of their text,
// and the only way to read a field's text: the record store, and the main header of records/.
// Beside it: the 64-byte record (record.h), the two key orders (key_comparison.h) and the key
// laid out in words (padded_key.h), the recode's forms (recode.h), how a long step tells its
// progress (progress_report.h), memory and out of memory (allocation.h), and the platform's side
// of the data file (data_file.h).
#pragma once

#include "records/progress_report.h"
#include "records/record.h"

#include <cstddef>
#include <cstdint>
#include <string>

// All records of BASE3.DAT in file order, in one block (of huge pages where the system offers
// them) that is obtained once and filled by reads of 64 MiB pieces, each recoded in place; from
// then on the program never moves, changes or releases it: the lawyer tree and every selection
// point into it.
struct RecordStore {
    Record* records = nullptr;     // record_count records, or none
    std::int32_t record_count = 0; // 0 or more
};

// The program's one store, filled by load_records.
extern RecordStore record_store;

inline constexpr const char* data_file_name = "BASE3.DAT";

// Why the data file could not be used; ok when it was loaded. message names the cause in
// plain words and is empty when ok.
struct LoadResult {
    bool ok = true;
    std::string message;
    bool missing = false;  // no file of that name where it was looked for
    int ignored_bytes = 0; // when ok: the bytes after the last whole record (0 to 63), not loaded
};

// Reads BASE3.DAT of the current directory, read-only, into record_store and converts its
// Cyrillic text. After each piece read, `progress` (when not null) is told the records loaded
// so far of all. On failure the store is left empty and the result says why.
LoadResult load_records(ProgressReport progress = nullptr);

// The folder where load_records looks for BASE3.DAT, the current directory, as UTF-8 text for
// a person to read (a name the system holds in some other form has U+FFFD where it cannot be
// read); empty when the system cannot tell it, as for a folder removed meanwhile.
std::string data_file_folder();

// The one shared buffer of field texts: at most 99 text bytes and a terminator. A text there
// lasts until the next field_text or trimmed_field_text, and a key comparison makes such calls.
extern char field_scratch[100];

// Copies `width` (1 to 99) bytes of a field into field_scratch and terminates them.
const char* field_text(const char* source, int width);

// field_text without trailing blanks; the field's first byte is always kept.
const char* trimmed_field_text(const char* source, int width);

// For the tests, the fuzzers and the benchmarks: the program reaches the first only through
// load_records, and never calls the other two.

// What load_records does once it has opened the file: the type, the size and the bytes all come
// from `descriptor` (fresh from its open, at the file's start), whatever the name names by then.
// The descriptor stays open. The tests hand it descriptors whose name they have since swapped.
LoadResult load_records_from_descriptor(int descriptor, ProgressReport progress = nullptr);

// Fills record_store from `size` bytes laid out like the data file, without touching any file:
// the whole records among them are copied into a block of their own and converted like a loaded
// file, so that a fuzzer or a test runs the program on a store made in memory.
LoadResult load_records_from_memory(const char* bytes, std::size_t size);

// Frees the store's block the way it was obtained and empties the store. The program never does
// (its store lives until the end); tests and fuzzers that load many stores in one process do.
void release_records();
