// Helpers shared by the files of the external-PHY flash layer.
#pragma once

#include <cstdint>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepphyflash.h"

namespace kep_phyflash {

constexpr uint32_t kMaskEntry = 0x10000;
constexpr uint32_t kMaskFail = 0x180;
constexpr uint32_t kMaskRange = 0x80180;

// NVR registers of device 30.
constexpr uint32_t kStandardControl = 0x0000;
constexpr uint32_t kFirmwareVersion = 0x0020;
constexpr uint32_t kNvrControl = 0x0100;
constexpr uint32_t kAddressHigh = 0x0102;
constexpr uint32_t kAddressLow = 0x0103;
constexpr uint32_t kDataHigh = 0x0104;
constexpr uint32_t kDataLow = 0x0105;
constexpr uint32_t kGlobalControl2 = 0xC001;
constexpr uint32_t kGlobalResetControl = 0xC006;
constexpr uint32_t kConfiguration1 = 0xC450;
constexpr uint32_t kProvisioning2 = 0xC451;
constexpr uint32_t kProvisioning3 = 0xC452;

// Bits of the NVR command word.
constexpr uint16_t kCommandRunning = 0x8000;
constexpr uint16_t kKeepOpen = 0x0400;
constexpr uint16_t kInterfaceBusy = 0x0100;

[[nodiscard]] KEP_STATUS Read(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
// Logs Message under Mask when Status is a failure; returns Status.
[[nodiscard]] KEP_STATUS Check(KEP_STATUS Status, uint32_t Mask, const char *Message);
KEP_PHY_FLASH_INFO &FlashInfo(KEP_ADAPTER_HANDLE Handle);
bool IsDataFlash(KEP_ADAPTER_HANDLE Handle);
// Configuration change with "Can't change NVR configuration.\n" on failure.
[[nodiscard]] KEP_STATUS Configure(KEP_ADAPTER_HANDLE Handle, uint32_t DataBytes, uint32_t SecondCount, uint32_t AddressBytes);
// Polls the command word until the Bits are clear: 0, the failed read's
// status, or KEP_STATUS_TIMEOUT after Polls reads DelayUs apart.
[[nodiscard]] KEP_STATUS WaitCommand(KEP_ADAPTER_HANDLE Handle, uint16_t Bits, uint32_t Polls, uint32_t DelayUs);
// The bound of the command waits that have no limit of their own.
constexpr uint32_t kCommandPolls = 3000;
constexpr uint32_t kCommandPollUs = 10;

} // namespace kep_phyflash
