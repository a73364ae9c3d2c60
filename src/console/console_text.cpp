#include "console/console_text.h"

#include "console/windows_1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

bool is_shown_as_question_mark(unsigned char byte, Origin origin) {
    // Settled before is_printable is asked, so the fate of a line end depends on its origin alone:
    // kept in the program's own text, '?' in data.
    if (byte == '\n') {
        return origin == Origin::data;
    }
    return !is_printable(byte);
}

// What every Windows-1251 byte becomes on the way out, worked out once per encoding and origin,
// so that printing costs one look-up a byte and no call.
struct ShownByte {
    char bytes[widest_shown_byte];
    std::uint8_t length;
};
using ShownBytes = std::array<ShownByte, 256>;

// One byte as a terminal of `encoding` takes it: the byte itself, or its UTF-8 form (0x98,
// which has none, excluded), which takes 2 bytes below U+0800 and 3 from there.
ShownByte encoded(unsigned char byte, Encoding encoding) {
    if (encoding == Encoding::windows_1251 || byte < 0x80) {
        return {{static_cast<char>(byte)}, 1};
    }
    const char32_t character = windows_1251_high_half[byte - 0x80];
    const auto continuation = [](char32_t bits) { return static_cast<char>(0x80 | (bits & 0x3F)); };
    if (character < 0x800) {
        return {{static_cast<char>(0xC0 | (character >> 6)), continuation(character)}, 2};
    }
    return {{static_cast<char>(0xE0 | (character >> 12)), continuation(character >> 6),
             continuation(character)},
            3};
}

ShownBytes make_shown_bytes(Encoding encoding, Origin origin) {
    ShownBytes table{};
    for (unsigned value = 0; value < table.size(); ++value) {
        const auto byte = static_cast<unsigned char>(value);
        table[value] = encoded(is_shown_as_question_mark(byte, origin) ? '?' : byte, encoding);
    }
    return table;
}

struct ShownTables {
    ShownBytes own_text;
    ShownBytes data;
};

ShownTables make_shown_tables(Encoding encoding) {
    return {make_shown_bytes(encoding, Origin::own_text), make_shown_bytes(encoding, Origin::data)};
}

const ShownBytes& shown_bytes(Origin origin, Encoding encoding) {
    static const ShownTables utf8 = make_shown_tables(Encoding::utf8);
    static const ShownTables windows_1251 = make_shown_tables(Encoding::windows_1251);
    const ShownTables& tables = encoding == Encoding::utf8 ? utf8 : windows_1251;
    return origin == Origin::own_text ? tables.own_text : tables.data;
}

} // namespace

char* append_shown(char* out, const char* text, std::size_t length, Origin origin,
                   Encoding encoding) {
    const ShownBytes& table = shown_bytes(origin, encoding);
    for (std::size_t i = 0; i < length; ++i) {
        const ShownByte& shown = table[static_cast<unsigned char>(text[i])];
        std::memcpy(out, shown.bytes, sizeof shown.bytes);
        out += shown.length;
    }
    return out;
}
