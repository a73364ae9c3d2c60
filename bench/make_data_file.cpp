// depositors-bench-data RECORDS LAWYERS PATH: writes a data file of synthetic records.
#include "sample_data.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: depositors-bench-data RECORDS LAWYERS PATH\n", stderr);
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const long lawyers = std::strtol(argv[2], nullptr, 10);
    // strtol gives 0 for text without digits, so such a LAWYERS is refused here, and it clamps
    // huge values, which the upper limits refuse. Those limits also keep both casts to 32 bits
    // lossless and LAWYERS below the 22743 distinct names that sample_lawyer_name can form.
    if (count < 0 || lawyers < 1 || count > 100'000'000 || lawyers > 20'000) {
        std::fputs("depositors-bench-data: RECORDS 0..100000000, LAWYERS 1..20000\n", stderr);
        return 2;
    }
    if (!write_records(make_sample_records(static_cast<std::int32_t>(count),
                                           static_cast<std::int32_t>(lawyers)),
                       argv[3])) {
        std::fprintf(stderr, "depositors-bench-data: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
