// The escaping routine of the XML writers.
#include "vud_xml_text.h"

#include <cstdint>
#include <cstring>

#include "vud_log.h"

namespace {

// The length of the UTF-8 sequence that starts at Text (at most Left bytes
// long), or 0 when the bytes there are not one well-formed sequence.
size_t Utf8SequenceLength(const unsigned char *Text, size_t Left)
{
    unsigned char lead = Text[0];
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (Left < length) {
        return 0;
    }
    for (size_t i = 1; i < length; i++) {
        if ((Text[i] & 0xC0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (Text[i] & 0x3Fu);
    }
    // Overlong forms, surrogates, values beyond Unicode and the two
    // non-characters XML excludes.
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF || value == 0xFFFE ||
        value == 0xFFFF) {
        return 0;
    }
    return length;
}

const char *Reference(unsigned char Byte)
{
    switch (Byte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

}  // namespace

std::string _VudXmlEscape(const char *Text)
{
    std::string escaped;
    if (Text == nullptr) {
        return escaped;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(Text);
    const size_t length = std::strlen(Text);
    for (size_t i = 0; i < length;) {
        unsigned char byte = bytes[i];
        if (const char *reference = Reference(byte)) {
            escaped += reference;
            i++;
        } else if (byte < 0x20 || byte == 0x7F) {
            VudDebugPrint("XML text refused: control byte 0x%02X at %u.\n", byte, static_cast<unsigned>(i));
            return std::string();
        } else if (byte < 0x80) {
            escaped += static_cast<char>(byte);
            i++;
        } else {
            size_t sequence = Utf8SequenceLength(bytes + i, length - i);
            if (sequence == 0) {
                VudDebugPrint("XML text refused: no UTF-8 character at %u.\n", static_cast<unsigned>(i));
                return std::string();
            }
            escaped.append(Text + i, sequence);
            i += sequence;
        }
    }
    return escaped;
}
