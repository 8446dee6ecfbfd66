// Internal helpers of the VPD library shared by its source files.
#pragma once

#include "kepstatus.h"
#include "wyxvpd.h"

// Writes one trace line through the installed trace routine.
void _VpdTrace(const char *Format, ...) __attribute__((format(printf, 1, 2)));

// Whether the parser accepts the keyword inside VPD-R or VPD-W (RV aside).
bool _VpdIsKnownKeyword(uint8_t Key0, uint8_t Key1);

// Whether the record holds a complete parse: its last entry is the end tag.
bool _VpdIsParsed(const VPD_IMAGE *Image);

// Byte I of the record's stream in the record's byte order.
uint8_t _VpdGetByte(const VPD_IMAGE *Image, uint32_t Index);

// The EEPROM operations that loading from and saving to the device use.
typedef struct {
    KEP_STATUS (*ReadWord)(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t *Value);
    KEP_STATUS (*WriteWord)(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t Value);
    KEP_STATUS (*UpdateChecksum)(KEP_ADAPTER_HANDLE Adapter);
    void (*DelayMicroseconds)(uint32_t Microseconds);
    // Size of the EEPROM or shadow RAM in words: no read or write of the
    // library goes past it.
    KEP_STATUS (*GetSize)(KEP_ADAPTER_HANDLE Adapter, uint32_t *SizeInWords);
} VPD_EEPROM_ACCESS;

// The flash operations that loading from flash uses.
typedef struct {
    KEP_STATUS (*AcquireOwnership)(KEP_ADAPTER_HANDLE Adapter, bool WriteAccess);
    KEP_STATUS (*ReadByte)(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint8_t *Value);
    KEP_STATUS (*ReleaseOwnership)(KEP_ADAPTER_HANDLE Adapter);
} VPD_FLASH_ACCESS;

uint16_t _VpdLoadFromFlash(const VPD_FLASH_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint32_t FlashOffset,
                           VPD_IMAGE *Image);
uint16_t _VpdLoadFromPointer(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord,
                             VPD_IMAGE *Image);
uint16_t _VpdSave(const VPD_EEPROM_ACCESS *Access, VPD_IMAGE *Image);
uint16_t _VpdCreateAtPointer(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord,
                             uint16_t VpdOffset, uint32_t Size, VPD_IMAGE *Image);
uint16_t _VpdErase(const VPD_EEPROM_ACCESS *Access, VPD_IMAGE *Image);

// Replaces the record's VPD with a stream of Length bytes (normal byte
// order), marks it modified and parses it.
uint16_t _VpdInstallStream(VPD_IMAGE *Image, const uint8_t *Stream, uint32_t Length);
