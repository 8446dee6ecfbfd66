// The image rules of the 10-gigabit family: its preservation tables, the
// CRC word of its J47 MAC types, its shadow-RAM banks, its option-ROM
// control word, and the PHY register three of its devices name their PHY by.
#include "vud_tesk_image_rules.h"

#include "broxapi.h"
#include "kepdevicelocation.h"
#include "kepmactypes.h"
#include "kepphyeeprom.h"
#include "kepregister.h"
#include "vud_log.h"
#include "vud_status.h"
#include "vud_tesk_preserve_tables.h"

namespace {

uint32_t PrepareCrcWord(uint64_t MacType, uint8_t Crc, uint16_t OldWord, uint16_t *NewWord)
{
    if (MacType >= KEP_MAC_TYPE_10G_J47 && MacType <= KEP_MAC_TYPE_10G_J47EM_A) {
        return _VudTeskPrepareCalculatedNvmCrc(Crc, OldWord, NewWord);
    }
    return VUD_NO_OPERATION_TABLE;
}

const VUD_SHADOW_RAM_BANKS kBanks[] = {
    {KEP_MAC_TYPE_10G_J46,     0x1000,  0},
    {KEP_MAC_TYPE_10G_J47,     0x4000,  0},
    {KEP_MAC_TYPE_10G_J47EM_X, 0x4000,  0},
    {KEP_MAC_TYPE_10G_J47EM_A, 0x4000,  0},
    {KEP_MAC_TYPE_10G_J63,     0x10000, 0},
};

// The devices whose PHY identifier is a PHY register: one asks the PHY
// firmware first, two read it through the paged access.
constexpr uint16_t kDeviceAskingFirmwareFirst = 0x15AC;
constexpr uint16_t kPagedDeviceA = 0x15C4;
constexpr uint16_t kPagedDeviceB = 0x15CE;
constexpr uint32_t kIdentifierRegister = 0x19F;

uint32_t ReadRegister(KEP_ADAPTER_HANDLE Adapter, bool Paged, uint32_t *Identifier)
{
    uint16_t value = 0;
    KEP_STATUS status = Paged ? KepReadPhyRegister16Ex(Adapter, 0, kIdentifierRegister, &value)
                              : KepReadPhyRegister16(Adapter, kIdentifierRegister, &value);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR(Paged ? "KepReadPhyRegister16Ex" : "KepReadPhyRegister16", status);
        return VUD_DEVICE_ERROR;
    }
    *Identifier = value;
    return VUD_SUCCESS;
}

uint32_t ReadPhyIdentifier(BROX_ADAPTER_NODE *Node, KEP_ADAPTER_HANDLE Adapter, uint32_t *Identifier)
{
    uint16_t deviceId = Node->PciDevice.DeviceId;
    if (deviceId == kDeviceAskingFirmwareFirst) {
        KEP_PHY_FIRMWARE_VERSION version = {};
        if (KepGetPhyFirmwareVersion(Adapter, &version) == KEP_STATUS_HARDWARE_FAILURE) {
            const KEP_DEVICE_LOCATION *at = &Node->DeviceLocation;
            VudLogMessage(VUD_LOG_WARNING, "PHY is not available for device %02d:%03d:%02d:%02d.\n", at->Segment,
                          at->Bus, KepLocationDevice(at), KepLocationFunction(at));
            return VUD_PHY_NOT_AVAILABLE;
        }
        return ReadRegister(Adapter, false, Identifier);
    }
    if (deviceId == kPagedDeviceA || deviceId == kPagedDeviceB) {
        return ReadRegister(Adapter, true, Identifier);
    }
    return VUD_NO_OPERATION_TABLE;
}

// The family's record; every field it does not set stays null or 0.
constexpr VUD_FAMILY_IMAGE_RULES Fill()
{
    VUD_FAMILY_IMAGE_RULES rules = {};
    rules.ConfigRecords = VudTeskConfigRecords;
    rules.ConfigRecordCount = VUD_TESK_CONFIG_RECORD_COUNT;
    rules.PrepareCrcWord = PrepareCrcWord;
    rules.ShadowRamBanks = kBanks;
    rules.ShadowRamBankCount = sizeof(kBanks) / sizeof(kBanks[0]);
    rules.PointersCountSectors = true;
    rules.BlankOromControlMeansPresent = true;
    rules.ReadPhyIdentifier = ReadPhyIdentifier;
    return rules;
}

}  // namespace

const VUD_FAMILY_IMAGE_RULES VudTeskImageRules = Fill();
