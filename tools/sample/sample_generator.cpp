#include "sample_generator.h"

#include "sample_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <string_view>

namespace {

// The record as it lies in the file: full name, little-endian sum, date, lawyer.
constexpr std::size_t record_size = 64;
constexpr std::size_t name_offset = 0, name_width = 32;
constexpr std::size_t sum_offset = 32;
constexpr std::size_t date_offset = 34;
constexpr std::size_t lawyer_offset = 42, lawyer_width = 22;
// Only the first 21 bytes of the lawyer field count as its key.
constexpr std::size_t lawyer_key_width = 21;

// One megabyte of records per write.
constexpr std::size_t records_per_block = 16384;

bool coin(SampleRandom& random, std::uint32_t percent) {
    return random_below(random, 100) < percent;
}

void put_text(unsigned char* field, std::size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Appends `text` to the field text being built at `field` + `length`; the caller has checked
// that it fits.
void append(unsigned char* field, std::size_t& length, std::string_view text) {
    std::memcpy(field + length, text.data(), text.size());
    length += text.size();
}

// "Фамилия Имя Отчество" in the 32-byte field, shortened to initials where it does not fit.
// Written in place: this runs once a record, millions of times for the benchmarks.
void put_depositor_name(unsigned char* field, SampleRandom& random, const NameLists& lists) {
    const bool female = coin(random, 50);
    const auto& surnames = female ? lists.female_surnames : lists.male_surnames;
    const auto& first_names = female ? lists.female_first_names : lists.male_first_names;
    const auto& patronymics = female ? lists.female_patronymics : lists.male_patronymics;
    const std::string& surname = surnames[random_below(random, surnames.size())];
    const std::string& first = first_names[random_below(random, first_names.size())];
    const std::string& patronymic = patronymics[random_below(random, patronymics.size())];
    const char first_initial[] = {first[0], '.'};
    const char patronymic_initial[] = {patronymic[0], '.'};

    std::memset(field, ' ', name_width);
    std::size_t length = 0;
    append(field, length, surname);
    append(field, length, " ");
    if (surname.size() + 1 + first.size() + 1 + patronymic.size() <= name_width) {
        append(field, length, first);
        append(field, length, " ");
        append(field, length, patronymic);
    } else if (surname.size() + 1 + first.size() + 1 + 2 <= name_width) {
        append(field, length, first);
        append(field, length, " ");
        append(field, length, {patronymic_initial, 2});
    } else {
        append(field, length, {first_initial, 2});
        append(field, length, {patronymic_initial, 2});
    }
}

// Many small sums and a few large ones, often round, over the whole range 0..65535.
std::uint16_t deposit_sum(SampleRandom& random) {
    struct Band {
        std::uint32_t percent, low, high, rounding;
    };
    constexpr Band bands[] = {
        {12, 0, 99, 1},          {33, 100, 999, 10},      {30, 1000, 9999, 100},
        {17, 10000, 29999, 500}, {8, 30000, 65535, 1000},
    };
    std::uint32_t pick = random_below(random, 100);
    for (const Band& band : bands) {
        if (pick >= band.percent) {
            pick -= band.percent;
            continue;
        }
        std::uint32_t value = band.low + random_below(random, band.high - band.low + 1);
        if (band.rounding > 1 && coin(random, 40)) {
            value = std::max(band.low, value - value % band.rounding);
        }
        return static_cast<std::uint16_t>(value);
    }
    return 0; // unreachable: the percentages add up to 100
}

// "dd-mm-yy", a real calendar day from 1995 to 2024.
void put_deposit_date(unsigned char* field, SampleRandom& random) {
    constexpr std::uint32_t month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const std::uint32_t year = 1995 + random_below(random, 30);
    const std::uint32_t month = 1 + random_below(random, 12);
    std::uint32_t days = month_days[month - 1];
    if (month == 2 && year % 4 == 0) {
        days = 29;
    }
    const std::uint32_t day = 1 + random_below(random, days);
    const std::uint32_t parts[] = {day, month, year % 100};
    for (std::size_t i = 0; i < 3; ++i) {
        field[3 * i] = static_cast<unsigned char>('0' + parts[i] / 10);
        field[3 * i + 1] = static_cast<unsigned char>('0' + parts[i] % 10);
    }
    field[2] = '-';
    field[5] = '-';
}

// Picks each record's lawyer: a lawyer not used yet as often as needed for every lawyer to
// appear by the end of the file (spreading first appearances evenly), otherwise a random one:
// with the even spread the lower indexes up to three times as busy as the higher ones, with
// the skewed spread in proportion to each lawyer's weight.
struct LawyerPicker {
    std::int32_t lawyer_count;
    std::int64_t records_left;
    std::vector<bool> used;
    std::int32_t unused_count;
    std::int32_t next_unused = 0;
    // Skewed spread only: the weights of lawyers 0 to i added up, searched once a record.
    std::vector<std::uint64_t> weight_sums{};
};

// The ranks are shuffled so that the busiest lawyer is not also the one of the first record,
// whom the picker takes first.
std::vector<std::uint64_t> skewed_weight_sums(SampleRandom& random, std::int32_t lawyer_count) {
    const auto count = static_cast<std::uint32_t>(lawyer_count);
    std::vector<std::int32_t> ranks(count);
    std::iota(ranks.begin(), ranks.end(), 0);
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        std::swap(ranks[i], ranks[i + random_below(random, count - i)]);
    }
    std::vector<std::uint64_t> sums;
    std::uint64_t sum = 0;
    for (const std::int32_t rank : ranks) {
        sum += skewed_lawyer_weight(rank, lawyer_count);
        sums.push_back(sum);
    }
    return sums;
}

std::int32_t pick_lawyer(LawyerPicker& picker, SampleRandom& random) {
    const auto count = static_cast<std::uint64_t>(picker.lawyer_count);
    const auto left = static_cast<std::uint64_t>(picker.records_left);
    --picker.records_left;
    std::int32_t lawyer;
    const bool must_take_unused =
        picker.unused_count > 0 &&
        (picker.unused_count == picker.lawyer_count ||
         next_random(random) % left < static_cast<std::uint64_t>(picker.unused_count));
    if (must_take_unused) {
        while (picker.used[static_cast<std::size_t>(picker.next_unused)]) {
            ++picker.next_unused;
        }
        lawyer = picker.next_unused;
    } else if (!picker.weight_sums.empty()) {
        const std::uint64_t drawn = random_below(random, picker.weight_sums.back());
        const auto chosen =
            std::upper_bound(picker.weight_sums.begin(), picker.weight_sums.end(), drawn);
        lawyer = static_cast<std::int32_t>(chosen - picker.weight_sums.begin());
    } else {
        std::uint32_t index = random_below(random, count);
        if (coin(random, 50)) {
            index = std::min(index, random_below(random, count));
        }
        lawyer = static_cast<std::int32_t>(index);
    }
    if (!picker.used[static_cast<std::size_t>(lawyer)]) {
        picker.used[static_cast<std::size_t>(lawyer)] = true;
        --picker.unused_count;
    }
    return lawyer;
}

// Every lawyer name "Фамилия И.О." that the lists make, numbered without being written out:
// there are some hundred thousand, and a file needs only a few of them.
struct LawyerSurname {
    std::string form;                 // masculine or feminine, each form once
    std::vector<char> first_initials; // of the first names that go with the form, sorted
    std::uint32_t first_number;       // the number of the surname's first name
};

struct LawyerNames {
    std::vector<LawyerSurname> surnames; // only those that leave room for " И.О." in 21 bytes
    std::vector<char> patronymic_initials;
    std::uint32_t total = 0;
};

std::vector<char> initials_of(std::span<const std::string> words) {
    std::vector<char> letters;
    for (const std::string& word : words) {
        letters.push_back(word[0]);
    }
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

// Distinct by construction: each surname form appears once, with the union of the initials of
// both sexes where the form is the same for both (Шевчук), so no name is made twice.
LawyerNames number_lawyer_names() {
    const NameLists& lists = name_lists_cp866();
    const std::vector<char> male = initials_of(lists.male_first_names);
    const std::vector<char> female = initials_of(lists.female_first_names);
    std::map<std::string, std::vector<char>> initials_of_form;
    for (std::size_t i = 0; i < lists.male_surnames.size(); ++i) {
        for (const auto& [form, letters] : {std::pair{&lists.male_surnames[i], &male},
                                            std::pair{&lists.female_surnames[i], &female}}) {
            std::vector<char>& merged = initials_of_form[*form];
            merged.insert(merged.end(), letters->begin(), letters->end());
        }
    }

    LawyerNames names;
    names.patronymic_initials = initials_of(lists.male_patronymics);
    constexpr std::size_t initials_width = 5; // " И.О." in code page 866
    for (auto& [form, letters] : initials_of_form) {
        if (form.size() + initials_width > lawyer_key_width) {
            continue;
        }
        std::sort(letters.begin(), letters.end());
        letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
        names.surnames.push_back(LawyerSurname{form, letters, names.total});
        names.total +=
            static_cast<std::uint32_t>(letters.size() * names.patronymic_initials.size());
    }
    return names;
}

const LawyerNames& lawyer_names() {
    static const LawyerNames names = number_lawyer_names();
    return names;
}

// The name numbered `number`, below lawyer_names().total.
std::string lawyer_name(std::uint32_t number) {
    const LawyerNames& names = lawyer_names();
    const auto after = std::upper_bound(names.surnames.begin(), names.surnames.end(), number,
                                        [](std::uint32_t wanted, const LawyerSurname& surname) {
                                            return wanted < surname.first_number;
                                        });
    const LawyerSurname& surname = *(after - 1);
    const std::uint32_t within = number - surname.first_number;
    const std::size_t patronymics = names.patronymic_initials.size();
    return surname.form + ' ' + surname.first_initials[within / patronymics] + '.' +
           names.patronymic_initials[within % patronymics] + '.';
}

} // namespace

std::uint64_t next_random(SampleRandom& random) {
    std::uint64_t z = (random.state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::uint32_t random_below(SampleRandom& random, std::uint64_t bound) {
    // The high 32 bits scaled to the bound: no division, and no bias that a sample could show.
    return static_cast<std::uint32_t>(((next_random(random) >> 32) * bound) >> 32);
}

std::uint32_t skewed_lawyer_weight(std::int32_t rank, std::int32_t lawyer_count) {
    // 2^26 / (rank + L / 40) with numerator and denominator times 40, so no fraction is formed.
    constexpr std::uint64_t scaled_one = std::uint64_t{40} << 26;
    const std::uint64_t denominator =
        40 * static_cast<std::uint64_t>(rank) + static_cast<std::uint64_t>(lawyer_count);
    return static_cast<std::uint32_t>(scaled_one / denominator);
}

std::int32_t available_lawyer_count() {
    return static_cast<std::int32_t>(lawyer_names().total);
}

std::vector<std::string> choose_lawyers(SampleRandom& random, std::int32_t count) {
    const std::uint32_t total = lawyer_names().total;
    const auto chosen =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(count, 0)), total);
    std::vector<std::uint32_t> numbers(total);
    std::iota(numbers.begin(), numbers.end(), 0u);
    std::vector<std::string> lawyers;
    // The first `chosen` steps of a Fisher-Yates shuffle.
    for (std::uint32_t i = 0; i < chosen; ++i) {
        std::swap(numbers[i], numbers[i + random_below(random, total - i)]);
        lawyers.push_back(lawyer_name(numbers[i]));
    }
    return lawyers;
}

bool write_sample_records(std::FILE* file, const SampleSettings& settings) {
    SampleRandom random{settings.seed};
    const NameLists& lists = name_lists_cp866();
    const std::vector<std::string> lawyers = choose_lawyers(random, settings.lawyer_count);
    const auto lawyer_total = static_cast<std::int32_t>(lawyers.size());
    LawyerPicker picker{lawyer_total, settings.record_count,
                        std::vector<bool>(lawyers.size(), false), lawyer_total};
    if (settings.spread == LawyerSpread::skewed && lawyer_total > 0) {
        picker.weight_sums = skewed_weight_sums(random, lawyer_total);
    }

    const auto block = std::make_unique<unsigned char[]>(records_per_block * record_size);
    std::int64_t remaining = settings.record_count;
    while (remaining > 0) {
        const auto in_block = static_cast<std::size_t>(
            std::min<std::int64_t>(remaining, static_cast<std::int64_t>(records_per_block)));
        for (std::size_t i = 0; i < in_block; ++i) {
            unsigned char* record = block.get() + i * record_size;
            put_depositor_name(record + name_offset, random, lists);
            const std::uint16_t sum = deposit_sum(random);
            record[sum_offset] = static_cast<unsigned char>(sum & 0xFFu);
            record[sum_offset + 1] = static_cast<unsigned char>(sum >> 8);
            put_deposit_date(record + date_offset, random);
            const std::int32_t lawyer = pick_lawyer(picker, random);
            put_text(record + lawyer_offset, lawyer_width,
                     lawyers[static_cast<std::size_t>(lawyer)]);
        }
        if (std::fwrite(block.get(), record_size, in_block, file) != in_block) {
            return false;
        }
        remaining -= static_cast<std::int64_t>(in_block);
    }
    return true;
}
