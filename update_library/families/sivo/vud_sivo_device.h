// The 100-gigabit family's operations: its filler of the operation table,
// its decider of the interface a device is driven through, its
// initialization (PFA description, pending-update capabilities), its
// update sequence, and the operations particular to the family (ETrack ID
// from the shadow-RAM copies, firmware lockdown, VPD in the PFA, option-ROM
// state, PHY NVM through the topology-device road, ID EEPROM, the clock
// synchronizer's configuration, the recovery-mode variants). The two-bank
// flows it installs live in double_bank_device/.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_family_device_rules.h"

// Shadow-RAM words of the family.
#define VUD_SIVO_ETRACK_LOW_WORD 0x2Du
#define VUD_SIVO_ETRACK_HIGH_WORD 0x2Eu
#define VUD_SIVO_PFA_POINTER_WORD 0x40u
// Pointer words of the PHY firmware modules inside the NVM image.
#define VUD_SIVO_PHY_POINTER_FIRST 0x68u
#define VUD_SIVO_PHY_POINTER_LAST 0x6Bu
// PFA TLV types.
#define VUD_SIVO_VPD_TLV_TYPE 0x2Fu
// The PFA parameter (slot 34) and the VPD module descriptor (slot 83).
#define VUD_SIVO_PFA_PARAMETER 64u
#define VUD_SIVO_VPD_MODULE_DESCRIPTOR 0x0200002Fu
// VPD location kind: a TLV inside the PFA.
#define VUD_SIVO_VPD_IN_PFA 1u
// The register of the in-house driver's update interface.
#define VUD_SIVO_CRS_REGISTER 0x82044u

// A VPD location of slots 18 and 19: kind and word offset.
typedef struct {
    uint32_t Kind;
    uint32_t Offset;
} VUD_SIVO_VPD_LOCATION;

[[nodiscard]] uint32_t _VudSivoInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
// 1: the in-house driver's interface; 2: devlink.
[[nodiscard]] uint32_t _VudSivoDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
[[nodiscard]] uint32_t _VudSivoDarudaIsNvmUpdateSupported(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSivoInitializationAdapterFamilySpecific(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSivoSetDeviceSettigs(VUD_DEVICE *Device);

// ---- Update sequence and its preparation (slots 13, 69) -----------------------------
[[nodiscard]] uint32_t _VudSivoUpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask,
                                              bool *Restore);
[[nodiscard]] uint32_t _VudSivoPrepareUpdateSequence(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSivoCheckFwLockdownStatus(VUD_DEVICE *Device, bool *Locked);

// ---- NVM identity (slots 41, 42, 82, 84, 37, 38) -----------------------------------------
// Bank 0 the active bank, 1 the other.
[[nodiscard]] uint32_t _VudSivoReadETrackId(VUD_DEVICE *Device, uint32_t Bank);
[[nodiscard]] uint32_t _VudSivoGetNvmETrackIdOffset(VUD_DEVICE *Device, uint32_t Bank, uint32_t *Low, uint32_t *High);
[[nodiscard]] uint32_t _VudSivoGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);
[[nodiscard]] uint32_t _VudSivoReadNvmVersionFromNvmBank(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version);
[[nodiscard]] uint32_t _VudSivoGetPfIndex(VUD_DEVICE *Device, uint32_t *Index);
[[nodiscard]] uint32_t _VudSivoReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address);
[[nodiscard]] uint32_t _VudSivoMacAddressFromSecureArea(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudSivoGetNvmModuleDescriptor(VUD_DEVICE *Device, uint32_t Module, void *Descriptor);

// ---- NVM bank helpers on an access-layer handle -------------------------------------------
[[nodiscard]] uint32_t _VudSivoGetActiveShadowRamOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset);
[[nodiscard]] uint32_t _VudSivoReadControlWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint16_t *Word);
[[nodiscard]] uint32_t _VudSivoReadNvmBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t ShadowRamOffset,
                                                 uint32_t *BankOffset);
[[nodiscard]] uint32_t _VudSivoReadNvmBankSize(KEP_ADAPTER_HANDLE Handle, uint32_t ShadowRamOffset,
                                               uint32_t *BankSize);

// The firmware and admin-queue API versions the adapter reports.
typedef struct {
    uint32_t FirmwareMajor;
    uint32_t FirmwareMinor;
    uint32_t ApiMajor;
    uint32_t ApiMinor;
} VUD_SIVO_FIRMWARE_VERSION;
// Asks the firmware for its version (KepGetFirmwareVersion) and takes the
// numbers from the family's hardware record. 0; 101 for a null argument; 8
// without an adapter handle, when the firmware does not answer or without
// a hardware record.
[[nodiscard]] uint32_t _VudSivoGetFirmwareVersion(VUD_DEVICE *Device, VUD_SIVO_FIRMWARE_VERSION *Version);

// ---- VPD in the PFA (slots 18, 19) ----------------------------------------------------------
// Location: a VUD_SIVO_VPD_LOCATION.
[[nodiscard]] uint32_t _VudSivoGetVpdOffset(VUD_DEVICE *Device, void *, uint32_t *Location);
[[nodiscard]] uint32_t _VudSivoGetVpdOffsetFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image,
                                                      uint32_t *Location);

// ---- Option ROM (slots 53, 54, 5 in recovery) ------------------------------------------------
[[nodiscard]] uint32_t _VudSivoIsOromSupported(VUD_DEVICE *Device, bool *Supported);
[[nodiscard]] uint32_t _VudSivoIsOromEnabled(VUD_DEVICE *Device, bool *Enabled);
[[nodiscard]] uint32_t _VudSivoRecoveryInventoryOrom(VUD_DEVICE *Device);

// ---- PHY NVM (slots 10, 20, 27, 55, 56, 85) ----------------------------------------------------
bool _VudSivoIsPhyNvmSupported(VUD_DEVICE *Device);
bool _VudSivoIsPhyUtilityFwRequired(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSivoCheckNumberOfPhys(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudSivoReadPhyNvmVersion(VUD_FUNCTION *Function, uint32_t *Version);
[[nodiscard]] uint32_t _VudSivoUpdatePhyNvm(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudSivoInventoryPhyNvm(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudSivoCreatePhyImage(VUD_FUNCTION *Function, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudSivoReadPhyNvmVersionFromImage(const VUD_IMAGE_HANDLE *Image, uint32_t *Version);
[[nodiscard]] uint32_t _VudSivoGetPhyVersioningTypeFromImage(const VUD_IMAGE_HANDLE *Image, bool *Swapped);
[[nodiscard]] uint32_t _VudGetPhyPartNumberFromImage(const VUD_IMAGE_HANDLE *Image, uint32_t WordOffset,
                                                     uint8_t *Part);
[[nodiscard]] uint32_t _VudGetPhyModuleSizeFromImage(const VUD_IMAGE_HANDLE *Image, uint32_t WordOffset,
                                                     uint32_t *Bytes);
// The PHY part code the access layer's PHY discovery kept for the adapter.
uint8_t _VudSivoGetPhyPartCode(KEP_ADAPTER_HANDLE Handle);

// ---- ID EEPROM (slot 11) -------------------------------------------------------------------
[[nodiscard]] uint32_t _VudSivoInventoryIdeeprom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSivoReadIdeepromVersion(VUD_DEVICE *Device, uint32_t *Version);
[[nodiscard]] uint32_t _VudSivoReadIdeepromVersionFromImage(VUD_IMAGE_HANDLE *Image, uint32_t *Version);
[[nodiscard]] uint32_t _VudSivoVerifyIdeeprom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);

// The family's device rules (vud_sivo_device_rules.cpp), reached through
// its row of the family table.
extern const VUD_FAMILY_DEVICE_RULES VudSivoDeviceRules;
