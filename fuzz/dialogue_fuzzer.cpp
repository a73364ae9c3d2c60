// The whole dialogue in-process. One input is split into the data file and standard input:
// its first two bytes (little-endian) give the number of records, which follow; every byte
// after them is typed. The dialogue must end at the end of input, report nothing as an error,
// end its output with a line end, print nothing that breaks the console output rule, and end
// no line that the program did not end itself.
#include "console/console.h"
#include "console_output_rule.h"
#include "dialogue/dialogue.h"
#include "records/record_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A selection is bubble-sorted, quadratic by design: more records would only slow the fuzzer.
constexpr std::size_t record_limit = 1024;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "dialogue fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t wanted =
        (data[0] | static_cast<std::size_t>(data[1]) << 8) % (record_limit + 1);
    const std::size_t records = std::min(wanted, (size - 2) / record_size);
    const auto* file_bytes = reinterpret_cast<const char*>(data + 2);
    const std::size_t file_size = records * record_size;
    const std::string_view typed(file_bytes + file_size, size - 2 - file_size);

    std::string output;
    std::string errors;
    console_use_memory(typed, &output, &errors);
    if (!load_records_from_memory(file_bytes, file_size).ok) {
        fail("a block in memory could not be loaded");
    }
    hold_dialogue();
    release_records();

    require_output_rule(output, console_own_line_ends());
    if (!errors.empty()) {
        fail("something was reported as an error");
    }
    if (output.empty() || output.back() != '\n') {
        fail("the dialogue did not end its output with a line end");
    }
    if (!console_input_ended() && typed.find_first_of("Nn") == std::string_view::npos) {
        fail("the dialogue ended before the input without a no");
    }
    return 0;
}
