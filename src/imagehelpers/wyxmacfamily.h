// The MAC family code of the image helpers: one small number per adapter
// from which every NVM layout decision of the helpers is taken.
#pragma once

#include <cstdint>

#define WYX_MAC_FAMILY_NONE 0xFFFFFFFFu
#define WYX_MAC_FAMILY_10G 14u
#define WYX_MAC_FAMILY_40G 16u
#define WYX_MAC_FAMILY_100G 17u
#define WYX_MAC_FAMILY_10G_X550 18u

// The family code of an adapter from its access-layer MAC type, the id of the
// family module that serves its location and its PCI device ID. The MAC type's
// row of the facts table gives the code and whether it decides before the
// 10-gigabit module test, before the test of the two oldest device IDs, after
// them, or by the device ID.
uint32_t _WyxClassifyMacFamily(uint64_t MacType, uint32_t ModuleId, uint16_t DeviceId);
