// What the builders of test packets by type share: adding a header with
// the test's custom protocol fields, and the one DATA chunk of an SCTP
// test packet.
#pragma once

#include <cstdint>

#include "broxpacket.h"

// The custom protocol fields of the test, null when it uses the defaults.
const BROX_CUSTOM_PROTOCOL_INFO *_BroxCustomInfoOf(const BROX_TXRX_PARAMETERS *Parameters);
// Adds one header; with Custom given, the custom fields of its kind.
BROX_PACKET_HEADER *_BroxAddCustomHeader(BROX_ADAPTER_NODE *Node, uint32_t Type, const BROX_CUSTOM_PROTOCOL_INFO *Custom);
// One DATA chunk with the U, B and E bits and the test's payload.
void _BroxAddSctpDataChunk(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
