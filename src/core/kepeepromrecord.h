// KEP_EEPROM_INFO: what the family found out about an adapter's EEPROM or
// shadow RAM, kept in the adapter record.
#pragma once

#include <cstdint>

// Storage kinds: 0 and 1 the physical EEPROMs of the older families, 2 a
// shadow RAM or an EEPROM emulated in flash or integrated NVM, 3 none.
#define KEP_EEPROM_KIND_MICROWIRE 0u
#define KEP_EEPROM_KIND_SPI 1u
#define KEP_EEPROM_KIND_SHADOW_RAM 2u
#define KEP_EEPROM_KIND_NONE 3u

typedef struct {
    uint32_t SizeInWords;    // 0 until the family has determined it
    uint32_t Kind;           // KEP_EEPROM_KIND_*
    uint8_t SizeKnown;       // set by the family when it filled the size
    uint8_t KindKnown;       // set by the family when it filled the kind
    // What the families that detect a physical EEPROM found out (zero
    // unless such a family filled them).
    uint16_t AddressBits;    // address bits of the EEPROM protocol
    uint8_t Present;         // an EEPROM or emulated EEPROM was found
    uint8_t ContentsUsable;  // its contents can be used
    uint8_t SettingsKnown;   // detection settled the settings; size queries answer from the record
    uint16_t PageSize;       // SPI page size in words
    uint8_t TypeDetermined;  // the kind was found by trial writes
} KEP_EEPROM_INFO;

// Records a shadow RAM of Words words as the adapter's EEPROM (the families
// whose EEPROM is the firmware's shadow RAM fill it from their size query).
inline void KepSetShadowRamEepromInfo(KEP_EEPROM_INFO *Info, uint32_t Words)
{
    Info->SizeInWords = Words;
    Info->Kind = KEP_EEPROM_KIND_SHADOW_RAM;
    Info->SizeKnown = 1;
    Info->KindKnown = 1;
}
