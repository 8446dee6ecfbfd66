// The CTS L3 header: its default contents from the device's CTS L3 parser
// configuration, its emission and byte order.
#include <cstring>

#include "broxpacket_ctsl3_i.h"
#include "broxpacket_i.h"
#include "kepadapter.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kBaseLength = 16;
constexpr uint32_t kMaximumTags = 15;
constexpr uint32_t kTagShift = 19;
constexpr uint32_t kTagMask = 0x0Fu;
constexpr uint32_t kMarker = 0x02DA5487u;
constexpr uint32_t kDebugParameter = 0x100000u;
} // namespace

void _BroxBuildDefaultCtsL3Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ERROR, "%s: Invalid adapter node so test cannot be run\n", "_BroxBuildDefaultCtsL3Header");
        return;
    }
    if (Record == nullptr) {
        KepDebugPrint(kDebugParameter, "%s: Invalid parameter\n", "_BroxBuildDefaultCtsL3Header");
        return;
    }
    // The parser configuration (_BroxGetCtsL3ParserConfig); a family without
    // the operation leaves both values 0.
    uint32_t word = 0;
    uint32_t second = 0;
    uint32_t unused[3] = {};
    (void)KepGetTagParserConfig(Node->AdapterHandle, BROX_TAG_KIND_CTSL3, &word, &second, &unused[0], &unused[1],
                                &unused[2]);
    const uint8_t byte = static_cast<uint8_t>(second);
    uint32_t tags = (second >> kTagShift) & kTagMask;
    if (tags > kMaximumTags) {
        KepDebugPrint(BROX_DEBUG_ERROR,
                      "Error: CTSL3 CMD Tag Length exceed the maximum allowed. Set it to zero to prevent a crash\n");
        KepDebugPrint(BROX_DEBUG_ERROR, "CmdTagLength = %u,\n", tags);
        tags = 0;
    }
    uint8_t *image = Record->Image;
    BroxPut32(image, word);
    BroxPut32(image + 4, kMarker);
    BroxPut64(image + 8, (static_cast<uint64_t>(byte) << 56) | kMarker);
    const uint8_t next = static_cast<uint8_t>(_BroxGetTagNextTypeForInnerHeader(Node, Index));
    for (uint32_t i = 0; i < tags; i++) {
        BroxPut32(image + kBaseLength + 4 * i, i == 0 ? (static_cast<uint32_t>(next) << 24) | 1u : i);
    }
    Record->Length = kBaseLength + 4 * tags;
}

void _BroxConvertCtsL3Header(const BROX_PACKET_HEADER *Record, uint8_t *At)
{
    BroxSwap32(At);
    BroxSwap32(At + 4);
    BroxSwap64(At + 8);
    for (uint32_t at = kBaseLength; at + 4 <= Record->Length; at += 4) {
        BroxSwap32(At + at);
    }
}
