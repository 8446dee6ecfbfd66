// The transceiver loopback sequences of the embedded J47 MACs' boards
// (through the KR PHY's sideband registers) and the external loopback of
// every generation. Each answers 0xC86A0003 when no variant fits the port.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

KEP_STATUS _KepTeskApplyEmbeddedTransceiverLoopback(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskClearEmbeddedTransceiverLoopback(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskApplyExternalLoopback(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskClearExternalLoopback(KEP_ADAPTER_HANDLE Handle);
// The J63's PHY loopback through its firmware.
KEP_STATUS _KepJ63ApplyPhyLoopbackMode(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepJ63RevertPhyLoopbackMode(KEP_ADAPTER_HANDLE Handle);

// The sideband polls of the 0x15C4 sequence: at most this many reads, 1 ms
// apart, for the link-mode register's start bit to clear.
#define TESK_LOOPBACK_SIDEBAND_POLLS 10u
