// Recognition of a PLDM package header in front of an image (package header
// format 1.0, little-endian): identifier at 0, header size at 17, the
// version string length at 35 with the string at 36, then the device ID
// record count; the last four header bytes are the CRC-32 (IEEE 802.3,
// reflected) of the bytes before them.
#include "vud_pldm_header_check.h"

#include <cstring>

#include "kepbytes.h"

namespace {

const uint8_t kIdentifier[16] = {0xF0, 0x18, 0x87, 0x8C, 0xCB, 0x7D, 0x49, 0x43,
                                 0x98, 0x00, 0xA0, 0x2F, 0x05, 0x9A, 0xCA, 0x02};
constexpr uint32_t kHeaderSizeOffset = 17;
constexpr uint32_t kVersionLengthOffset = 35;
constexpr uint32_t kVersionStringOffset = 36;
constexpr uint32_t kChecksumSize = 4;
constexpr uint8_t kOneDeviceRecord = 1;

uint32_t Crc32(const uint8_t *Data, uint32_t Size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < Size; i++) {
        crc ^= Data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

}  // namespace

bool _VudIsPldmPackageHeader(const uint8_t *Data, uint32_t Size)
{
    return Data != nullptr && Size >= kHeaderSizeOffset + 2 && std::memcmp(Data, kIdentifier, sizeof(kIdentifier)) == 0;
}

uint32_t _VudGetPldmPackageHeaderSize(const uint8_t *Data) { return KepGetLe16(Data + kHeaderSizeOffset); }

bool _VudIsPldmPackageHeaderValid(const uint8_t *Data, uint32_t Size)
{
    if (!_VudIsPldmPackageHeader(Data, Size)) {
        return false;
    }
    uint32_t headerSize = _VudGetPldmPackageHeaderSize(Data);
    if (headerSize > Size || headerSize < kVersionStringOffset + kChecksumSize) {
        return false;
    }
    uint32_t recordCountAt = kVersionStringOffset + Data[kVersionLengthOffset];
    if (recordCountAt >= headerSize - kChecksumSize) {
        return false;
    }
    uint32_t stored = KepGetLe32(Data + headerSize - kChecksumSize);
    return stored == Crc32(Data, headerSize - kChecksumSize) && Data[recordCountAt] == kOneDeviceRecord;
}
