/*
 * Holds the word tables and turns them into the code page 866 lists that the record generator
 * draws from. The first call to name_lists_cp866 runs build_lists, which derives the feminine
 * surnames, passes each word through encoded and utf8_to_cp866, and stores the results in vectors;
 * later calls return the same spans over them. Encoding up front gives one byte per letter, so the
 * generator can take a word's byte 0 as its initial and compare sizes with field widths. Names are
 * picked by index from a seeded random sequence, so adding, removing or reordering words changes
 * the output for a given seed.
 */
#include "sample_names.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Common surnames in their masculine form; the feminine form is derived from the ending.
constexpr std::string_view surnames[] = {
    "Иванов",     "Смирнов",    "Кузнецов",     "Попов",      "Васильев",    "Петров",
    "Соколов",    "Михайлов",   "Новиков",      "Фёдоров",    "Морозов",     "Волков",
    "Алексеев",   "Лебедев",    "Семёнов",      "Егоров",     "Павлов",      "Козлов",
    "Степанов",   "Николаев",   "Орлов",        "Андреев",    "Макаров",     "Никитин",
    "Захаров",    "Зайцев",     "Соловьёв",     "Борисов",    "Яковлев",     "Григорьев",
    "Романов",    "Воробьёв",   "Сергеев",      "Кузьмин",    "Фролов",      "Александров",
    "Дмитриев",   "Королёв",    "Гусев",        "Киселёв",    "Ильин",       "Максимов",
    "Поляков",    "Сорокин",    "Виноградов",   "Ковалёв",    "Белов",       "Медведев",
    "Антонов",    "Тарасов",    "Жуков",        "Баранов",    "Филиппов",    "Комаров",
    "Давыдов",    "Беляев",     "Герасимов",    "Богданов",   "Осипов",      "Сидоров",
    "Матвеев",    "Титов",      "Марков",       "Миронов",    "Крылов",      "Куликов",
    "Карпов",     "Власов",     "Мельников",    "Денисов",    "Гаврилов",    "Тихонов",
    "Казаков",    "Афанасьев",  "Данилов",      "Савельев",   "Тимофеев",    "Фомин",
    "Чернов",     "Абрамов",    "Мартынов",     "Ефимов",     "Федотов",     "Щербаков",
    "Назаров",    "Калинин",    "Исаев",        "Чернышёв",   "Быков",       "Маслов",
    "Родионов",   "Коновалов",  "Лазарев",      "Воронин",    "Климов",      "Филатов",
    "Пономарёв",  "Голубев",    "Кудрявцев",    "Прохоров",   "Наумов",      "Потапов",
    "Журавлёв",   "Овчинников", "Трофимов",     "Леонов",     "Соболев",     "Ермаков",
    "Колесников", "Гончаров",   "Емельянов",    "Никифоров",  "Грачёв",      "Котов",
    "Гришин",     "Ефремов",    "Архипов",      "Громов",     "Кириллов",    "Малышев",
    "Панов",      "Моисеев",    "Румянцев",     "Акимов",     "Кондратьев",  "Бирюков",
    "Горбунов",   "Анисимов",   "Ерёмин",       "Тихомиров",  "Галкин",      "Лукьянов",
    "Михеев",     "Скворцов",   "Юдин",         "Белоусов",   "Нестеров",    "Симонов",
    "Прокофьев",  "Харитонов",  "Князев",       "Цветков",    "Левин",       "Митрофанов",
    "Воронов",    "Аксёнов",    "Софронов",     "Мальцев",    "Логинов",     "Горшков",
    "Савин",      "Краснов",    "Майоров",      "Демидов",    "Елисеев",     "Рыбаков",
    "Сафонов",    "Плотников",  "Дёмин",        "Хохлов",     "Фадеев",      "Молчанов",
    "Игнатов",    "Литвинов",   "Ершов",        "Ушаков",     "Дементьев",   "Рябов",
    "Мухин",      "Калашников", "Леонтьев",     "Лобанов",    "Кузин",       "Корнилов",
    "Евдокимов",  "Бородин",    "Платонов",     "Некрасов",   "Балашов",     "Бобров",
    "Жданов",     "Блинов",     "Игнатьев",     "Коротков",   "Муравьёв",    "Крюков",
    "Беляков",    "Богомолов",  "Дроздов",      "Лавров",     "Зуев",        "Петухов",
    "Ларин",      "Никулин",    "Серов",        "Терентьев",  "Зотов",       "Устинов",
    "Фокин",      "Самойлов",   "Константинов", "Сахаров",    "Шишкин",      "Самсонов",
    "Черкасов",   "Чистяков",   "Носов",        "Спиридонов", "Карасёв",     "Авдеев",
    "Воронцов",   "Зверев",     "Владимиров",   "Селезнёв",   "Нечаев",      "Сухов",
    "Седов",      "Фирсов",     "Андрианов",    "Панин",      "Головин",     "Терехов",
    "Ульянов",    "Шестаков",   "Агеев",        "Никонов",    "Селиверстов", "Бажанов",
    "Гордеев",    "Кожевников", "Пахомов",      "Зимин",      "Костин",      "Широков",
    "Филимонов",  "Ларионов",   "Овсянников",   "Сазонов",    "Суворов",     "Нефёдов",
    "Корнеев",    "Трошин",     "Мишин",        "Ферапонтов", "Якушев",      "Островский",
    "Вишневский", "Покровский", "Успенский",    "Соловецкий", "Шевчук",      "Коваленко",
    "Бондаренко", "Ткаченко",   "Кравченко",    "Шевченко",   "Мороз",       "Лысенко",
    "Руденко",
};

// Not paired with the female first names: the two tables are read separately and may differ in
// length. An entry must not be empty, because its first encoded byte serves as the initial.
constexpr std::string_view male_first_names[] = {
    "Александр", "Алексей",  "Анатолий", "Андрей",  "Антон",    "Аркадий", "Борис",
    "Вадим",     "Валентин", "Валерий",  "Василий", "Виктор",   "Виталий", "Владимир",
    "Вячеслав",  "Геннадий", "Георгий",  "Глеб",    "Григорий", "Денис",   "Дмитрий",
    "Евгений",   "Егор",     "Иван",     "Игорь",   "Илья",     "Кирилл",  "Константин",
    "Лев",       "Леонид",   "Максим",   "Михаил",  "Никита",   "Николай", "Олег",
    "Павел",     "Пётр",     "Роман",    "Руслан",  "Семён",    "Сергей",  "Станислав",
    "Степан",    "Тимофей",  "Фёдор",    "Филипп",  "Эдуард",   "Юрий",    "Ярослав",
};

constexpr std::string_view female_first_names[] = {
    "Александра", "Алла",     "Анастасия", "Анна",    "Антонина", "Валентина", "Валерия",
    "Вера",       "Виктория", "Галина",    "Дарья",   "Евгения",  "Екатерина", "Елена",
    "Елизавета",  "Жанна",    "Зинаида",   "Зоя",     "Инна",     "Ирина",     "Карина",
    "Клавдия",    "Ксения",   "Лариса",    "Лидия",   "Любовь",   "Людмила",   "Маргарита",
    "Марина",     "Мария",    "Надежда",   "Наталья", "Нина",     "Оксана",    "Ольга",
    "Полина",     "Раиса",    "Светлана",  "София",   "Таисия",   "Тамара",    "Татьяна",
    "Ульяна",     "Юлия",     "Яна",
};

// Patronymics, masculine and feminine forms side by side.
constexpr std::string_view patronymics[][2] = {
    {"Александрович", "Александровна"},
    {"Алексеевич", "Алексеевна"},
    {"Анатольевич", "Анатольевна"},
    {"Андреевич", "Андреевна"},
    {"Антонович", "Антоновна"},
    {"Борисович", "Борисовна"},
    {"Вадимович", "Вадимовна"},
    {"Валентинович", "Валентиновна"},
    {"Васильевич", "Васильевна"},
    {"Викторович", "Викторовна"},
    {"Владимирович", "Владимировна"},
    {"Геннадьевич", "Геннадьевна"},
    {"Георгиевич", "Георгиевна"},
    {"Григорьевич", "Григорьевна"},
    {"Денисович", "Денисовна"},
    {"Дмитриевич", "Дмитриевна"},
    {"Евгеньевич", "Евгеньевна"},
    {"Егорович", "Егоровна"},
    {"Иванович", "Ивановна"},
    {"Игоревич", "Игоревна"},
    {"Ильич", "Ильинична"},
    {"Кириллович", "Кирилловна"},
    {"Константинович", "Константиновна"},
    {"Леонидович", "Леонидовна"},
    {"Львович", "Львовна"},
    {"Максимович", "Максимовна"},
    {"Михайлович", "Михайловна"},
    {"Николаевич", "Николаевна"},
    {"Олегович", "Олеговна"},
    {"Павлович", "Павловна"},
    {"Петрович", "Петровна"},
    {"Романович", "Романовна"},
    {"Семёнович", "Семёновна"},
    {"Сергеевич", "Сергеевна"},
    {"Степанович", "Степановна"},
    {"Тимофеевич", "Тимофеевна"},
    {"Фёдорович", "Фёдоровна"},
    {"Филиппович", "Филипповна"},
    {"Эдуардович", "Эдуардовна"},
    {"Юрьевич", "Юрьевна"},
    {"Ярославович", "Ярославовна"},
};

// Splits the feminine form into `stem`, set on every path, and the returned ending, so that
// joining the two gives the whole surname. `stem` views the caller's text and is valid only as
// long as that text. Matching works on UTF-8 bytes, which is enough because the endings consist of
// whole letters.
std::string_view feminine_ending(std::string_view surname, std::string_view& stem) {
    constexpr std::string_view adjective_endings[] = {"ский", "цкий"};
    for (std::string_view ending : adjective_endings) {
        if (surname.ends_with(ending)) {
            // Sizes here are in bytes: "ий" takes 4, so "Островский" of 20 bytes is cut to the 16
            // of "Островск", and "ая" makes it "Островская".
            stem = surname.substr(0, surname.size() - std::string_view("ий").size());
            return "ая";
        }
    }
    // These surnames keep their full form and gain one letter: "Петров" becomes "Петрова". "ёв"
    // needs its own entry because ё is a different letter from е, so "Ковалёв" would not match
    // "ев".
    constexpr std::string_view possessive_endings[] = {"ов", "ев", "ёв", "ин", "ын"};
    stem = surname;
    for (std::string_view ending : possessive_endings) {
        if (surname.ends_with(ending)) {
            return "а";
        }
    }
    return ""; // Шевчук, Коваленко: the same for both
}

// Converts one table word and ends the program if it cannot, so no partly converted word reaches
// the lists.
std::string encoded(std::string_view utf8) {
    std::string out;
    if (!utf8_to_cp866(utf8, out)) {
        // A string_view need not end in a zero byte, so the length is passed as the precision of
        // %.*s.
        std::fprintf(stderr,
                     "depositors-sample: the word list holds an unusable letter in '%.*s'\n",
                     static_cast<int>(utf8.size()), utf8.data());
        std::abort();
    }
    return out;
}

// Owns the encoded words together with the spans that refer to them, so the spans live exactly as
// long as their storage.
struct EncodedLists {
    std::vector<std::string> male_surnames;
    std::vector<std::string> female_surnames;
    std::vector<std::string> male_first_names;
    std::vector<std::string> female_first_names;
    std::vector<std::string> male_patronymics;
    std::vector<std::string> female_patronymics;
    // Points into the six vectors above. Growing one of them later could leave its span dangling,
    // and copying the struct would leave the copy's spans on the original's strings.
    NameLists view;
};

EncodedLists build_lists() {
    EncodedLists lists;
    // Both forms are appended in the same pass, which keeps the two surname lists equal in length;
    // number_lawyer_names walks them with one index.
    for (std::string_view surname : surnames) {
        std::string_view stem;
        const std::string_view ending = feminine_ending(surname, stem);
        // The generator's shortest depositor name adds a space and two initials, 5 bytes, to the
        // surname, so an encoded surname has to stay within 27 bytes to fit the 32-byte field.
        lists.male_surnames.push_back(encoded(surname));
        lists.female_surnames.push_back(encoded(std::string(stem) + std::string(ending)));
    }
    for (std::string_view name : male_first_names) {
        lists.male_first_names.push_back(encoded(name));
    }
    for (std::string_view name : female_first_names) {
        lists.female_first_names.push_back(encoded(name));
    }
    // Both forms of a pair need the same first letter: the lawyer names take their patronymic
    // initials from the masculine list alone, even for feminine surnames.
    for (const auto& pair : patronymics) {
        lists.male_patronymics.push_back(encoded(pair[0]));
        lists.female_patronymics.push_back(encoded(pair[1]));
    }
    // Taken only after the last push_back, since a growing vector moves its strings. The
    // initializers follow the field order of NameLists; all six have the same type, so the
    // compiler would not notice two being swapped.
    lists.view =
        NameLists{lists.male_surnames,      lists.female_surnames,  lists.male_first_names,
                  lists.female_first_names, lists.male_patronymics, lists.female_patronymics};
    // The return elides or moves the struct, and a moved vector keeps its buffer, so the spans in
    // `view` stay valid.
    return lists;
}

} // namespace

// Decodes one letter per pass and appends one byte for it. `text` must not refer to `out`, which
// is cleared before reading starts.
bool utf8_to_cp866(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            continue;
        }
        // Every Cyrillic letter used is two bytes: 110xxxxx 10xxxxxx.
        if ((lead & 0xE0) != 0xC0 || i + 1 == text.size()) {
            // Rejects stray continuation bytes, leads of three- and four-byte sequences, and a
            // lead with no byte after it; the last check also keeps the read below inside the
            // text.
            return false;
        }
        const auto trail = static_cast<unsigned char>(text[++i]);
        if ((trail & 0xC0) != 0x80) {
            return false;
        }
        // Five bits come from the lead and six from the trail: П is D0 9F, giving 0x10 << 6 | 0x1F
        // = 0x41F, which is written as 0x80 + 0x0F = 0x8F.
        const unsigned code_point = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
        if (code_point >= 0x410 && code_point <= 0x43F) { // А..п
            out.push_back(static_cast<char>(0x80 + (code_point - 0x410)));
        } else if (code_point >= 0x440 && code_point <= 0x44F) { // р..я
            // A separate range because code page 866 puts box-drawing characters between п at 0xAF
            // and р at 0xE0.
            out.push_back(static_cast<char>(0xE0 + (code_point - 0x440)));
        } else if (code_point == 0x401) { // Ё
            out.push_back(static_cast<char>(0xF0));
        } else if (code_point == 0x451) { // ё
            out.push_back(static_cast<char>(0xF1));
        } else {
            // Overlong forms of ASCII also end here, as they decode to values below 0x80.
            return false;
        }
    }
    return true;
}

const NameLists& name_lists_cp866() {
    // A function-local static is initialized once even if several threads make the first call
    // together.
    static const EncodedLists lists = build_lists();
    return lists.view;
}
