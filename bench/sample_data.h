// Synthetic depositor records for the benchmarks: Russian names in code page 866, as the data
// file holds them, with a chosen number of records and of distinct lawyers.
#pragma once

#include "records/record.h"

#include <cstdint>
#include <string>
#include <vector>

// `count` records, `lawyers` distinct lawyer keys (all of them used once count >= lawyers),
// spread through the file at random; the same seed gives the same records.
std::vector<Record> make_sample_records(std::int32_t count, std::int32_t lawyers,
                                        std::uint32_t seed = 1);

// The lawyer field of lawyer number `index` (0 to lawyers - 1), in code page 866.
std::string sample_lawyer_name(std::int32_t index);

// Writes the records to `path` as a data file; false when it cannot be written.
bool write_records(const std::vector<Record>& records, const std::string& path);
