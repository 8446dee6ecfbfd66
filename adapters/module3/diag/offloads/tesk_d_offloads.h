// The 10-gigabit family's receive-feature and offload hooks: the NFS
// packet identification test, the FCoE transmit CRC test, and the two
// filter set-ups the library's five-tuple and Gorlance offload tests call.
#pragma once

#include "broxapi.h"
#include "kepadapterrecords.h"

// The Gorlance offload bit the Gorlance set-up enables in the parameters.
#define TESK_DIAG_GORLANCE_OFFLOAD 0x2000000u

// Slot 16 on J23 and J46: fills the configuration's five-tuple filters, one
// per filter of the adapter, and installs them; the install's status.
KEP_STATUS _BroxTeskSetupTupleFilters(BROX_ADAPTER_NODE *Node, KEP_TUPLE_FILTER_CONFIGURATION *Configuration);
// Slot 106 from J47 on: installs one perfect-match Gorlance filter in
// Mode and the others removed; 1 without Gorlance filters or when the
// install fails, 0xC86A0002 when the entries cannot be had, else 0.
// Parameters is the test's BROX_TXRX_PARAMETERS.
KEP_STATUS _BroxTeskSetGorlanceFilters(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Parameters);
// Slot 58 on J21 to J46: 20,000 NFS packets and 20,000 others in the
// preferred loopback, each judged by the NFS packet-type bit of its
// advanced receive descriptor; 0x486B701A for a missing packet or a wrong
// bit, 0xC86A0002 without buffers, else 0. Bits 9-8 of 0x5008 stay 10.
KEP_STATUS _BroxTeskTestNfsPacketIdentification(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// Slot 74 from J23 on: 1,000 FCoE frames of each of two kinds sent without
// their FC CRC and trailer in the preferred loopback; each must come back
// with the FC CRC the builder computed; 0x486B701A for a missing packet or
// a wrong CRC, 0xC86A0002 without buffers or for a frame too long, else 0.
KEP_STATUS _BroxTeskTestFcoeTxCrc(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                  KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
