// The device-list commands beside the update loop: root-of-trust key
// revocation, the minimum-security-revision opt-in and the VPD update.
#pragma once

#include <cstdint>

#include "vud_list.h"

[[nodiscard]] uint32_t VudSetFusesRevokeSigRot(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t VudUpdateSigRotKeys(VUD_LIST *DeviceList);
// Both passes below: 0, 3 when a node of the list cannot be read, else the
// first failure of any selected device.
[[nodiscard]] uint32_t VudOptIn(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t VudUpdateVpd(VUD_LIST *DeviceList);
