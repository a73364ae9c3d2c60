// The Windows-1251 code page, the program's one text encoding: its characters, the one UTF-8
// decoder, which reads a character as its Windows-1251 byte, and a compile-time conversion that
// lets the program's own texts stay readable (UTF-8) in the source. The console reads typed
// input and the system's texts through the decoder, and dialogue/ writes its texts with the
// literal.
#pragma once

#include <cstddef>

// The Unicode character of each Windows-1251 byte from 0x80 up; 0 for 0x98, which has none.
inline constexpr char32_t windows_1251_high_half[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0: А..Я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0: а..я
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// What decode_utf8 returns for an ill-formed sequence: no Unicode character has this value.
inline constexpr char32_t ill_formed_utf8 = 0xFFFFFFFF;

// Decodes one UTF-8 character. `lead` is a byte already taken; `peek` shows the next byte and
// `next` takes it (each a byte, or a negative number at the end). Returns the character, or
// ill_formed_utf8 for each maximal ill-formed subpart: a byte that cannot continue the sequence
// is not taken and starts the next character.
template <typename Peek, typename Next>
constexpr char32_t decode_utf8(int lead, Peek peek, Next next) {
    if (lead < 0x80) {
        return static_cast<char32_t>(lead);
    }
    int continuation_bytes = 0;
    char32_t character = 0;
    // The first continuation byte's range excludes overlong forms, surrogates and values
    // beyond U+10FFFF; later ones are always 0x80..0xBF.
    int low = 0x80;
    int high = 0xBF;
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
        return ill_formed_utf8;
    }
    for (int k = 0; k < continuation_bytes; ++k) {
        const int byte = peek();
        if (byte < low || byte > high) {
            return ill_formed_utf8;
        }
        next();
        character = (character << 6) | static_cast<char32_t>(byte & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return character;
}

// What next_windows_1251_byte returns for a character that Windows-1251 has no byte for, and
// for each maximal ill-formed subpart of UTF-8.
inline constexpr int no_windows_1251_byte = -2;

// Takes the next character of a UTF-8 text, with `peek` and `next` as decode_utf8 has them, and
// returns its Windows-1251 byte or no_windows_1251_byte; at the end of the text, the negative
// number that `peek` gives there. For typed input, the system's texts and the program's own
// literals alike.
template <typename Peek, typename Next> constexpr int next_windows_1251_byte(Peek peek, Next next) {
    const int lead = peek();
    if (lead < 0) {
        return lead;
    }
    next();
    const char32_t character = decode_utf8(lead, peek, next);
    if (character < 0x80) {
        return static_cast<int>(character);
    }
    // ill_formed_utf8 is in no entry, and 0x98's 0 is below 0x80.
    for (int index = 0; index < 128; ++index) {
        if (windows_1251_high_half[index] == character) {
            return 0x80 + index;
        }
    }
    return no_windows_1251_byte;
}

// A UTF-8 string literal as a template argument.
template <std::size_t size> struct Utf8Literal {
    char bytes[size]{};
    consteval Utf8Literal(const char (&text)[size]) {
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = text[i];
        }
    }
};

// The zero-terminated Windows-1251 form of a literal; never longer than its UTF-8 form.
template <std::size_t size> struct Windows1251Literal { char bytes[size]{}; };

// A character outside Windows-1251, or ill-formed UTF-8, stops the compilation.
template <std::size_t size>
consteval Windows1251Literal<size> to_windows_1251(const Utf8Literal<size>& text) {
    Windows1251Literal<size> result{};
    std::size_t out = 0;
    std::size_t in = 0;
    const std::size_t end = size - 1; // the terminator is not decoded
    const auto peek = [&] { return in < end ? static_cast<unsigned char>(text.bytes[in]) : -1; };
    const auto next = [&] { ++in; };
    for (int byte = next_windows_1251_byte(peek, next); byte != -1;
         byte = next_windows_1251_byte(peek, next)) {
        if (byte == no_windows_1251_byte) {
            throw "this text has a character that Windows-1251 cannot hold";
        }
        result.bytes[out++] = static_cast<char>(byte);
    }
    return result;
}

template <Utf8Literal text> inline constexpr auto windows_1251_literal = to_windows_1251(text);

// "Дерево построено\n"_cp1251 is the Windows-1251 bytes of that text, zero-terminated.
template <Utf8Literal text> consteval const char* operator""_cp1251() {
    return windows_1251_literal<text>.bytes;
}
