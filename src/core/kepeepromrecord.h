// KEP_EEPROM_INFO: what the family found out about an adapter's EEPROM or
// shadow RAM, kept in the adapter record.
#pragma once

#include <cstdint>

// Storage kinds: 0 and 1 the physical EEPROMs of the older families.
#define KEP_EEPROM_KIND_SPI 1u
#define KEP_EEPROM_KIND_SHADOW_RAM 2u
// No usable EEPROM was found.
#define KEP_EEPROM_KIND_NONE 3u

typedef struct {
    uint32_t SizeInWords;  // 0 until the family has determined it
    uint32_t Kind;         // 0, 1 or KEP_EEPROM_KIND_SHADOW_RAM
    uint8_t SizeKnown;     // set by the family when it filled the size
    uint8_t KindKnown;     // set by the family when it filled the kind
    uint16_t AddressBits;  // SPI address width in bits (8 or 16)
    uint8_t Present;       // an EEPROM answers
    uint8_t ContentsUsable; // its contents can be used
    uint8_t SettingsKnown; // detection has settled the settings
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
