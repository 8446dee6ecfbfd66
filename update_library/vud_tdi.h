// The device's table of operations: 89 slots at the start of every device
// record, filled at initialization by the generic filler and then by the
// family filler. Nothing calls a slot directly: each slot has a one-line
// wrapper that calls it when set and otherwise gives the slot's fixed
// "empty" answer.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "vud_list.h"
#include "vud_module.h"
#include "wyxflb.h"

struct VUD_DEVICE;
struct VUD_FUNCTION;
typedef struct VUD_DEVICE VUD_DEVICE;
typedef struct VUD_FUNCTION VUD_FUNCTION;
struct VUD_GFID;
typedef struct VUD_GFID VUD_GFID;

#define VUD_TDI_SLOT_COUNT 89u

// Slot n is the n-th pointer of the table.
typedef struct {
    uint32_t (*VudFuncInitializeAdapterDeviceSpecific)(VUD_DEVICE *Device);                                    // 0
    uint32_t (*VudFuncCreateNvmImage)(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);        // 1
    uint32_t (*VudFuncInventoryNvm)(VUD_DEVICE *Device, VUD_LIST *MapList);                                    // 2
    uint32_t (*VudFuncInventoryEeprom)(VUD_DEVICE *Device, VUD_LIST *MapList);                                 // 3
    uint32_t (*VudFuncInventoryEepromPostUpdate)(VUD_DEVICE *Device);                                          // 4
    uint32_t (*VudFuncInventoryOrom)(VUD_DEVICE *Device);                                                      // 5
    uint32_t (*VudFuncInventoryDeviceOrom)(VUD_DEVICE *Device);                                                // 6
    uint32_t (*VudFuncInventoryOromPostUpdate)(VUD_DEVICE *Device);                                            // 7
    uint32_t (*VudFuncInventoryNetlist)(VUD_DEVICE *Device);                                                   // 8
    uint32_t (*VudFuncInventoryNetlistPostUpdate)(VUD_DEVICE *Device);                                         // 9
    uint32_t (*VudFuncInventoryPhyNvm)(VUD_FUNCTION *Function);                                                // 10
    uint32_t (*VudFuncInventoryIdeeprom)(VUD_DEVICE *Device);                                                  // 11
    uint32_t (*VudFuncInventoryVpdPostUpdate)(VUD_DEVICE *Device);                                             // 12
    uint32_t (*VudFuncUpdateSequence)(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *ModuleMask, bool *Failed);  // 13
    uint32_t (*VudFuncUpdateNvmImage)(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image);  // 14
    uint32_t (*VudFuncGetNvmVersion)(VUD_DEVICE *Device);                                                      // 15
    uint32_t (*VudFuncGetNvmVersionFromImage)(VUD_DEVICE *Device, uint32_t Word, uint32_t *Version);           // 16
    uint32_t (*VudFuncVerifyNvm)(VUD_DEVICE *Device, VUD_LIST *MapList);                                       // 17
    uint32_t (*VudFuncGetVpdOffset)(VUD_DEVICE *Device, void *Ignored, uint32_t *WordOffset);                  // 18
    uint32_t (*VudFuncGetVpdOffsetFromBuffer)(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *WordOffset);  // 19
    uint32_t (*VudFuncCheckNumberOfPhys)(VUD_FUNCTION *Function);                                              // 20
    bool (*VudFuncIsRoModuleSupported)(VUD_DEVICE *Device);                                                    // 21
    uint32_t (*VudFuncReadPhyRegister)(VUD_FUNCTION *Function, uint32_t DeviceAddress, uint32_t Register, uint16_t *Value);  // 22
    bool (*VudFuncIsDebugModeEnabled)(VUD_DEVICE *Device);                                                     // 23
    uint32_t (*VudFuncUpdateFlash)(VUD_DEVICE *Device);                                                        // 24
    uint32_t (*VudFuncUpdateOrom)(VUD_DEVICE *Device);                                                         // 25
    uint32_t (*VudFuncUpdateNetlist)(VUD_DEVICE *Device);                                                      // 26
    uint32_t (*VudFuncUpdatePhyNvm)(VUD_FUNCTION *Function);                                                   // 27
    uint32_t (*VudFuncActivateDevice)(VUD_DEVICE *Device);                                                     // 28
    uint32_t (*VudFuncOromPostUpdateActions)(VUD_DEVICE *Device, void *FlashVersions, const uint8_t *Image, uint32_t Size, void *OromInformation);  // 29
    bool (*VudFuncIsSecureModeRequired)(VUD_DEVICE *Device);                                                   // 30
    uint32_t (*VudFuncRestoreDevice)(VUD_DEVICE *Device, VUD_FUNCTION *Function, const char *BackupDirectory);  // 31
    uint32_t (*VudFuncValidateBaseDriverVersion)(VUD_DEVICE *Device, uint64_t MacType);                       // 32
    uint32_t (*VudFuncCheckVpdIntegrity)(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);                         // 33
    uint32_t (*VudFuncGetPfaParameter)(VUD_DEVICE *Device, uint32_t *Value);                                   // 34
    uint32_t (*VudFuncValidateDeviceUpdateReadiness)(VUD_DEVICE *Device);                                      // 35
    uint32_t (*VudFuncReadPbaFromDevice)(VUD_DEVICE *Device);                                                  // 36
    uint32_t (*VudFuncReadMacAddress)(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address);               // 37
    uint32_t (*VudFuncReadMacAddressFromSecureArea)(VUD_FUNCTION *Function);                                   // 38
    uint32_t (*VudFuncGetOromOffset)(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);           // 39
    uint32_t (*VudFuncGetOromImageCombi)(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo);                      // 40
    uint32_t (*VudFuncReadETrackId)(VUD_DEVICE *Device, uint32_t Bank);                                        // 41
    uint32_t (*VudFuncGetETrackIdFromBuffer)(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);                     // 42
    uint32_t (*VudFuncReadETrackIdFromSecureArea)(VUD_DEVICE *Device);                                         // 43
    uint32_t (*VudFuncValidateManufacturingData)(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);  // 44
    uint32_t (*VudFuncGetRollbackRequiredReset)(VUD_DEVICE *Device, uint32_t *ResetMask);                     // 45
    bool (*VudFuncIsResetSupported)(VUD_FUNCTION *Function, uint32_t ResetType);                              // 46
    void *Reserved47;                                                                                          // 47
    uint32_t (*VudFuncValidateImageForUpdate)(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask);     // 48
    uint32_t (*VudFuncValidateImageSignature)(VUD_DEVICE *Device);                                             // 49
    uint32_t (*VudFuncValidateOromSignature)(VUD_DEVICE *Device);                                              // 50
    uint32_t (*VudFuncValidateNetlistSignature)(VUD_DEVICE *Device);                                           // 51
    uint32_t (*VudFuncIsFlashSupported)(VUD_DEVICE *Device, bool *Supported);                                 // 52
    uint32_t (*VudFuncIsOromSupported)(VUD_DEVICE *Device, bool *Supported);                                  // 53
    uint32_t (*VudFuncIsOromEnabled)(VUD_DEVICE *Device, bool *Enabled);                                      // 54
    bool (*VudFuncIsPhyNvmSupported)(VUD_DEVICE *Device);                                                      // 55
    bool (*VudFuncIsPhyUtilityFwRequired)(VUD_DEVICE *Device);                                                 // 56
    bool (*VudFuncIsNetlistSupported)(VUD_DEVICE *Device);                                                     // 57
    bool (*VudFuncIsIdeepromSupported)(VUD_DEVICE *Device);                                                    // 58
    uint32_t (*VudFuncReadNetlistVersion)(VUD_DEVICE *Device, VUD_NETLIST_VERSION *Version);                   // 59
    bool (*VudFuncCheckPhyAccessPossibility)(VUD_DEVICE *Device);                                              // 60
    uint32_t (*VudFuncReadGfid)(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VUD_GFID *Gfid);                 // 61
    bool (*VudFuncDoesGfidMatch)(VUD_DEVICE *Device, const void *ConfigEntry);                                 // 62
    uint32_t (*VudFuncReadMinSrev)(VUD_DEVICE *Device, uint32_t Module, uint8_t *HasMinSrev, uint32_t *Revision);  // 63
    uint32_t (*VudFuncReadModuleSecRev)(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision);              // 64
    uint64_t (*VudFuncGetMaskForExtendedSecurityModule)(VUD_DEVICE *Device, uint32_t Module);                 // 65
    bool (*VudFuncIsBackupSupported)(VUD_DEVICE *Device);                                                      // 66
    uint32_t (*VudFuncBackupNetlist)(VUD_DEVICE *Device, const char *Directory);                               // 67
    uint32_t (*VudFuncCheckImageFwApiVersion)(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);                    // 68
    uint32_t (*VudFuncPrepareModuleUpdate)(VUD_DEVICE *Device);                                                // 69
    uint32_t (*VudFuncCompleteModuleUpdate)(VUD_DEVICE *Device);                                               // 70
    bool (*VudFuncIsOptInSupported)(VUD_DEVICE *Device, uint64_t *Modules);                                    // 71
    uint32_t (*VudFuncSetUpdateActionForLimitedPhy)(VUD_FUNCTION *Function);                                   // 72
    uint32_t (*VudFuncGetNParStatus)(VUD_FUNCTION *Function, uint8_t *Mode);                                   // 73
    uint32_t (*VudFuncReadEeprom16)(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value);                 // 74
    uint32_t (*VudFuncReadEepromBuffer16)(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t WordCount, uint16_t *Buffer, uint32_t Extra1, uint32_t Extra2);  // 75
    uint32_t (*VudFuncReadFlash16)(VUD_DEVICE *Device, uint32_t Offset, uint16_t *Value);                      // 76
    uint32_t (*VudFuncWriteEeprom16)(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t Value);                 // 77
    bool (*VudFuncIsModuleUpdateAllowed)(VUD_DEVICE *Device, uint32_t ModuleBit);                              // 78
    char *(*VudFuncFormatPhyNvmVersion)(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size);  // 79
    uint32_t (*VudFuncGetNvmModuleDescriptor)(VUD_DEVICE *Device, uint32_t ModuleId, void *Descriptor);        // 80
    uint32_t (*VudFuncGetNvmControlWord1Offset)(VUD_DEVICE *Device, uint32_t *WordOffset);                     // 81
    uint32_t (*VudFuncReadNvmVersionFromNvmBank)(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version);  // 82
    uint32_t (*VudFuncPfaGetVpdModuleDescriptor)(VUD_DEVICE *Device, void *Descriptor);                        // 83
    uint32_t (*VudFuncGetPfIndex)(VUD_DEVICE *Device, uint32_t *Index);                                        // 84
    uint32_t (*VudFuncReadPhyNvmVersion)(VUD_FUNCTION *Function, uint32_t *Version);                           // 85
    uint32_t (*VudFuncIsSamePhy)(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs);                  // 86
    uint32_t (*VudFuncGetCssHeaderSize)(VUD_DEVICE *Device, uint32_t *Size);                                   // 87
    uint32_t (*VudFuncGetPendingUpdateCapabilities)(VUD_DEVICE *Device, uint32_t *Capabilities);               // 88
} VUD_TDI_FUNCTIONS;

static_assert(sizeof(VUD_TDI_FUNCTIONS) == VUD_TDI_SLOT_COUNT * sizeof(void *), "every slot is one pointer");

// ---- Wrappers ---------------------------------------------------------------------
// Each gives the slot's result, or the empty answer in the comment when the
// slot is null. Wrappers that take a function use its owning device's table
// (a null function or one without device gives the empty answer).
// Two wrappers are named for what their callers ask: _VudIsDebugModeUpdateBlocked
// calls slot 30 (VudFuncIsSecureModeRequired) and _VudCanDetermineModuleUpdate
// slot 78 (VudFuncIsModuleUpdateAllowed). The PHY queries of slots 55 and 56
// take the device; their wrappers take a function and pass its device.
// Slots 2, 3, 5, 6, 8, 10, 11, 32 and 79 are called by the inventory, PHY
// and base-driver routines that own them, not through a wrapper here; slot
// 40 by the option-ROM module's _VudGetOromImageCombi (vud_orom.h).

[[nodiscard]] uint32_t _VudInitializeAdapterDeviceSpecific(VUD_DEVICE *Device);                                 // 0: 100
[[nodiscard]] uint32_t _VudCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);      // 1: 100
[[nodiscard]] uint32_t _VudInventoryEepromPostUpdate(VUD_DEVICE *Device);                                       // 4: 100
[[nodiscard]] uint32_t _VudInventoryOromPostUpdate(VUD_DEVICE *Device);                                         // 7: 100
[[nodiscard]] uint32_t _VudInventoryVpdPostUpdate(VUD_DEVICE *Device);                                          // 12: 100
[[nodiscard]] uint32_t _VudUpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *ModuleMask, bool *Failed);  // 13: 100
[[nodiscard]] uint32_t _VudGetNvmVersion(VUD_DEVICE *Device);                                                   // 15: 100
[[nodiscard]] uint32_t _VudGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t Word, uint32_t *Version);        // 16: 100
[[nodiscard]] uint32_t _VudVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList);                                    // 17: 100
[[nodiscard]] uint32_t _VudGetVpdOffset(VUD_DEVICE *Device, void *Ignored, uint32_t *WordOffset);               // 18: 100
[[nodiscard]] uint32_t _VudGetVpdOffsetFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *WordOffset);  // 19: 100
[[nodiscard]] uint32_t _VudCheckNumberOfPhys(VUD_FUNCTION *Function);                                           // 20: 0
bool _VudIsRoModuleSupported(VUD_DEVICE *Device);                                                 // 21: false
[[nodiscard]] uint32_t _VudReadPhyRegister(VUD_FUNCTION *Function, uint32_t DeviceAddress, uint32_t Register, uint16_t *Value);  // 22: 100
bool _VudIsDebugModeEnabled(VUD_DEVICE *Device);                                                  // 23: false
[[nodiscard]] uint32_t _VudUpdateFlash(VUD_DEVICE *Device);                                                     // 24: 100
[[nodiscard]] uint32_t _VudUpdateOrom(VUD_DEVICE *Device);                                                      // 25: 100
[[nodiscard]] uint32_t _VudUpdateNetlist(VUD_DEVICE *Device);                                                   // 26: 100
[[nodiscard]] uint32_t _VudUpdatePhyNvm(VUD_FUNCTION *Function);                                                // 27: 100
[[nodiscard]] uint32_t _VudActivateDevice(VUD_DEVICE *Device);                                                  // 28: 100
[[nodiscard]] uint32_t _VudOromPostUpdateActions(VUD_DEVICE *Device, void *FlashVersions, const uint8_t *Image, uint32_t Size,
                                   void *OromInformation);                                        // 29: 100
bool _VudIsDebugModeUpdateBlocked(VUD_DEVICE *Device);                                            // 30: false
[[nodiscard]] uint32_t _VudRestoreDevice(VUD_DEVICE *Device, VUD_FUNCTION *Function, const char *BackupDirectory);  // 31: 100
[[nodiscard]] uint32_t _VudCheckVpdIntegrity(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);                      // 33: 100
[[nodiscard]] uint32_t _VudGetPfaParameter(VUD_DEVICE *Device, uint32_t *Value);                                // 34: 100
[[nodiscard]] uint32_t _VudValidateDeviceUpdateReadiness(VUD_DEVICE *Device);                                   // 35: 0 (101 null)
[[nodiscard]] uint32_t VudFuncReadPbaFromDevice(VUD_DEVICE *Device);                                            // 36: 100
[[nodiscard]] uint32_t _VudReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address);             // 37: 100
[[nodiscard]] uint32_t _VudReadMacAddressFromSecureArea(VUD_FUNCTION *Function);                                // 38: 100
[[nodiscard]] uint32_t _VudGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);        // 39: offset 0, 0
[[nodiscard]] uint32_t _VudReadETrackId(VUD_DEVICE *Device, uint32_t Bank);                                     // 41: 100
[[nodiscard]] uint32_t _VudGetETrackIdFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);  // 42: 100
[[nodiscard]] uint32_t _VudReadETrackIdFromSecureArea(VUD_DEVICE *Device);                                      // 43: 100
[[nodiscard]] uint32_t _VudValidateManufacturingData(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);  // 44: 100
[[nodiscard]] uint32_t _VudGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetMask);                   // 45: 100
bool _VudIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetType);                            // 46: false
[[nodiscard]] uint32_t _VudValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask);  // 48: 100
[[nodiscard]] uint32_t _VudValidateImageSignature(VUD_DEVICE *Device);                                          // 49: 100
[[nodiscard]] uint32_t _VudValidateOromSignature(VUD_DEVICE *Device);                                           // 50: 100
[[nodiscard]] uint32_t _VudValidateNetlistSignature(VUD_DEVICE *Device);                                        // 51: 100
bool _VudIsFlashSupported(VUD_DEVICE *Device);                                                    // 52: false
bool _VudIsOromSupported(VUD_DEVICE *Device);                                                     // 53: false
[[nodiscard]] uint32_t _VudIsOromEnabled(VUD_DEVICE *Device, bool *Enabled);                                    // 54: true, 0
bool _VudIsPhyNvmSupported(VUD_FUNCTION *Function);                                               // 55: false
bool _VudIsPhyUtilityFwRequired(VUD_FUNCTION *Function);                                          // 56: false
bool _VudIsNetlistSupported(VUD_DEVICE *Device);                                                  // 57: false
bool _VudIsIdeepromSupported(VUD_DEVICE *Device);                                                 // 58: false
[[nodiscard]] uint32_t _VudReadNetlistVersion(VUD_DEVICE *Device, VUD_NETLIST_VERSION *Version);                // 59: 102
// The GFID of the image, or of the device when Image is null.
[[nodiscard]] uint32_t _VudReadGfidModule(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VUD_GFID *Gfid);         // 61: 0
bool _VudDoesGfidMatch(VUD_DEVICE *Device, const void *ConfigEntry);                              // 62: true
[[nodiscard]] uint32_t _VudReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *HasMinSrev, uint32_t *Revision);  // 63: 100
[[nodiscard]] uint32_t _VudReadModuleSecRev(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision);           // 64: 100
[[nodiscard]] uint32_t _VudGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module, uint64_t *Mask);  // 65: 100
bool _VudIsBackupSupported(VUD_DEVICE *Device);                                                   // 66: false
[[nodiscard]] uint32_t VudFuncBackupNetlist(VUD_DEVICE *Device, const char *Directory);                         // 67: 100
[[nodiscard]] uint32_t _VudCheckImageFwApiVersion(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);                 // 68: 100
[[nodiscard]] uint32_t _VudPrepareModuleUpdate(VUD_DEVICE *Device);                                             // 69: 100
[[nodiscard]] uint32_t _VudCompleteModuleUpdate(VUD_DEVICE *Device);                                            // 70: 100
bool _VudIsOptInSupported(VUD_DEVICE *Device, uint64_t *Modules);                                 // 71: false
[[nodiscard]] uint32_t _VudSetUpdateActionForLimitedPhy(VUD_FUNCTION *Function);                                // 72: 0
[[nodiscard]] uint32_t _VudGetNParStatus(VUD_FUNCTION *Function, uint8_t *Mode);                                // 73: 0
[[nodiscard]] uint32_t _VudReadEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value);              // 74: 100
[[nodiscard]] uint32_t _VudReadEepromBuffer16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t WordCount, uint16_t *Buffer,
                                uint32_t Extra1, uint32_t Extra2);                                // 75: 100
[[nodiscard]] uint32_t _VudReadFlash16(VUD_DEVICE *Device, uint32_t Offset, uint16_t *Value);                   // 76: 100
[[nodiscard]] uint32_t _VudWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t Value);              // 77: 100
bool _VudCanDetermineModuleUpdate(VUD_DEVICE *Device, uint32_t ModuleBit);                        // 78: true
[[nodiscard]] uint32_t _VudGetNvmModuleDescriptor(VUD_DEVICE *Device, uint32_t ModuleId, void *Descriptor);     // 80: 100
[[nodiscard]] uint32_t _VudGetNvmControlWord1Offset(VUD_DEVICE *Device, uint32_t *WordOffset);                  // 81: 100
[[nodiscard]] uint32_t _VudReadNvmVersionFromNvmBank(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version);  // 82: 100
[[nodiscard]] uint32_t _VudPfaGetVpdModuleDescriptor(VUD_DEVICE *Device, void *Descriptor);                     // 83: 100
[[nodiscard]] uint32_t _VudGetPfIndex(VUD_DEVICE *Device, uint32_t *Index);                                     // 84: 100
[[nodiscard]] uint32_t _VudReadPhyNvmVersion(VUD_FUNCTION *Function, uint32_t *Version);                        // 85: 100
[[nodiscard]] uint32_t _VudIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs);               // 86: false, 0
[[nodiscard]] uint32_t _VudGetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size);                                // 87: 100
[[nodiscard]] uint32_t _VudGetPendingUpdateCapabilities(VUD_DEVICE *Device, uint32_t *Capabilities);            // 88: 102

// ---- Comparators of device locations ---------------------------------------------

// 0 equal, 1 when A's default function comes first, 2 when B's does (by
// segment, bus, device, function).
uint32_t _VudCompareDeviceLocation(VUD_DEVICE *A, VUD_DEVICE *B);
// 0 when both locations have the same segment and bus, else 1.
uint32_t _VudIsOtherSegmentBus(const void *A, const void *B);
