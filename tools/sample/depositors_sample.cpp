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
        "  --version      show the version and exit\n"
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

struct CommandLine {
    SampleSettings settings;
    std::string output = "BASE3.DAT";
    bool force = false;
    bool help = false;
    bool version = false;
};

// What an option does with its value (a switch ignores it): stores it in `line` and returns "",
// or returns what the option needs instead ("a file name"). One reader for each kind of value.
using OptionReader = std::string (*)(std::string_view value, CommandLine& line);

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A whole decimal number from `low` to `high`, with nothing before or after it.
template <typename Number>
std::string read_whole_number(std::string_view value, Number low, Number high, Number& field) {
    const char* const value_end = value.data() + value.size();
    Number parsed{};
    const auto [end, error] = std::from_chars(value.data(), value_end, parsed);
    if (error != std::errc{} || end != value_end || value.empty() || parsed < low ||
        parsed > high) {
        return "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not " + quoted(value);
    }
    field = parsed;
    return {};
}

std::string read_records(std::string_view value, CommandLine& line) {
    return read_whole_number<std::int64_t>(value, 0, max_records, line.settings.record_count);
}

std::string read_lawyers(std::string_view value, CommandLine& line) {
    return read_whole_number<std::int32_t>(value, 1, available_lawyer_count(),
                                           line.settings.lawyer_count);
}

std::string read_seed(std::string_view value, CommandLine& line) {
    return read_whole_number<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max(),
                                            line.settings.seed);
}

std::string read_spread(std::string_view value, CommandLine& line) {
    if (value == "even") {
        line.settings.spread = LawyerSpread::even;
    } else if (value == "skewed") {
        line.settings.spread = LawyerSpread::skewed;
    } else {
        return "'even' or 'skewed', not " + quoted(value);
    }
    return {};
}

std::string read_output(std::string_view value, CommandLine& line) {
    if (value.empty()) {
        return "a file name";
    }
    line.output = std::string(value);
    return {};
}

std::string set_force(std::string_view, CommandLine& line) {
    line.force = true;
    return {};
}

std::string set_help(std::string_view, CommandLine& line) {
    line.help = true;
    return {};
}

std::string set_version(std::string_view, CommandLine& line) {
    line.version = true;
    return {};
}

struct Option {
    std::string_view name;
    bool takes_value;
    OptionReader read;
};

constexpr Option options[] = {
    {"--records", true, read_records}, {"--lawyers", true, read_lawyers},
    {"--spread", true, read_spread},   {"--seed", true, read_seed},
    {"--output", true, read_output},   {"--force", false, set_force},
    {"--help", false, set_help},       {"-h", false, set_help},
    {"--version", false, set_version},
};

const Option* find_option(std::string_view name) {
    for (const Option& option : options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// One argument as typed: "--name=value" carries its value, any other argument is a name alone.
struct Argument {
    std::string name;
    std::string_view value;
    bool has_value = false;
};

Argument split_argument(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (!text.starts_with("--") || equals == std::string_view::npos) {
        return {std::string(text), {}, false};
    }
    return {std::string(text.substr(0, equals)), text.substr(equals + 1), true};
}

std::string unknown_argument(const std::string& name) {
    return name.starts_with("-") ? "unknown option '" + name + "'"
                                 : "unexpected argument '" + name + "'";
}

// Applies argv[at], and the argument after it when that is its value: `at` is left on the last
// argument used. Returns "" or the problem.
std::string apply_argument(int argc, char** argv, int& at, CommandLine& line) {
    Argument argument = split_argument(argv[at]);
    const Option* option = find_option(argument.name);
    // "--name=value" of an unknown name is told that it takes no value, not that it is unknown.
    if (argument.has_value && (option == nullptr || !option->takes_value)) {
        return "option '" + argument.name + "' takes no value";
    }
    if (option == nullptr) {
        return unknown_argument(argument.name);
    }
    if (option->takes_value && !argument.has_value) {
        if (at + 1 == argc) {
            return "option '" + argument.name + "' needs a value";
        }
        argument.value = argv[++at];
    }
    const std::string needed = option->read(argument.value, line);
    return needed.empty() ? needed : argument.name + " needs " + needed;
}

// Fills `line` from the arguments; an empty result means they were all understood.
std::string parse_command_line(int argc, char** argv, CommandLine& line) {
    for (int at = 1; at < argc; ++at) {
        if (std::string problem = apply_argument(argc, argv, at, line); !problem.empty()) {
            return problem;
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

// What --help and --version print is the whole of their work: a write that failed, to a full
// disk or a closed pipe, is an error like an unwritable output file.
int standard_output_written() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return output_error(std::string("cannot write to standard output: ") +
                            std::strerror(errno));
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
        return standard_output_written();
    }
    if (line.version) {
        std::printf("depositors-sample %s\n", DEPOSITORS_VERSION);
        return standard_output_written();
    }
    return write_file(line);
}
