// A node's records array: exactly as many pointers as the node has records, grown by one at a
// time. How the memory is had is the platform's (record_array_<platform>.cpp).
#pragma once

#include "records/record.h"

#include <cstdint>

// A new array holding `first` alone. No memory: the out-of-memory line, and the program ends.
const Record** new_record_array(const Record* first);

// The array of `count` pointers grown to `count` + 1, `record` at the end; it may have moved.
const Record** append_to_record_array(const Record** array, std::int32_t count,
                                      const Record* record);

// Releases an array of `count` pointers.
void release_record_array(const Record** array, std::int32_t count);
