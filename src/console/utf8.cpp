/*
 * Converts one character at a time between Windows-1251 and UTF-8. Encoding takes the upper half's
 * code points from a table; decoding gathers a code point from the source, peeking at each
 * continuation byte before taking it, then looks up its Windows-1251 byte.
 */
#include "console/utf8.h"

#include "console/windows_1251.h"

void append_utf8_of_windows_1251(unsigned char byte, std::string& out) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    const char32_t character = windows_1251_high_half[byte - 0x80];
    // Below 0x800 two bytes are enough, above it three: U+0416 becomes 0xD0 0x96, U+2116 becomes
    // 0xE2 0x84 0x96.
    if (character < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (character >> 12)));
        out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
}

int decode_utf8_to_windows_1251(const ByteSource& source) {
    const int lead = source.next();
    if (lead < 0x80) {
        return lead; // ASCII, or -1 at the end
    }
    int continuation_bytes = 0;
    char32_t character = 0;
    // The first continuation byte's range excludes overlong forms, surrogates and values
    // beyond U+10FFFF; later ones are always 0x80..0xBF.
    int low = 0x80;
    int high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, so they get '?' below, like a stray
    // continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation_bytes = 1;
        character = static_cast<char32_t>(lead & 0x1F);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation_bytes = 2;
        character = static_cast<char32_t>(lead & 0x0F);
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation_bytes = 3;
        character = static_cast<char32_t>(lead & 0x07);
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return '?';
    }
    for (int k = 0; k < continuation_bytes; ++k) {
        const int byte = source.peek();
        // The end of input, -1, is below `low` too, so a cut-off sequence gives one '?'.
        if (byte < low || byte > high) {
            return '?'; // the byte is not consumed: it starts the next character
        }
        source.next();
        // Six bits more per byte: 0xD0 0x96 starts as 0x10 and becomes 0x416.
        character = (character << 6) | static_cast<char32_t>(byte & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    const int converted = windows_1251_byte_of(character);
    return converted < 0 ? '?' : converted;
}
