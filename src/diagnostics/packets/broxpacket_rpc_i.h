// The RPC call and reply headers of the packet library.
#pragma once

#include <cstdint>

#include "broxpacket.h"

void _BroxBuildDefaultRpcCallHeader(BROX_PACKET_HEADER *Record);
void _BroxBuildDefaultRpcReplyHeader(BROX_PACKET_HEADER *Record);
// 28 + the padded credential and verifier lengths (+4 for the record marker
// over TCP).
uint32_t _BroxGetRpcBodyLength(const BROX_PACKET_HEADER *Record, bool OverTcp);
// The RPC length rule: the header's bytes on the wire.
uint32_t _BroxGetRpcHeaderLength(const BROX_PACKET_HEADER *Record, uint32_t Type, bool OverTcp);
// The last word of the call or reply body: the bytes behind the header.
void _BroxSetRpcFollowingBytes(BROX_PACKET_HEADER *Record, uint32_t Following);
// Writes the header at At; 1 when its checks fail (with Raw set: the fixed
// words and the body lengths).
KEP_STATUS _BroxEmitRpcHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool OverTcp, bool Raw);
// The call and the reply behind the record marker.
KEP_STATUS _BroxEmitRpcCallHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool Raw);
KEP_STATUS _BroxEmitRpcReplyHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool Raw);
// Converts an emitted header between host and network order.
void _BroxConvertRpcHeader(uint32_t Type, uint8_t *At, bool OverTcp, bool ToNetwork);
void _BroxConvertRpcCallHeader(uint8_t *At, bool ToNetwork);
void _BroxConvertRpcReplyHeader(uint8_t *At, bool ToNetwork);
