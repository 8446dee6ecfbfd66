// The access-layer operations the image helpers' NVM word, flash and
// option-ROM routines use, as one table, so that tests can answer them from
// an in-memory adapter. The default table is bound to the access layer.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

typedef struct {
    // Adapter facts.
    uint64_t (*GetMacType)(KEP_ADAPTER_HANDLE Handle);
    KEP_STATUS (*GetAdapterLocation)(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location);
    KEP_STATUS (*GetAdapterVendorInformation)(KEP_ADAPTER_HANDLE Handle, KEP_VENDOR_INFORMATION *Information);
    uint32_t (*GetModuleIdFromDeviceLocation)(const KEP_DEVICE_LOCATION *Location);
    // The port number that the 40- and 100-gigabit families' hardware records hold.
    KEP_STATUS (*GetFamilyPortNumber)(KEP_ADAPTER_HANDLE Handle, uint32_t *Port);
    // The admin-queue (command-interface) API version of the family record of
    // the module, and the record's variant field.
    KEP_STATUS (*GetFirmwareApiVersion)(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Major,
                                        uint32_t *Minor, uint32_t *Variant);
    // NVM words.
    KEP_STATUS (*ReadEeprom16)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
    KEP_STATUS (*WriteEeprom16)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
    KEP_STATUS (*ReadEepromBuffer16)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Buffer);
    KEP_STATUS (*GetEepromSize)(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords);
    KEP_STATUS (*UpdateEepromChecksum)(KEP_ADAPTER_HANDLE Handle);
    bool (*IsEepromPresent)(KEP_ADAPTER_HANDLE Handle);
    // The EEPROM information's kind (2 or 3: a shadow RAM); 0xFFFFFFFF when unknown.
    uint32_t (*GetEepromKind)(KEP_ADAPTER_HANDLE Handle);
    KEP_STATUS (*ReadAdapterMacAddress)(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress);
    KEP_STATUS (*ReadPartNumberString)(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length);
    KEP_STATUS (*ReadPbaNumber)(KEP_ADAPTER_HANDLE Handle, uint32_t *PbaNumber);
    KEP_STATUS (*ReadNvmFeatureConfig)(KEP_ADAPTER_HANDLE Handle, uint32_t FeatureId, void *Records,
                                       uint16_t BufferBytes, uint16_t *Count);
    KEP_STATUS (*WriteNvmFeatureConfig)(KEP_ADAPTER_HANDLE Handle, void *Records, uint16_t BufferBytes,
                                        uint16_t Count);
    // Registers.
    KEP_STATUS (*ReadMacRegister32)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
    KEP_STATUS (*WriteMacRegister32)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
    // Flash.
    KEP_STATUS (*GetFlashSize)(KEP_ADAPTER_HANDLE Handle, uint32_t *Bytes);
    // Whether the access layer identified the flash part, and the part's size.
    KEP_STATUS (*GetIdentifiedFlashPart)(KEP_ADAPTER_HANDLE Handle, bool *Identified, uint32_t *Bytes);
    KEP_STATUS (*GetFlashModuleSize)(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Bytes);
    KEP_STATUS (*GetFlashId)(KEP_ADAPTER_HANDLE Handle, uint16_t *FlashId);
    KEP_STATUS (*ReadFlash8)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
    KEP_STATUS (*ReadFlash32)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
    // Length bytes of a flash module from Offset within it.
    KEP_STATUS (*ReadFlashModule)(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                  uint32_t Length);
    // Count bytes of the serial flash from Offset (also past the flash size
    // the access layer reports).
    KEP_STATUS (*SerialReadFlashFromOffset)(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint8_t *Buffer,
                                            uint32_t Offset);
    KEP_STATUS (*EraseFlashImage)(KEP_ADAPTER_HANDLE Handle);
    KEP_STATUS (*EraseFlashRegion)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
    KEP_STATUS (*WriteFlashImage)(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                  KEP_PROGRESS_CALLBACK Progress);
    KEP_STATUS (*WriteFlashRegion)(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Offset,
                                   KEP_PROGRESS_CALLBACK Progress);
    KEP_STATUS (*UpdateFlashModule)(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image, uint32_t Size);
    KEP_STATUS (*UpdateFlashModuleEx)(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image, uint32_t Size,
                                      uint32_t Flags);
    KEP_STATUS (*RunOemPostUpdate)(KEP_ADAPTER_HANDLE Handle);
    // Waits.
    void (*DelayMilliseconds)(uint32_t Milliseconds);
    // Device identity: the module whose device table lists the IDs (revision
    // 0), and the MAC type the 10-gigabit family gives a vendor and device ID
    // (0 when it knows none).
    bool (*FindModuleForDeviceIds)(const KEP_VENDOR_INFORMATION *Identity, uint32_t *ModuleId);
    uint64_t (*GetTeskMacTypeForDeviceIds)(uint16_t VendorId, uint16_t DeviceId);
    // Word runs, PFA sub-modules and memory of the boot configuration library.
    KEP_STATUS (*WriteEepromBuffer16)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Buffer);
    KEP_STATUS (*FindPfaSubmoduleOffset)(KEP_ADAPTER_HANDLE Handle, uint32_t SubmoduleId, void *Image,
                                         uint32_t ImageSize, uint32_t *Offset);
    void *(*AllocateMemory)(uint32_t Size, const char *File, int Line);
    void (*FreeMemory)(void *Block, const char *File, int Line);
    // The highest PCI function number of the location's bus and device, and
    // the port's media type (0 copper), for the preboot and setup words.
    KEP_STATUS (*GetPciMaxFunction)(KEP_DEVICE_LOCATION Location, uint32_t *MaxFunction);
    uint32_t (*GetMediaType)(KEP_ADAPTER_HANDLE Handle);
} WYX_ACCESS;

// The table in use.
const WYX_ACCESS *_WyxAccess(void);
// Test support: a replacement table (null puts the access layer back).
void _WyxSetAccessForTest(const WYX_ACCESS *Access);
