// The depositor record: the 64-byte unit of the data file, used in memory exactly as read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Text fields are padded with blanks (0x20) and carry no terminator; a zero byte ends the text
// early. full_name and lawyer hold Windows-1251 once loaded (code page 866 in the file).
struct Record {
    char full_name[32];
    std::uint16_t sum; // little-endian in the file, read in place
    char date[8];      // shown exactly as stored, never converted
    char lawyer[22];
};

inline constexpr std::size_t record_size = 64;

static_assert(sizeof(Record) == record_size, "a record is 64 bytes, with no padding");
static_assert(offsetof(Record, full_name) == 0);
static_assert(offsetof(Record, sum) == 32);
static_assert(offsetof(Record, date) == 34);
static_assert(offsetof(Record, lawyer) == 42);
static_assert(alignof(Record) == 2, "records are read into a block as they lie in the file");
static_assert(std::endian::native == std::endian::little, "sum is read in place as little-endian");
