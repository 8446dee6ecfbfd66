// Port settings of the 40-gigabit diagnostics on the PF's VSI: promiscuous
// modes, VLAN filtering over a range of MAC/VLAN filters and the port VLAN
// tag, the MAC address filter and the adapter's MAC address.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define DORV_PROMISCUOUS_UNICAST 0x1u
#define DORV_PROMISCUOUS_MULTICAST 0x2u
#define DORV_PROMISCUOUS_BROADCAST 0x4u

// One MAC/VLAN filter element: address, VLAN, flags.
#define DORV_MACVLAN_ELEMENT_SIZE 16u
#define DORV_MACVLAN_VLAN 6u
#define DORV_MACVLAN_FLAGS 8u
#define DORV_MACVLAN_PERFECT_MATCH 0x1u
#define DORV_MACVLAN_IGNORE_VLAN 0x4u
// The element steers its frames to the queue number at byte 10.
#define DORV_MACVLAN_TO_QUEUE 0x8u
#define DORV_MACVLAN_QUEUE 10u
// VLANs of the range mode, and the ids IsVlanIdEnabled answers for.
#define DORV_VLAN_RANGE 127u
#define DORV_VLAN_ID_LIMIT 128u

[[nodiscard]] KEP_STATUS _KepDorvSetPromiscueousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS _KepDorvSetupVlanFilteringEx(KEP_ADAPTER_HANDLE Handle, bool Enable, bool Single,
                                                      uint16_t FirstVlan);
[[nodiscard]] KEP_STATUS _KepDorvSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable);
bool _KepDorvIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId);
[[nodiscard]] KEP_STATUS _KepDorvChangeVlanTag(KEP_ADAPTER_HANDLE Handle, uint16_t VlanId);
[[nodiscard]] KEP_STATUS _KepDorvSetMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Address);
[[nodiscard]] KEP_STATUS _KepDorvReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address);
