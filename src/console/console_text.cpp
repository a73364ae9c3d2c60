#include "console/console_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

bool is_shown_as_question_mark(unsigned char byte, Origin origin) {
    if (byte == '\n') {
        return origin == Origin::data;
    }
    return byte < 0x20 || byte == 0x7F || byte == 0x98;
}

void append_windows_1251(unsigned char byte, std::string& out) {
    out.push_back(static_cast<char>(byte));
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

// A conversion as written: '%', an optional width, and the letter that names it.
struct Conversion {
    std::size_t width = 0;
    char letter = '\0';
    const char* end = nullptr; // just past the letter
};

Conversion conversion_at(const char* percent) {
    Conversion conversion;
    const char* at = percent + 1;
    for (; *at >= '0' && *at <= '9'; ++at) {
        conversion.width = conversion.width * 10 + static_cast<std::size_t>(*at - '0');
    }
    conversion.letter = *at;
    conversion.end = *at == '\0' ? at : at + 1;
    return conversion;
}

// Whether the reader turns the conversion into data; otherwise it is text as it stands.
bool is_converted(const FormatReader& reader, const Conversion& conversion) {
    if (conversion.letter == '%') {
        return true;
    }
    const bool known =
        conversion.letter == 's' || conversion.letter == 'd' || conversion.letter == 'c';
    return known && reader.next_argument < reader.argument_count;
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
    return encoding == Encoding::utf8 ? decode_utf8_to_windows_1251(source) : source.next();
}

bool read_format_piece(FormatReader& reader, FormatPiece& piece) {
    const char* start = reader.position;
    const char* at = start;
    for (; *at != '\0'; ++at) {
        if (*at == '%' && is_converted(reader, conversion_at(at))) {
            break;
        }
    }
    if (at != start) {
        piece = FormatPiece{start, static_cast<std::size_t>(at - start), Origin::own_text, 0};
        reader.position = at;
        return true;
    }
    if (*at == '\0') {
        return false;
    }
    const Conversion conversion = conversion_at(at);
    piece = FormatPiece{reader.converted, 0, Origin::data, conversion.width};
    if (conversion.letter == '%') {
        piece.bytes = "%";
        piece.length = 1;
    } else {
        const FormatArgument& argument = reader.arguments[reader.next_argument++];
        if (conversion.letter == 's') {
            piece.bytes = argument.text;
            piece.length = std::strlen(argument.text);
        } else if (conversion.letter == 'd') {
            char* const converted = reader.converted;
            piece.length = static_cast<std::size_t>(
                std::to_chars(converted, converted + sizeof reader.converted, argument.number).ptr -
                converted);
        } else {
            reader.converted[0] = static_cast<char>(argument.number);
            piece.length = 1;
        }
    }
    reader.position = conversion.end;
    return true;
}

void append_piece(std::string& out, const FormatPiece& piece, Encoding encoding) {
    if (piece.length < piece.width) {
        out.append(piece.width - piece.length, ' '); // a blank is one byte in every encoding
    }
    append_shown(out, piece.bytes, piece.length, piece.origin, encoding);
}
