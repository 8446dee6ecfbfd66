// Small utilities around packets: the command-packet check, the MAC copy,
// the hexadecimal payload reader, the packet dump and the dotted IPv4
// parser.
#include <cstdlib>
#include <cstring>

#include "broxpacket_i.h"
#include "kepos_debug.h"
#include "kepos_string.h"
#include "wyxsupport.h"

namespace {
constexpr char kCommandText[] = "BROX COMMAND";
constexpr uint32_t kCommandTextAt = 14;
constexpr uint32_t kCommandCodeAt = 26;
constexpr uint32_t kCharactersPerByte = 10;
constexpr uint32_t kBytesPerLine = 16;
} // namespace

uint32_t _BroxGetCommandCode(const uint8_t *Packet, uint32_t Length)
{
    if (Packet == nullptr || Length < kCommandCodeAt + 4 ||
        std::memcmp(Packet + kCommandTextAt, kCommandText, sizeof(kCommandText) - 1) != 0) {
        return 0;
    }
    return BroxGet32(Packet + kCommandCodeAt);
}

uint32_t _BroxCopyMacAddress(const uint8_t *Source, uint8_t *Destination)
{
    std::memcpy(Destination, Source, 6);
    return 0;
}

uint32_t _BroxReadHexPayload(FILE *File, uint8_t *Buffer, uint32_t Size)
{
    if (File == nullptr || Buffer == nullptr || Size == 0) {
        return 0;
    }
    const uint64_t budget = static_cast<uint64_t>(Size) * kCharactersPerByte;
    uint32_t stored = 0;
    int high = -1;
    bool readSomething = false;
    for (uint64_t read = 0; read < budget && stored < Size; read++) {
        int character = std::fgetc(File);
        if (character == EOF) {
            if (!readSomething) {
                break;  // an empty file yields nothing
            }
            std::rewind(File);
            readSomething = false;
            character = std::fgetc(File);
            if (character == EOF) {
                break;
            }
        }
        readSomething = true;
        if (character == ';') {
            break;
        }
        uint8_t value = 0;
        if (!WyxHexDigitValue(static_cast<char>(character), &value)) {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            Buffer[stored++] = static_cast<uint8_t>((high << 4) | value);
            high = -1;
        }
    }
    return stored;
}

void _BroxDumpPacket(const uint8_t *Packet, uint32_t Length)
{
    KepDebugPrint(BROX_DEBUG_PACKET, "\nPacketLength = %d\n", static_cast<int>(Length));
    for (uint32_t i = 0; Packet != nullptr && i < Length; i++) {
        if (i % kBytesPerLine == 0) {
            KepDebugPrint(BROX_DEBUG_PACKET, "\n");
        }
        KepDebugPrint(BROX_DEBUG_PACKET, "%02X ", Packet[i]);
    }
}

uint32_t _BroxParseDottedIpv4(char *Text)
{
    if (Text == nullptr || Text[0] == '\0') {
        return 0;
    }
    uint32_t address = 0;
    uint32_t parts = 0;
    for (char *part = KepStringTokenize(Text, "."); part != nullptr && parts < 4;
         part = KepStringTokenize(nullptr, ".")) {
        const long value = std::strtol(part, nullptr, 10);
        if (value < 0 || value >= 256) {
            return 0;
        }
        address |= static_cast<uint32_t>(value) << (24 - 8 * parts);
        parts++;
    }
    return address;
}
