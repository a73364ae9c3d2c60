// Sample data files: records of invented depositors and lawyers, the same bytes for the same
// settings on every platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// How the records are shared out among the lawyers.
enum class LawyerSpread {
    even,   // nearly even: the lower indexes up to three times as busy as the higher ones
    skewed, // a few lawyers with many clients, see skewed_lawyer_weight
};

struct SampleSettings {
    std::int64_t record_count = 4000;
    std::int32_t lawyer_count = 30;
    std::uint64_t seed = 1998;
    LawyerSpread spread = LawyerSpread::even;
};

// splitmix64: tiny, fast, and its output is fixed by its definition, unlike the standard
// library's distributions.
struct SampleRandom {
    std::uint64_t state;
};

std::uint64_t next_random(SampleRandom& random);
// A value in [0, bound) for a bound of 1 up to 2^32.
std::uint32_t random_below(SampleRandom& random, std::uint64_t bound);

// How many distinct lawyer names can be made; --lawyers may not ask for more.
std::int32_t available_lawyer_count();

// `count` distinct lawyer names in code page 866, each at most 21 bytes so that the whole
// name is the lawyer key, in an order drawn from `random`.
std::vector<std::string> choose_lawyers(SampleRandom& random, std::int32_t count);

// The share of the lawyer of rank `rank` (0 the busiest) of `lawyer_count` in a skewed file:
// floor(2^26 / (rank + lawyer_count / 40)), in integers. The busiest lawyer then has about 11
// times the mean; the weights of all lawyers add up to less than 2^32.
std::uint32_t skewed_lawyer_weight(std::int32_t rank, std::int32_t lawyer_count);

// Writes settings.record_count records to `file`. Every lawyer is used when there are at least
// as many records as lawyers. False when a write fails (errno tells why).
bool write_sample_records(std::FILE* file, const SampleSettings& settings);
