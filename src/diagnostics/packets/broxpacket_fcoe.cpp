// FCoE frames: a complete frame from the FCoE record of the list, with
// payload, padding, the Fibre Channel CRC and the end-of-frame trailer.
#include <cstring>

#include "broxpacket_i.h"
#include "kepbytes.h"

namespace {
constexpr uint32_t kTrailerSize = 8;
// The trailer (CRC area, end-of-frame code) stands at the end of the
// 128-byte image for both sizes.
constexpr uint32_t kImageTrailer = 120;
constexpr uint32_t kFibreChannelStart = 32;
constexpr uint32_t kFibreChannelHeader = 24;
constexpr uint32_t kLargeFrameBody = 88;
constexpr uint32_t kFcoeOverhead = 40;

// The frame up to its payload (the default length less the trailer); the
// 128-byte kinds carry DF_CTL 3.
void _BroxEmitFcoeHeaderPart(BROX_PACKET_HEADER *Record, uint8_t *Buffer, uint32_t HeaderPart)
{
    if (BroxIsLargeFcoeKind(Record->Type)) {
        Record->Image[45] = 3;
    }
    std::memcpy(Buffer, Record->Image, HeaderPart);
}

} // namespace

uint32_t _BroxBuildFcoeFrame(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t *Crc, uint8_t *Buffer)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Parameters == nullptr || Buffer == nullptr || !BroxIsFcoeKind(list->Headers[0].Type)) {
        return 0;
    }
    BROX_PACKET_HEADER *record = &list->Headers[0];
    const uint32_t h = _BroxGetDefaultPacketLength(Node, list->Headers[0].Type);
    const bool large = BroxIsLargeFcoeKind(record->Type);
    const uint32_t headerPart = h - kTrailerSize;
    uint32_t size = h;
    if (Parameters->GenerateRandomPacketSize != 0) {
        size = _BroxGetRandomPacketSize(Parameters);
        if (size <= h) {
            Parameters->MinRandomPacketSize = h;
            size = h;
        }
    } else if (Parameters->PacketSize < h) {
        Parameters->PacketSize = h;
    } else {
        size = Parameters->PacketSize;
    }
    const uint32_t n = size - h;
    _BroxEmitFcoeHeaderPart(record, Buffer, headerPart);
    (void)_BroxFillPayload(Node, BroxPacketPattern(Parameters->PacketFormat), Buffer + headerPart, n, nullptr, 0);
    const uint32_t padding = (4 - (headerPart + n) % 4) % 4;
    std::memset(Buffer + headerPart + n, 0, padding);
    std::memcpy(Buffer + headerPart + n + padding, record->Image + kImageTrailer, kTrailerSize);
    record->Length = h + n + padding;
    _BroxConvertFcoeFrameHeader(Buffer);
    const uint32_t crc = _BroxCrc32(Buffer + kFibreChannelStart, size + padding - kFcoeOverhead);
    if (BroxFeatures<BROX_FCOE_FEATURES>(record)->AppendFcCrc != 0) {
        const uint32_t body = large ? kLargeFrameBody : kFibreChannelHeader;
        KepPutLe32(Buffer + kFibreChannelStart + body + n + padding, crc);
    }
    if (Crc != nullptr) {
        *Crc = __builtin_bswap32(crc);
    }
    if (BroxFeatures<BROX_FCOE_FEATURES>(record)->AppendCrc != 0) {
        KepPutLe32(Buffer + size + padding, _BroxCrc32(Buffer, size + padding));
    }
    return size + padding;
}
