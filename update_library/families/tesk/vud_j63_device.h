// The newest 10-gigabit generation (J63, MAC type 0x30007): its rows of the
// 10-gigabit filler, its family initialization (PFA description, pending
// updates), its update sequence, its device-interface decider and the J63
// entries of its NVM identity. Its NVM is updated through the firmware in
// two banks, by the flows of double_bank_device/.
#pragma once

#include <cstdint>

#include "vud_device.h"

// Shadow-RAM words of the generation.
#define VUD_J63_ETRACK_LOW_WORD 0x2Du
#define VUD_J63_ETRACK_HIGH_WORD 0x2Eu
#define VUD_J63_PFA_POINTER_WORD 0x40u
// PFA TLV types: the VPD and the two further TLVs the PFA description names.
#define VUD_J63_VPD_TLV_TYPE 0x2Fu
#define VUD_J63_FEATURE_TLV_TYPE_0 0x49u
#define VUD_J63_FEATURE_TLV_TYPE_1 0x4Eu
// The PFA VPD module descriptor (slot 83) and the CSS header size in words
// (slot 87).
#define VUD_J63_VPD_MODULE_DESCRIPTOR 0x0200002Fu
#define VUD_J63_CSS_HEADER_WORDS 842u
// The kind of a VPD location found in the PFA (slot 18: kind, then the word
// offset).
#define VUD_J63_VPD_IN_PFA 1u

// Fills the J63 rows of the table (normal mode, and recovery mode when
// InitFlags carries VUD_INIT_RECOVERY_MODE).
void _VudJ63FillTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
// A device whose default function carries a devlink handle: the few
// operations it keeps and the devlink slots emptied.
void _VudJ63FillDevlinkTdiFunctions(VUD_DEVICE *Device);

// ---- Initialization and interface (slot 0, interface decider) ----------------------------
[[nodiscard]] uint32_t _VudTeskInitializationAdapterFamilySpecific(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudJ63SetDeviceSettigs(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudJ63DetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
bool _VudJ63IsDarudaNvmUpdateSupported(VUD_DEVICE *Device);

// ---- Update sequence (slot 13) ------------------------------------------------------------
// NVM, option ROM, netlist, then the activation; a failing step never
// stops the later ones and the last failure is returned.
[[nodiscard]] uint32_t _VudJ63UpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask,
                                             bool *Restore);

// ---- NVM identity (slots 18, 37, 38, 41, 80, 81, 82, 83, 84, 87) -------------------------
// Location: the kind VUD_J63_VPD_IN_PFA and the VPD TLV's word offset.
[[nodiscard]] uint32_t _VudJ63GetVpdOffset(VUD_DEVICE *Device, void *, uint32_t *Location);
[[nodiscard]] uint32_t _VudJ63ReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address);
[[nodiscard]] uint32_t _VudJ63MacAddressFromSecureArea(VUD_FUNCTION *Function);
// Shadow-RAM words 0x2D (low) and 0x2E (high) become the device's ETrack ID.
[[nodiscard]] uint32_t _VudJ63ReadETrackId(VUD_DEVICE *Device, uint32_t Bank);
[[nodiscard]] uint32_t _VudGetNvmEetrackOffset(VUD_DEVICE *Device, uint32_t *Low, uint32_t *High);
// The flash word at the bank's byte offset + 48: major = bits 15-12, minor = bits 7-0.
[[nodiscard]] uint32_t _VudJ63ReadNvmVersionFromNvmBank(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version);
[[nodiscard]] uint32_t _VudJ63GetPfIndex(VUD_DEVICE *Device, uint32_t *Index);
// Modules 7, 13 and 14 (a VUD_NVM_MODULE_DESCRIPTOR); 101 for any other.
[[nodiscard]] uint32_t _VudJ63GetNvmModuleDescriptor(VUD_DEVICE *Device, uint32_t Module, void *Descriptor);
[[nodiscard]] uint32_t _VudJ63GetNvmControlWord1Offset(VUD_DEVICE *Device, uint32_t *Offset);
[[nodiscard]] uint32_t _VudJ63PfaGetVpdModuleDescriptor(VUD_DEVICE *Device, void *Descriptor);
[[nodiscard]] uint32_t _VudJ63GetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size);
