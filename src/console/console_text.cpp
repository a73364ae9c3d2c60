#include "console/console_text.h"

#include "console/windows_1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

bool is_shown_as_question_mark(unsigned char byte, Origin origin) {
    if (byte == '\n') {
        return origin == Origin::data;
    }
    return !is_printable(byte);
}

void append_windows_1251(unsigned char byte, std::string& out) {
    out.push_back(static_cast<char>(byte));
}

// The UTF-8 encoding of a Windows-1251 character (0x98, which has none, excluded).
void append_utf8_of_windows_1251(unsigned char byte, std::string& out) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    const char32_t character = windows_1251_high_half[byte - 0x80];
    if (character < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (character >> 12)));
        out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
}

// What every Windows-1251 byte becomes on the way out, worked out once per encoding and origin,
// so that printing costs one look-up a byte and no call. A character takes at most 4 bytes of
// UTF-8.
struct ShownByte {
    char bytes[4];
    std::uint8_t length;
};
using ShownBytes = std::array<ShownByte, 256>;

ShownBytes make_shown_bytes(void (*encode)(unsigned char, std::string&), Origin origin) {
    ShownBytes table{};
    std::string encoded;
    for (unsigned value = 0; value < table.size(); ++value) {
        const auto byte = static_cast<unsigned char>(value);
        encoded.clear();
        encode(is_shown_as_question_mark(byte, origin) ? '?' : byte, encoded);
        ShownByte& shown = table[value];
        shown.length = static_cast<std::uint8_t>(encoded.copy(shown.bytes, sizeof shown.bytes));
    }
    return table;
}

struct ShownTables {
    ShownBytes own_text;
    ShownBytes data;
};

ShownTables make_shown_tables(void (*encode)(unsigned char, std::string&)) {
    return {make_shown_bytes(encode, Origin::own_text), make_shown_bytes(encode, Origin::data)};
}

const ShownBytes& shown_bytes(Origin origin, Encoding encoding) {
    static const ShownTables utf8 = make_shown_tables(append_utf8_of_windows_1251);
    static const ShownTables windows_1251 = make_shown_tables(append_windows_1251);
    const ShownTables& tables = encoding == Encoding::utf8 ? utf8 : windows_1251;
    return origin == Origin::own_text ? tables.own_text : tables.data;
}

} // namespace

void append_shown(std::string& out, const char* text, std::size_t length, Origin origin,
                  Encoding encoding) {
    const ShownBytes& table = shown_bytes(origin, encoding);
    const std::size_t start = out.size();
    out.resize(start + length * sizeof(ShownByte::bytes));
    char* end = out.data() + start;
    for (std::size_t i = 0; i < length; ++i) {
        const ShownByte& shown = table[static_cast<unsigned char>(text[i])];
        std::memcpy(end, shown.bytes, sizeof shown.bytes);
        end += shown.length;
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
}

int decode_character(const ByteSource& source, Encoding encoding) {
    const int lead = source.next();
    if (encoding == Encoding::windows_1251 || lead < 0x80) {
        return lead; // a byte as it is, or end_of_input
    }
    const char32_t character = decode_utf8(lead, source.peek, source.next);
    const int byte = character == ill_formed_utf8 ? -1 : windows_1251_byte_of(character);
    return byte < 0 ? '?' : byte;
}

std::string windows_1251_of_utf8(std::string_view text) {
    std::string converted;
    std::size_t at = 0;
    const auto peek = [&] {
        return at < text.size() ? static_cast<int>(static_cast<unsigned char>(text[at])) : -1;
    };
    const auto next = [&] { ++at; };
    while (at < text.size()) {
        const int lead = peek();
        next();
        const char32_t character = decode_utf8(lead, peek, next);
        const int byte = character == ill_formed_utf8 ? -1 : windows_1251_byte_of(character);
        converted.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return converted;
}
