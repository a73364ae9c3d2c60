// The rule every byte written to a terminal obeys, checked on captured console output.
#pragma once

#include <cstddef>
#include <string_view>

// The offset of the first byte that breaks the rule, or npos when the whole text obeys it:
// valid UTF-8 (shortest forms, no surrogates, nothing past U+10FFFF) and no control
// character but '\n' (none of U+0000..U+001F but '\n', U+007F or U+0080..U+009F).
std::size_t first_output_rule_breach(std::string_view text);

// Aborts, naming the offset and the bytes around it, when `text` breaks the rule, or when it
// holds another number of line ends than the program wrote itself (`own_line_ends`, from
// console_own_line_ends()): any other line end came from data and forges a line.
void require_output_rule(std::string_view text, std::size_t own_line_ends);
