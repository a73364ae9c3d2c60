/*
 * Checks captured console output by walking it one UTF-8 character at a time, each step giving the
 * length to advance or 0 at a breach. The aborting check compares the number of line ends first,
 * since a newline that came from data passes the character rule, and then reports the first
 * breaching byte in hex on stderr.
 */
#include "console_output_rule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The length of the well-formed UTF-8 sequence at `position` whose character is not a control
// character, or 0.
std::size_t allowed_character_length(std::string_view text, std::size_t position) {
    const auto byte_at = [&](std::size_t offset) -> unsigned {
        return position + offset < text.size() ? static_cast<unsigned char>(text[position + offset])
                                               : 0x100; // past the end: never a valid byte
    };
    const unsigned lead = byte_at(0);
    if (lead < 0x80) {
        return lead == '\n' || (lead >= 0x20 && lead != 0x7F) ? 1 : 0;
    }
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        if (lead == 0xC2) {
            low = 0xA0; // U+0080..U+009F are the C1 control characters
        }
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would encode a surrogate, U+D800 to U+DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // 0xF0 0x8F would be overlong, and 0xF4 0x90 would start at U+110000, past the last code
        // point.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned byte = byte_at(k);
        if (byte < low || byte > high) {
            return 0;
        }
        // The narrowed range holds for the second byte only; later ones take the full 0x80..0xBF.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

} // namespace

std::size_t first_output_rule_breach(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t length = allowed_character_length(text, position);
        if (length == 0) {
            return position;
        }
        position += length;
    }
    return std::string_view::npos;
}

void require_output_rule(std::string_view text, std::size_t own_line_ends) {
    const auto line_ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (line_ends != own_line_ends) {
        std::fprintf(stderr,
                     "console output holds %zu line ends, but the program wrote %zu: data "
                     "forged a line\n",
                     line_ends, own_line_ends);
        std::abort();
    }
    const std::size_t breach = first_output_rule_breach(text);
    if (breach == std::string_view::npos) {
        return;
    }
    std::fprintf(stderr, "console output breaks the output rule at byte %zu of %zu:", breach,
                 text.size());
    // Shows up to 16 bytes before the breach and 15 after it; the test keeps the unsigned
    // subtraction from wrapping. A breach at 20 prints bytes 4 to 35 if the text is that long.
    const std::size_t from = breach < 16 ? 0 : breach - 16;
    for (std::size_t i = from; i < text.size() && i < breach + 16; ++i) {
        std::fprintf(stderr, i == breach ? " [%02x]" : " %02x",
                     static_cast<unsigned>(static_cast<unsigned char>(text[i])));
    }
    std::fputc('\n', stderr);
    std::abort();
}
