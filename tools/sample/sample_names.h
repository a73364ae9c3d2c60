// The word lists from which sample depositors and lawyers are made, written in UTF-8 and
// turned into code page 866 once, when first asked for.
#pragma once

#include <span>
#include <string>

struct NameLists {
    std::span<const std::string> male_surnames;   // "Петров"
    std::span<const std::string> female_surnames; // "Петрова", index for index with the above
    std::span<const std::string> male_first_names;
    std::span<const std::string> female_first_names;
    std::span<const std::string> male_patronymics;   // "Петрович"
    std::span<const std::string> female_patronymics; // "Петровна", index for index
};

// The lists in code page 866, built on the first call and kept until the program ends.
const NameLists& name_lists_cp866();

// Converts UTF-8 text of ASCII and the Cyrillic letters А..я, Ё and ё to code page 866.
// False, with `out` unspecified, when the text holds any other character.
bool utf8_to_cp866(std::string_view text, std::string& out);
