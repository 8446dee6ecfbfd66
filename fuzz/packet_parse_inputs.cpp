// The packet recognisers driven with one input.
#include "packet_parse_inputs.h"

#include <cstring>
#include <memory>

#include "broxpacket.h"
#include "broxpacket_list.h"
#include "fuzz_require.h"

namespace {
// A node whose list holds one SIA or CTS L2 header of the given length:
// the layer-4 finders take that length as the MAC header's, whatever the
// frame holds.
BROX_ADAPTER_NODE *TagHeaderNode(uint32_t Type, uint32_t Length)
{
    static BROX_ADAPTER_NODE node{};
    static const bool allocated = _BroxAllocatePacketHeaderList(&node) == 0;
    if (!allocated || node.PacketHeaders == nullptr) {
        return nullptr;
    }
    (void)BroxClearPacketHeaders(&node);
    node.PacketHeaders->Headers[0].Type = Type;
    node.PacketHeaders->Headers[0].Length = Length;
    return &node;
}
} // namespace

void BroxExercisePacketParseInput(const uint8_t *Data, size_t Size)
{
    using fuzzinput::Require;
    if (Size > 65536) {
        return;
    }
    const uint32_t size = static_cast<uint32_t>(Size);
    // Exactly the input's size, so that a read past its end is caught.
    std::unique_ptr<uint8_t[]> frame(new uint8_t[Size == 0 ? 1 : Size]);
    if (Size != 0) {
        std::memcpy(frame.get(), Data, Size);
    }
    const uint8_t *bytes = frame.get();
    uint32_t kind = 0;
    Require(_BroxParseL2Header(bytes, size, &kind) <= size);
    Require(_BroxGetPtpMessageOffset(bytes, size, &kind) <= size);
    (void)_BroxGetL2HeaderLength(bytes, size);
    Require(_BroxFindInnerFrame(bytes, size) <= size);
    (void)_BroxGetIpVersion(bytes, size, true);
    (void)_BroxGetIpVersion(bytes, size, false);
    uint32_t l3Offset = 0;
    uint32_t l4Offset = 0;
    uint32_t l3Length = 0;
    uint32_t l2Kind = 0;
    uint32_t l3Kind = 0;
    uint8_t protocol = 0;
    if (_BroxParseL3Header(bytes, size, &l3Offset, &protocol, &l4Offset, &l3Length, &l2Kind, &l3Kind)) {
        Require(l3Offset + l3Length <= size && l4Offset <= size);
    }
    uint64_t chain = 0;
    Require(_BroxClassifyPacket(bytes, size, &chain) <= size);
    uint8_t next = 0;
    for (uint32_t at : {14u, 18u, 22u}) {
        const uint32_t length = _BroxSkipIpv6ExtensionHeaders(bytes, size, at, &next);
        Require(length == 0 || at + length <= size);
    }
    (void)_BroxFindL4HeaderIpv4(nullptr, bytes, size, &kind);
    (void)_BroxFindL4HeaderIpv6(nullptr, bytes, size, &kind);
    if (size != 0) {
        // The first byte chooses the tag header's length (its top bit the kind).
        const uint32_t type = (bytes[0] & 0x80u) != 0 ? BROX_PACKET_SIA : BROX_PACKET_CTSL2;
        const BROX_ADAPTER_NODE *node = TagHeaderNode(type, bytes[0] & 0x7Fu);
        Require(_BroxFindL4HeaderIpv4(node, bytes, size, &kind) <= size);
        Require(_BroxFindL4HeaderIpv6(node, bytes, size, &kind) <= size);
    }
    (void)_BroxGetCommandCode(bytes, size);
    uint64_t walked = 0;
    Require(_BroxFindPayloadOffset(bytes, size, &kind, &walked) <= size);
    Require(_BroxFindPayloadOffsetIpv6(bytes, size, &kind, &walked) <= size);
    uint32_t position = 0;
    (void)_BroxComputeL4ChecksumWithoutPseudoHeader(bytes, size, &position);
}
