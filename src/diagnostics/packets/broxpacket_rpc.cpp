// RPC call and reply headers: their default contents, lengths, emission
// and byte order. The image keeps room for a 400-byte credential and
// verifier; on the wire each body is followed by (length AND 3) zero bytes,
// and over TCP a 4-byte record marker comes first.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_rpc_i.h"

namespace {
constexpr uint32_t kBodyRoom = 400;
constexpr uint32_t kMaximumBody = 399;
constexpr uint32_t kRecordMarker = 4;
constexpr uint32_t kWord = 4;
// Call image: five fixed words, credential length and body, verifier
// length and body, the 24-byte call body.
constexpr uint32_t kCallFixedWords = 5;
constexpr uint32_t kCallCredentialLength = 20;
constexpr uint32_t kCallCredential = 24;
constexpr uint32_t kCallVerifierLength = kCallCredential + kBodyRoom;
constexpr uint32_t kCallVerifier = kCallVerifierLength + kWord;
constexpr uint32_t kCallBody = kCallVerifier + kBodyRoom;
constexpr uint32_t kCallBodySize = 24;
constexpr uint32_t kCallWords[kCallFixedWords] = {0, 2, 100963, 4, 38};
// Reply image: three words, verifier length and body, accept status, the
// 12-byte reply body.
constexpr uint32_t kReplyVerifierLength = 12;
constexpr uint32_t kReplyVerifier = 16;
constexpr uint32_t kReplyStatus = kReplyVerifier + kBodyRoom;
constexpr uint32_t kReplyBody = kReplyStatus + kWord;
constexpr uint32_t kReplyBodySize = 12;
constexpr uint32_t kReplyMessageType = 1;
static_assert(kCallBody + kCallBodySize == BROX_PACKET_HEADER_IMAGE_SIZE, "the call fills the image");

uint32_t Padded(uint32_t Length) { return Length + (Length & 3u); }
uint32_t Body(uint32_t Length) { return Length < kBodyRoom ? Length : kBodyRoom; }
} // namespace

void _BroxBuildDefaultRpcCallHeader(BROX_PACKET_HEADER *Record)
{
    for (uint32_t i = 0; i < kCallFixedWords; i++) {
        BroxPut32(Record->Image + kWord * i, kCallWords[i]);
    }
    BroxPut32(Record->Image + kCallCredentialLength, 0);
    BroxPut32(Record->Image + kCallVerifierLength, 0);
    std::memset(Record->Image + kCallBody, 0, kCallBodySize);
    Record->Length = _BroxGetRpcHeaderLength(Record, BROX_PACKET_RPC_CALL, false);
}

void _BroxBuildDefaultRpcReplyHeader(BROX_PACKET_HEADER *Record)
{
    BroxPut32(Record->Image, 0);
    BroxPut32(Record->Image + kWord, kReplyMessageType);
    BroxPut32(Record->Image + 2 * kWord, 0);
    BroxPut32(Record->Image + kReplyVerifierLength, 0);
    BroxPut32(Record->Image + kReplyStatus, 0);
    std::memset(Record->Image + kReplyBody, 0, kReplyBodySize);
    Record->Length = _BroxGetRpcHeaderLength(Record, BROX_PACKET_RPC_REPLY, false);
}

uint32_t _BroxGetRpcBodyLength(const BROX_PACKET_HEADER *Record, bool OverTcp)
{
    const uint32_t credential = BroxGet32(Record->Image + kCallCredentialLength);
    const uint32_t verifier = BroxGet32(Record->Image + kCallVerifierLength);
    return 28 + Padded(credential) + Padded(verifier) + (OverTcp ? kRecordMarker : 0);
}

uint32_t _BroxGetRpcHeaderLength(const BROX_PACKET_HEADER *Record, uint32_t Type, bool OverTcp)
{
    if (Type == BROX_PACKET_RPC_REPLY) {
        return 32 + Padded(BroxGet32(Record->Image + kReplyVerifierLength)) + (OverTcp ? kRecordMarker : 0);
    }
    return kCallBodySize + _BroxGetRpcBodyLength(Record, OverTcp);
}

void _BroxSetRpcFollowingBytes(BROX_PACKET_HEADER *Record, uint32_t Following)
{
    const uint32_t last = Record->Type == BROX_PACKET_RPC_CALL ? kCallBody + kCallBodySize - kWord
                                                               : kReplyBody + kReplyBodySize - kWord;
    BroxPut32(Record->Image + last, Following);
}

// The call's fixed words, its credential and verifier bodies padded to whole
// words, and its program body.
KEP_STATUS _BroxEmitRpcCallHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool Raw)
{
    const uint8_t *image = Record->Image;
    uint32_t at = 0;
    const uint32_t credential = BroxGet32(image + kCallCredentialLength);
    const uint32_t verifier = BroxGet32(image + kCallVerifierLength);
    if (Raw) {
        for (uint32_t i = 0; i < kCallFixedWords; i++) {
            if (BroxGet32(image + kWord * i) != kCallWords[i]) {
                return KEP_INVALID_PARAMETER;
            }
        }
        if (credential > kMaximumBody || verifier > kMaximumBody) {
            return KEP_INVALID_PARAMETER;
        }
    } else if (credential > kBodyRoom || verifier > kBodyRoom) {
        return KEP_INVALID_PARAMETER;  // bodies beyond their room are not emitted
    }
    std::memcpy(At + at, image, kCallCredential);
    at += kCallCredential;
    std::memcpy(At + at, image + kCallCredential, Body(credential));
    std::memset(At + at + credential, 0, credential & 3u);
    at += Padded(credential);
    std::memcpy(At + at, image + kCallVerifierLength, kWord + Body(verifier));
    at += kWord;
    std::memset(At + at + verifier, 0, verifier & 3u);
    at += Padded(verifier);
    std::memcpy(At + at, image + kCallBody, kCallBodySize);
    return KEP_SUCCESS;
}

// The reply's words up to its verifier, the verifier body padded to whole
// words, and its accept status with the reply body.
KEP_STATUS _BroxEmitRpcReplyHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool Raw)
{
    const uint8_t *image = Record->Image;
    uint32_t at = 0;
    const uint32_t verifier = BroxGet32(image + kReplyVerifierLength);
    if ((Raw && (BroxGet32(image + kWord) != kReplyMessageType || verifier > kMaximumBody)) || verifier > kBodyRoom) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(At + at, image, kReplyVerifier + Body(verifier));
    at += kReplyVerifier;
    std::memset(At + at + verifier, 0, verifier & 3u);
    at += Padded(verifier);
    std::memcpy(At + at, image + kReplyStatus, kWord + kReplyBodySize);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitRpcHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool OverTcp, bool Raw)
{
    if (OverTcp) {
        BroxPut32(At, 0);  // the record marker, filled in by the checksum pass
        At += kRecordMarker;
    }
    return Record->Type == BROX_PACKET_RPC_CALL ? _BroxEmitRpcCallHeader(Record, At, Raw)
                                                : _BroxEmitRpcReplyHeader(Record, At, Raw);
}

namespace {
// Swaps a body length word and gives the body's length in host order: read
// before the swap on the way out, after it on the way back.
uint32_t SwapLength(uint8_t *Word, bool ToNetwork)
{
    const uint32_t before = BroxGet32(Word);
    BroxSwap32(Word);
    return Body(ToNetwork ? before : BroxGet32(Word));
}
} // namespace

void _BroxConvertRpcCallHeader(uint8_t *At, bool ToNetwork)
{
    for (uint32_t i = 0; i < kCallFixedWords; i++) {
        BroxSwap32(At + kWord * i);
    }
    uint8_t *at = At + kCallCredentialLength;
    at += kWord + Padded(SwapLength(at, ToNetwork));
    at += kWord + Padded(SwapLength(at, ToNetwork));
    BroxSwap64(at);
    BroxSwap64(at + 8);
    BroxSwap32(at + 16);
    BroxSwap32(at + 20);
}

void _BroxConvertRpcReplyHeader(uint8_t *At, bool ToNetwork)
{
    for (uint32_t i = 0; i < 3; i++) {
        BroxSwap32(At + kWord * i);
    }
    uint8_t *at = At + kReplyVerifierLength;
    at += kWord + Padded(SwapLength(at, ToNetwork));
    for (uint32_t i = 0; i < 4; i++) {
        BroxSwap32(at + kWord * i);
    }
}

void _BroxConvertRpcHeader(uint32_t Type, uint8_t *At, bool OverTcp, bool ToNetwork)
{
    if (OverTcp) {
        BroxSwap32(At);
        At += kRecordMarker;
    }
    if (Type == BROX_PACKET_RPC_CALL) {
        _BroxConvertRpcCallHeader(At, ToNetwork);
    } else {
        _BroxConvertRpcReplyHeader(At, ToNetwork);
    }
}
