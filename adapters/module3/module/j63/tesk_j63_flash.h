// The 10-gigabit module's J63 NVM road: the firmware version and its
// interface-version check, the capability lookup and refresh, the extended
// reset with its EMP reset; flash ownership, the flash mode and the NVM
// layout on the device and in an image (banks, module offsets and sizes,
// the netlist version, the image type, the NVM configuration fields); the
// flash reads through the firmware's NVM read command, the module table
// and the write activation; and the read side of the Shadow RAM that the
// inventory uses (words, buffers, NVM version text, ETrack, part number,
// the Preserved Field Array and the MAC addresses kept in it). Each routine
// keeps the argument list of the operation slot it serves.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// J63 flash modes (KepGetFlashMode).
#define TESK_J63_FLASH_MODE_NORMAL 0u
#define TESK_J63_FLASH_MODE_DEBUG 1u
#define TESK_J63_FLASH_MODE_BLANK 4u
#define TESK_J63_FLASH_MODE_GLOBAL_BLANK 5u

// J63 flash modules and their Shadow RAM pointer and size words; the
// pointer word doubles as the module type of the NVM commands.
#define TESK_J63_MODULE_SHADOW_RAM 0u
#define TESK_J63_MODULE_OPTION_ROM 7u
#define TESK_J63_MODULE_NETLIST 13u
#define TESK_J63_MODULE_NVM 14u
#define TESK_J63_POINTER_WORD_NVM 0x42u
#define TESK_J63_SIZE_WORD_NVM 0x43u
#define TESK_J63_POINTER_WORD_OPTION_ROM 0x44u
#define TESK_J63_SIZE_WORD_OPTION_ROM 0x45u
#define TESK_J63_POINTER_WORD_NETLIST 0x46u
#define TESK_J63_SIZE_WORD_NETLIST 0x47u
#define TESK_J63_SHADOW_RAM_BANK_BYTES 0x10000u
// Bytes the firmware's read command serves at a time.
#define TESK_J63_NVM_PAGE_BYTES 4096u

// Required reset levels after an update.
#define TESK_J63_RESET_LEVEL_NONE 0u
#define TESK_J63_RESET_LEVEL_POR 1u
#define TESK_J63_RESET_LEVEL_PERST 2u
#define TESK_J63_RESET_LEVEL_EMPR 4u

// The extended reset kind that is the EMP reset.
#define TESK_J63_RESET_KIND_EMPR 9u

// The command-interface version this module supports.
#define TESK_J63_ACI_API_MAJOR 1u
#define TESK_J63_ACI_API_MINOR 7u

// Registers of the EMP reset.
#define TESK_J63_REG_EMPR_COUNTER 0x83100u
#define TESK_J63_REG_TOOLS_ACI_ENABLE 0x82044u
#define TESK_J63_REG_HICR 0x82048u

// Image kinds (_KepJ63GetFlashImageType).
#define TESK_J63_IMAGE_TYPE_HEADERED 1u
#define TESK_J63_IMAGE_TYPE_PLAIN 2u
#define TESK_J63_IMAGE_TYPE_MARKED 3u
#define TESK_J63_IMAGE_TYPE_PLDM 4u

// ---- Firmware version, interface version, capabilities and EMP reset -------------------------

// Text: at least 64 characters.
[[nodiscard]] KEP_STATUS _KepTeskGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text);
// _KepTeskCheckFwApiSupport and _KepTeskGetCaps are declared in tesk_i.h.
// Output: 32 bytes, the capability element as the firmware lists it.
[[nodiscard]] KEP_STATUS _KepJ63GetDeviceCapability(KEP_ADAPTER_HANDLE Handle, uint16_t CapabilityId, void *Output,
                                                    uint8_t OutputSize);
[[nodiscard]] KEP_STATUS _KepTeskRefreshCapabilities(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63ResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind);
// The EMP reset that brings newly written firmware into use.
[[nodiscard]] KEP_STATUS _KepJ63ActivateNewFirmware(KEP_ADAPTER_HANDLE Handle);
// Waits for the EMP reset counter to pass Previous with the interface up.
[[nodiscard]] KEP_STATUS _KepJ63WaitForResetCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t Previous);

// ---- Flash ownership, flash mode and NVM layout -----------------------------------------------

uint32_t _KepJ63GetFlashMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63AcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool ForWrite);
[[nodiscard]] KEP_STATUS _KepJ63ReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);
// True while this module holds the flash ownership.
bool _KepJ63IsFlashOwned(KEP_ADAPTER_HANDLE Handle);
// Takes the ownership unless it is already held; Taken says whether this
// call took it, and _KepJ63GiveBackFlashOwnership releases only then.
[[nodiscard]] KEP_STATUS _KepJ63TakeFlashOwnershipUnlessHeld(KEP_ADAPTER_HANDLE Handle, bool ForWrite, bool *Taken);
void _KepJ63GiveBackFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool Taken);

// Offset: 0 or 0x10000.
[[nodiscard]] KEP_STATUS _KepJ63GetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset);
// The valid-bank rule over the first words of both banks, read with Read.
typedef KEP_STATUS (*TESK_J63_READ_FLASH16)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63FindShadowRamValidBank(KEP_ADAPTER_HANDLE Handle, TESK_J63_READ_FLASH16 Read,
                                                       uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63GetShadowRamValidBankOffsetFromImage(KEP_ADAPTER_HANDLE Handle, const void *Image,
                                                                     uint32_t ImageSize, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                             uint32_t ImageSize, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ63GetFlashModuleOffsetFromImage(KEP_ADAPTER_HANDLE Handle, void *Image,
                                                              uint32_t ImageSize, uint32_t Module,
                                                              uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                        uint32_t ImageSize, void **ModuleStart,
                                                        uint32_t *ModuleSize);
// Image: a combined image or null for the device; Text: 64 characters.
[[nodiscard]] KEP_STATUS _KepJ63GetNetlistVersion(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageSize,
                                                  void *Text);
[[nodiscard]] KEP_STATUS _KepJ63GetFlashImageType(void *Buffer, uint32_t Size, uint32_t *Type);
[[nodiscard]] KEP_STATUS _KepJ63WriteNvmConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t Length,
                                               uint16_t Count, bool Immediate);
[[nodiscard]] KEP_STATUS _KepJ63ReadNvmConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer,
                                              uint16_t Length, uint16_t *Count, bool Immediate);
[[nodiscard]] KEP_STATUS _KepJ63WriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t Length,
                                                      uint16_t Count);
[[nodiscard]] KEP_STATUS _KepJ63WriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t Length,
                                                        uint16_t Count);
[[nodiscard]] KEP_STATUS _KepJ63ReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer,
                                                     uint16_t Length, uint16_t *Count);
[[nodiscard]] KEP_STATUS _KepJ63ReadNvmImmediateField(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer,
                                                      uint16_t Length, uint16_t *Count);

// ---- Flash reads, module table and write activation --------------------------------------------

bool _KepJ63IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
[[nodiscard]] KEP_STATUS _KepJ63GetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                            uint32_t *Word);
[[nodiscard]] KEP_STATUS _KepJ63GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlashBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer,
                                                uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlashImageByPages(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                      KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63WriteActivate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
// The write-activate command flags an activation-flag word stands for;
// Skip is set when the word asks for no command at all.
uint16_t _KepJ63ActivationCommandFlags(uint32_t Flags, bool *Skip, bool *EmprAllowed, bool *ClearEmprAvailable);
[[nodiscard]] KEP_STATUS _KepJ63BitBangWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                               uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);

// ---- Shadow RAM reads, PFA and MAC addresses (the read side) ------------------------------------

[[nodiscard]] KEP_STATUS _KepJ63ReadShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63ReadShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count,
                                                      uint16_t *Buffer);
// A word of the image when one is given, else of the device.
[[nodiscard]] KEP_STATUS _KepJ63ReadSrWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value,
                                           const uint16_t *Image, uint32_t ImageCount);
// Text: 64 characters.
[[nodiscard]] KEP_STATUS _KepJ63GetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);
// Size: the buffer's size in characters.
[[nodiscard]] KEP_STATUS _KepJ63ReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ63ReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId);
[[nodiscard]] KEP_STATUS _KepJ63ReadPfa(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageCount,
                                        uint16_t *Length, uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepJ63FindPfaSubmoduleOffsetInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type,
                                                               uint16_t *Pfa, uint16_t Count, uint32_t *Offset);
// Data: receives a uint16_t pointer to the TLV's data; Length: a uint16_t.
[[nodiscard]] KEP_STATUS _KepJ63FindPfaSubmoduleInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint16_t *Pfa,
                                                         uint16_t Count, void *Data, void *Length);
[[nodiscard]] KEP_STATUS _KepJ63FindPfaSubmoduleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image,
                                                       uint32_t ImageCount, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63GetPfaSubmoduleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image,
                                                    uint32_t ImageCount, uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepJ63ListPfaSubmodules(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageCount,
                                                  uint32_t *Count, uint32_t *Types);
[[nodiscard]] KEP_STATUS _KepJ63GetMacAddressOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index,
                                                    uint32_t *Offset, const uint16_t *Image, uint32_t ImageCount);
[[nodiscard]] KEP_STATUS _KepJ63ReadMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address,
                                                      uint32_t Index);
[[nodiscard]] KEP_STATUS _KepJ63ReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                         uint8_t *Address);
