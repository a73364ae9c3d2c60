// Readable names for the cases of a parameterised test, taken from each case's `what`.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// "a prefix orders first" -> "APrefixOrdersFirst"; gtest allows only letters, digits and '_'.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string name;
    bool word_start = true;
    for (const char c : std::string(info.param.what)) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) == 0) {
            word_start = true;
            continue;
        }
        name += word_start ? static_cast<char>(std::toupper(byte)) : c;
        word_start = false;
    }
    return name;
}
