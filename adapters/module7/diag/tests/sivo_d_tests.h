// The 100-gigabit family's self-tests behind the diagnostics library's test
// entries: the register table test, the EEPROM (Shadow RAM checksum) test,
// the interrupt test and the poll for a usable link.
#pragma once

#include "broxapi.h"

// Slot 24: walks the family's register table; the offset of the last
// register tested in LastRegister (0xFFFFFFFF when every row passed).
// 0xC86B8001 when a row failed, 1 for invalid arguments.
KEP_STATUS _BroxSivoTestAdapterRegisters(BROX_ADAPTER_NODE *Node, uint32_t *LastRegister, int32_t *StopFlag);
// Slot 36: the firmware's check of the Shadow RAM checksum, under the tools
// queue and flash ownership. 0xC86B8006 when the check fails, 0xC86A0008
// when flash ownership cannot be taken.
KEP_STATUS _BroxSivoTestEeprom(BROX_ADAPTER_NODE *Node);
// Slot 25: a software-triggered interrupt of the PF in MSI mode.
// 0xC86B8002 when it does not fire as it should.
KEP_STATUS _BroxSivoTestAdapterInterrupt(BROX_ADAPTER_NODE *Node);
// Slot 83: waits until the link may be used, for the time-out (0: the MAC
// type's default); false on a stop request or at the time-out.
bool _BroxSivoPollForValidLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds);
// Slot 52: the loopback run of tagged packets with VLAN filtering on, then
// the identifiers the module reports disabled, none of which may come back.
// 0xC86B7024 when a step cannot be set up, 0x486B701A when a packet of a
// disabled identifier came back, 1 for missing arguments.
KEP_STATUS _BroxSivoTestVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                             int32_t *Event);
