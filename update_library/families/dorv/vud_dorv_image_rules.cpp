// The image rules of the 40-gigabit family: its preservation tables, the
// handlers its rules module numbers, its NVM structure versions, its CRC
// words and its shadow-RAM banks. The readers answer "none" for a MAC type
// of the family's module that is not one of its two generations.
#include "vud_dorv_image_rules.h"

#include "kepmactypes.h"
#include "vud_device_image.h"
#include "vud_dorv_preserve_tables.h"
#include "vud_status.h"

namespace {

// Function numbers of the rules module, in number order from 1.
const VUD_PRESERVE_HANDLER kRulesHandlers[] = {
    _VudPreserveModule2DataLow,      // 1
    _VudDorvPreservePortMacAddress,  // 2
    _VudPreserveModule2,             // 3
    _VudDorvPreserveGuardedRecord,   // 4
    _VudDorvPreserveModuleOuiBytes,  // 5
    _VudPreserveSection,             // 6
    _VudPreservePba,                 // 7
    _VudPreserveIscsi,               // 8
    _VudPreserveVPD,                 // 9
    _VudDorvPreserveETrackId,        // 10
    _VudDorvPreservePfAllocations,   // 11
    _VudDorvPreservePhyCapability,   // 12
    _VudDorvPreserveCustom3,         // 13
    _VudDorvPreservePhyMapping,      // 14
    _VudDorvPreserveFeatureConfig,   // 15
    _VudYthPreservePhyCapability,    // 16
};
static_assert(sizeof(kRulesHandlers) / sizeof(kRulesHandlers[0]) == 16, "rules-module function numbers 1 to 16");

uint32_t NvmStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version)
{
    return _VudIsDorvDevice(Adapter) ? _VudDorvGetNvmStruct(Adapter, Version) : VUD_NO_OPERATION_TABLE;
}

uint32_t NvmStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    return _VudIsDorvDevice(Adapter) ? _VudDorvGetNvmStructFromBuffer(Image, Version) : VUD_NO_OPERATION_TABLE;
}

uint32_t NvmModuleStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version)
{
    return _VudIsDorvDevice(Adapter) ? _VudDorvGetNvmModuleStruct(Adapter, Version) : VUD_NO_OPERATION_TABLE;
}

uint32_t NvmModuleStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    return _VudIsDorvDevice(Adapter) ? _VudDorvGetNvmModuleStructFromBuffer(Adapter, Image, Version)
                                     : VUD_NO_OPERATION_TABLE;
}

// The device's area is read through the adapter only when no words are given.
uint32_t FeatureConfigParameters(KEP_ADAPTER_HANDLE Adapter, const uint16_t *Words, uint32_t WordCount,
                                 VUD_PRESERVE_RECORD *Record)
{
    if (!_VudIsDorvDevice(Adapter)) {
        return VUD_NO_OPERATION_TABLE;
    }
    return _VudDorvGetFeatureConfigParameters(Words == nullptr ? Adapter : nullptr, Words, WordCount, Record);
}

uint32_t PrepareCrcWord(uint64_t MacType, uint8_t Crc, uint16_t OldWord, uint16_t *NewWord)
{
    return _VudIsDorvMacType(MacType) ? _VudDorvPrepareCalculatedNvmCrc(Crc, OldWord, NewWord)
                                      : VUD_NO_OPERATION_TABLE;
}

const VUD_SHADOW_RAM_BANKS kBanks[] = {
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x10000, 0},
    {KEP_MAC_TYPE_40G_GENERATION_2, 0x10000, 0},
};

// The family's record; every field it does not set stays null or 0.
constexpr VUD_FAMILY_IMAGE_RULES Fill()
{
    VUD_FAMILY_IMAGE_RULES rules = {};
    rules.ConfigRecords = VudDorvConfigRecords;
    rules.ConfigRecordCount = VUD_DORV_CONFIG_RECORD_COUNT;
    rules.RulesModuleHandlers = kRulesHandlers;
    rules.RulesModuleHandlerCount = sizeof(kRulesHandlers) / sizeof(kRulesHandlers[0]);
    rules.GetNvmStruct = NvmStruct;
    rules.GetNvmStructFromBuffer = NvmStructFromBuffer;
    rules.GetNvmModuleStruct = NvmModuleStruct;
    rules.GetNvmModuleStructFromBuffer = NvmModuleStructFromBuffer;
    rules.HasRulesModule = _VudIsDorvDevice;
    rules.GetFeatureConfigParameters = FeatureConfigParameters;
    rules.PrepareCrcWord = PrepareCrcWord;
    rules.ShadowRamBanks = kBanks;
    rules.ShadowRamBankCount = sizeof(kBanks) / sizeof(kBanks[0]);
    rules.PointersCountSectors = true;
    return rules;
}

}  // namespace

const VUD_FAMILY_IMAGE_RULES VudDorvImageRules = Fill();
