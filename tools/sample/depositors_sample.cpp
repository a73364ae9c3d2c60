// depositors-sample: writes a data file of invented depositors for trying and measuring the
// program.
#include "sample_generator.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr int status_ok = 0;
constexpr int status_usage = 2; // a bad option or value, an existing or unwritable output

// The program loads at most this many records.
constexpr std::int64_t max_records = std::numeric_limits<std::int32_t>::max();

void print_help() {
    std::printf(
        "Usage: depositors-sample [--records N] [--lawyers L] [--spread even|skewed] [--seed S]\n"
        "                         [--force] [--output PATH]\n"
        "\n"
        "Writes a data file of N invented 64-byte depositor records for the depositors program:\n"
        "Russian names in code page 866, sums from 0 to 65535, dates as dd-mm-yy, and L distinct\n"
        "lawyers spread through the file. The same options and seed give the same bytes.\n"
        "\n"
        "  --records N    number of records, 0 to %lld (default 4000)\n"
        "  --lawyers L    number of distinct lawyers, 1 to %d (default 30); all of them\n"
        "                 appear when N is at least L\n"
        "  --spread even  records shared out nearly evenly: the busiest lawyers have up to\n"
        "                 three times as many as the least busy (the default)\n"
        "  --spread skewed\n"
        "                 a few lawyers with many clients, as in real practices: the lawyer of\n"
        "                 rank r (0 the busiest) is weighted 1/(r + L/40), so the busiest has\n"
        "                 about 11 times the mean (some 10,700 of 1,000,000 records at 1000\n"
        "                 lawyers) and the rest taper off\n"
        "  --seed S       seed of the pseudo-random sequence, 0 to 18446744073709551615\n"
        "                 (default 1998)\n"
        "  --output PATH  file to write (default BASE3.DAT in the current directory)\n"
        "  --force        replace PATH if it exists; without it an existing file is kept\n"
        "  --help         show this text and exit\n"
        "\n"
        "Exit status: 0 when the file is written, 2 for a bad option or value, an existing\n"
        "PATH without --force, or a PATH that cannot be written.\n",
        static_cast<long long>(max_records), available_lawyer_count());
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "depositors-sample: %s\nTry 'depositors-sample --help'.\n",
                 message.c_str());
    return status_usage;
}

int output_error(const std::string& message) {
    std::fprintf(stderr, "depositors-sample: %s\n", message.c_str());
    return status_usage;
}

// A whole decimal number from `low` to `high`, with nothing before or after it.
template <typename Number>
bool parse_number(std::string_view text, Number low, Number high, Number& value) {
    Number parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || parsed < low ||
        parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

struct CommandLine {
    SampleSettings settings;
    std::string output = "BASE3.DAT";
    bool force = false;
    bool help = false;
};

// Fills `line` from the arguments; an empty result means they were all understood.
std::string parse_command_line(int argc, char** argv, CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::string_view value;
        bool has_value = false;
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
            has_value = true;
        }
        const bool takes_value = argument == "--records" || argument == "--lawyers" ||
                                 argument == "--spread" || argument == "--seed" ||
                                 argument == "--output";
        if (takes_value && !has_value) {
            if (i + 1 == argc) {
                return "option '" + std::string(argument) + "' needs a value";
            }
            value = argv[++i];
        } else if (!takes_value && has_value) {
            return "option '" + std::string(argument) + "' takes no value";
        }

        const std::string shown_value = "'" + std::string(value) + "'";
        if (argument == "--records") {
            if (!parse_number<std::int64_t>(value, 0, max_records, line.settings.record_count)) {
                return "--records needs a whole number from 0 to " + std::to_string(max_records) +
                       ", not " + shown_value;
            }
        } else if (argument == "--lawyers") {
            if (!parse_number<std::int32_t>(value, 1, available_lawyer_count(),
                                            line.settings.lawyer_count)) {
                return "--lawyers needs a whole number from 1 to " +
                       std::to_string(available_lawyer_count()) + ", not " + shown_value;
            }
        } else if (argument == "--spread") {
            if (value == "even") {
                line.settings.spread = LawyerSpread::even;
            } else if (value == "skewed") {
                line.settings.spread = LawyerSpread::skewed;
            } else {
                return "--spread needs 'even' or 'skewed', not " + shown_value;
            }
        } else if (argument == "--seed") {
            if (!parse_number<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max(),
                                             line.settings.seed)) {
                return "--seed needs a whole number from 0 to 18446744073709551615, not " +
                       shown_value;
            }
        } else if (argument == "--output") {
            if (value.empty()) {
                return "--output needs a file name";
            }
            line.output = std::string(value);
        } else if (argument == "--force") {
            line.force = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument.starts_with("-")) {
            return "unknown option '" + std::string(argument) + "'";
        } else {
            return "unexpected argument '" + std::string(argument) + "'";
        }
    }
    return {};
}

int write_file(const CommandLine& line) {
    const std::filesystem::path path = line.output;
    std::error_code error;
    // symlink_status: a dangling link is an existing name too.
    if (!line.force && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return output_error(line.output + " already exists; give --force to replace it");
    }
    std::FILE* file = std::fopen(line.output.c_str(), "wb");
    if (file == nullptr) {
        return output_error("cannot write " + line.output + ": " + std::strerror(errno));
    }
    // The generator writes whole megabytes; the stream's own buffer would only copy them.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const bool written = write_sample_records(file, line.settings);
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(line.output.c_str()); // no half-written data file is left behind
        return output_error("cannot write " + line.output + ": " +
                            std::strerror(written ? errno : write_errno));
    }
    return status_ok;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (const std::string problem = parse_command_line(argc, argv, line); !problem.empty()) {
        return usage_error(problem);
    }
    if (line.help) {
        print_help();
        return status_ok;
    }
    return write_file(line);
}
