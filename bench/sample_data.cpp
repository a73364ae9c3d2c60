/*
 * Builds synthetic depositor records in memory and writes them out as raw bytes. One seeded
 * generator drives the lawyer shuffle and then the names, sums, dates and lawyers record by
 * record, so adding or removing a draw changes what follows for the same seed. Text is composed in
 * UTF-8 from the tables, turned into code page 866 and only then cut or padded to its field, so a
 * width counts single-byte characters.
 */
#include "sample_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string_view>

namespace {

// The Cyrillic letters used here are А..я in UTF-8 (no Ё/ё); code page 866 puts А..п at
// 0x80..0xAF and р..я at 0xE0..0xEF.
std::string to_dos_866(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            continue;
        }
        // Each non-ASCII character is taken as two bytes, so the input must hold only ASCII and
        // the letters named above; the increment consumes the second byte.
        const auto next = static_cast<unsigned char>(utf8[++i]);
        // р is 0xD1 0x80: 0x11 << 6 | 0 gives 0x440, less 0x410 is 48, the first letter of the
        // second range, so it becomes 0xE0; п, one before it, is 47 and becomes 0xAF.
        const unsigned letter = ((lead & 0x1Fu) << 6 | (next & 0x3Fu)) - 0x410u; // А = 0
        const unsigned dos = letter < 48 ? 0x80 + letter : 0xE0 + (letter - 48);
        out.push_back(static_cast<char>(dos));
    }
    return out;
}

constexpr std::string_view surnames[] = {
    "Иванов",      "Смирнов",   "Кузнецов",   "Попов",    "Васильев", "Петров",   "Соколов",
    "Михайлов",    "Новиков",   "Федоров",    "Морозов",  "Волков",   "Алексеев", "Лебедев",
    "Семенов",     "Егоров",    "Павлов",     "Козлов",   "Степанов", "Николаев", "Орлов",
    "Андреев",     "Макаров",   "Никитин",    "Захаров",  "Зайцев",   "Соловьев", "Борисов",
    "Яковлев",     "Григорьев", "Романов",    "Воробьев", "Сергеев",  "Кузьмин",  "Фролов",
    "Александров", "Дмитриев",  "Королев",    "Гусев",    "Киселев",  "Ильин",    "Максимов",
    "Поляков",     "Сорокин",   "Виноградов", "Ковалев",  "Белов",    "Медведев", "Антонов",
    "Тарасов",     "Жуков",     "Баранов",    "Филиппов", "Комаров",  "Давыдов",  "Беляев",
    "Герасимов",   "Богданов",  "Осипов",     "Сидоров",  "Матвеев",  "Титов",    "Марков",
};
constexpr std::string_view first_names[] = {
    "Александр", "Сергей", "Владимир", "Андрей", "Алексей", "Дмитрий", "Николай", "Михаил",
    "Игорь",     "Юрий",   "Олег",     "Виктор", "Павел",   "Иван",    "Борис",   "Петр",
    "Евгений",   "Максим", "Роман",    "Антон",  "Денис",   "Артем",   "Илья",    "Кирилл",
};
constexpr std::string_view patronymics[] = {
    "Александрович", "Сергеевич",  "Владимирович", "Андреевич", "Алексеевич", "Дмитриевич",
    "Николаевич",    "Михайлович", "Игоревич",     "Юрьевич",   "Олегович",   "Викторович",
    "Павлович",      "Иванович",   "Борисович",    "Петрович",
};
constexpr std::string_view initials[] = {"А", "Б", "В", "Г", "Д", "Е", "И", "К", "Л", "М",
                                         "Н", "О", "П", "Р", "С", "Т", "Ф", "Ю", "Я"};

template <std::size_t width> void fill_field(char (&field)[width], const std::string& text) {
    // The field gets no terminator: shorter text leaves trailing spaces, and text of the full
    // width or more fills it exactly, the excess dropped.
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

} // namespace

std::string sample_lawyer_name(std::int32_t index) {
    constexpr auto surname_count = static_cast<std::int32_t>(std::size(surnames));
    constexpr auto initial_count = static_cast<std::int32_t>(std::size(initials));
    // The index is read as digits in a mixed base, the surname changing fastest: 64 gives surname
    // 64 % 63 = 1, first initial 64 / 63 % 19 = 1 and second initial 0, so Смирнов Б.А. Names
    // repeat from index 63 * 19 * 19 = 22743 on.
    const auto surname = static_cast<std::size_t>(index % surname_count);
    const auto first = static_cast<std::size_t>(index / surname_count % initial_count);
    const auto second =
        static_cast<std::size_t>(index / surname_count / initial_count % initial_count);
    std::string utf8 = std::string(surnames[surname]) + " " + std::string(initials[first]) + "." +
                       std::string(initials[second]) + ".";
    return to_dos_866(utf8);
}

std::vector<Record> make_sample_records(std::int32_t count, std::int32_t lawyers,
                                        std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::string> lawyer_names;
    for (std::int32_t i = 0; i < lawyers; ++i) {
        lawyer_names.push_back(sample_lawyer_name(i));
    }
    // The first `lawyers` records take every lawyer once, in shuffled order; the rest at random.
    std::vector<std::int32_t> first_lawyers(static_cast<std::size_t>(lawyers));
    std::iota(first_lawyers.begin(), first_lawyers.end(), 0);
    // With fewer records than lawyers, only the first `count` entries of this order are used.
    std::shuffle(first_lawyers.begin(), first_lawyers.end(), random);

    // Yields 0 to choices - 1; choices must not be zero, so `lawyers` must be at least 1 once
    // records outnumber it.
    const auto pick = [&random](std::size_t choices) {
        return static_cast<unsigned>(random() % choices);
    };
    std::vector<Record> records(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Record& record = records[static_cast<std::size_t>(i)];
        const std::string name = std::string(surnames[pick(std::size(surnames))]) + " " +
                                 std::string(first_names[pick(std::size(first_names))]) + " " +
                                 std::string(patronymics[pick(std::size(patronymics))]);
        fill_field(record.full_name, to_dos_866(name));
        // Many small sums and some large ones, over the whole range.
        record.sum = static_cast<std::uint16_t>(pick(pick(4) == 0 ? 65536 : 2000));
        // Room for eight characters and the terminator that snprintf adds; days stop at 28 so that
        // each is valid in any month.
        char date[9];
        std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + pick(28), 1 + pick(12), pick(100));
        std::memcpy(record.date, date, sizeof record.date);
        const std::int32_t lawyer =
            i < lawyers ? first_lawyers[static_cast<std::size_t>(i)]
                        : static_cast<std::int32_t>(pick(static_cast<std::size_t>(lawyers)));
        fill_field(record.lawyer, lawyer_names[static_cast<std::size_t>(lawyer)]);
    }
    return records;
}

bool write_records(const std::vector<Record>& records, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const std::size_t written = std::fwrite(records.data(), sizeof(Record), records.size(), file);
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then. With no records both counts are 0, and an
    // empty file is a success.
    return std::fclose(file) == 0 && written == records.size();
}
