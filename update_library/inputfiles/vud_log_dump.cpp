// Debug dumps of the configuration, NVM settings and EEPROM map lists.
#include "vud_log_dump.h"

#include <cstdint>
#include <cstdio>

#include "vud_config_file.h"
#include "vud_eepmap_file.h"
#include "vud_log.h"
#include "vud_settings_file.h"

namespace {

// "<label>" followed by " %X" per ID and a new line.
void DumpIdList(const char *Label, const uint16_t *Ids, uint32_t Count)
{
    VudDebugPrint("%s", Label);
    for (uint32_t i = 0; i < Count && i < VUD_CONFIG_MAX_IDS; i++) {
        VudDebugPrint(" %X", Ids[i]);
    }
    VudDebugPrint("\n");
}

// A CIVD keeps its three parts in bits 31-24, 23-8 and 7-0.
void DumpCivd(const char *Format, uint32_t Civd)
{
    VudDebugPrint(Format, static_cast<int>(Civd >> 24), static_cast<int>((Civd >> 8) & 0xFFFFu),
                  static_cast<int>(Civd & 0xFFu), Civd);
}

void DumpOromVersion(const char *Format, const uint8_t *Version)
{
    VudDebugPrint(Format, Version[0], Version[1], Version[2], Version[3]);
}

void DumpPhyVersion(const VUD_CONFIG_PHY *Phy)
{
    VudDebugPrint("\t  Downgrade:     %d\n", Phy->Downgrade);
    VudDebugPrint("\t  Version:       %d.%d.%d.%d.%d\n", static_cast<int>(Phy->Version[0]),
                  static_cast<int>(Phy->Version[1]), static_cast<int>(Phy->Version[2]),
                  static_cast<int>(Phy->Version[3]), static_cast<int>(Phy->Version[4]));
}

void DumpPhys(const VUD_CONFIG_DEVICE *Entry)
{
    int index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Entry->PhyList); node != nullptr; node = VudListGetNext(node)) {
        auto *phy = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (phy == nullptr) {
            continue;
        }
        VudDebugPrint("\tPHY:             %d\n", index++);
        VudDebugPrint("\t  Id:            0x%X\n", phy->Id);
        VudDebugPrint("\t  Family:        0x%X\n", phy->Family);
        VudDebugPrint("\t  Image:         %s\n", phy->ImagePath);
        VudDebugPrint("\t  Utility Image: %s\n", phy->UtilityImagePath);
        DumpPhyVersion(phy);
    }
    index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Entry->IdEepromList); node != nullptr;
         node = VudListGetNext(node)) {
        auto *phy = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (phy == nullptr) {
            continue;
        }
        VudDebugPrint("\tID EEPROM:       %d\n", index++);
        VudDebugPrint("\t  Id:            0x%X\n", phy->Id);
        VudDebugPrint("\t  Image:         %s\n", phy->ImagePath);
        DumpPhyVersion(phy);
    }
}

void DumpConfigEntry(int Index, const VUD_CONFIG_DEVICE *Entry)
{
    VudDebugPrint("[%d]: %s\n", Index, Entry->Name);
    VudDebugPrint("\tConnectionName:  %s\n", Entry->ConnectionName);
    DumpIdList("\tVendor:         ", Entry->VendorIds, Entry->VendorCount);
    DumpIdList("\tDevice:         ", Entry->DeviceIds, Entry->DeviceCount);
    DumpIdList("\tSubVendor:      ", Entry->SubVendorIds, Entry->SubVendorCount);
    DumpIdList("\tSubDevice:      ", Entry->SubDeviceIds, Entry->SubDeviceCount);
    VudDebugPrint("\tRevision:        %X\n", Entry->Revision);
    VudDebugPrint("\tSlotNumber:      %X\n", Entry->SlotNumber);
    VudDebugPrint("\tBusNumber:       %X\n", Entry->Bus);
    VudDebugPrint("\tDeviceNumber:    %X\n", Entry->Device);
    VudDebugPrint("\tFunctionNumber:  %X\n", Entry->Function);
    const uint8_t *mac = Entry->MacAddress;
    VudDebugPrint("\tMacAddress:      %02X%02X%02X%02X%02X%02X\n", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    DumpCivd("\tCIVD:            %d.%d.%d [0x%X]\n", Entry->Civd);
    DumpCivd("\tDevice CIVD:     %d.%d.%d [0x%X]\n", Entry->DeviceCivd);
    DumpOromVersion("\tPXE:             %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_PXE]);
    DumpOromVersion("\tEFI:             %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_EFI]);
    DumpOromVersion("\tEFI AARCH:       %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_EFI_AARCH64]);
    DumpOromVersion("\tISCSI:           %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_ISCSI]);
    DumpOromVersion("\tFCOE:            %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_FCOE]);
    DumpOromVersion("\tSMCLP:           %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_SMCLP]);
    DumpOromVersion("\tFCODE:           %d.%d.%d.%d\n", Entry->OromVersions[VUD_CONFIG_OROM_FCODE]);
    VudDebugPrint("\tMode:            %d\n", Entry->Mode);
    VudDebugPrint("\tPBA:             %s\n", Entry->Pba);
    VudDebugPrint("\tNVM Image:       %s\n", Entry->NvmImagePath);
    VudDebugPrint("\tEEP Image:       %s\n", Entry->EepImagePath);
    VudDebugPrint("\tOROM Image:      %s\n", Entry->OromImagePath);
    VudDebugPrint("\tNVM map:         %s\n", Entry->EepromMapPath);
    VudDebugPrint("\tETrackId:        %08X\n", Entry->ETrackId);
    VudDebugPrint("\tETrackIdReplace: ");
    for (uint32_t i = 0; i < Entry->ReplacesCount && i < VUD_CONFIG_MAX_REPLACES; i++) {
        VudDebugPrint("0x%X ", Entry->Replaces[i]);
    }
    VudDebugPrint("\n");
    DumpPhys(Entry);
    VudDebugPrint("\tImageDowngrade:  %d\n", Entry->ImageDowngrade);
    VudDebugPrint("\tOromDowngrade:   %d\n", Entry->OromDowngrade);
    VudDebugPrint("\tSkip OROM:       %d\n", Entry->SkipOrom);
    VudDebugPrint("\tSkip PHY:        %d\n", Entry->SkipPhy);
    VudDebugPrint("\tReset type:      %d\n", static_cast<int>(Entry->ResetType));
    VudDebugPrint("\tDevice features: %d\n", static_cast<int>(Entry->Features));
    VudDebugPrint("\tNVM action:      %d\n", static_cast<int>(Entry->NvmAction));
    VudDebugPrint("\tEEP action:      %d\n", static_cast<int>(Entry->EepromAction));
    VudDebugPrint("\tOROM action:     %d\n", static_cast<int>(Entry->OromAction));
    VudDebugPrint("\tPHY action:      %d\n", static_cast<int>(Entry->PhyAction));
}

// "\t<label>: \t\t<name> [<value>]" for a value with named constants.
void DumpNamedValue(const char *Label, const char *const *Names, uint32_t NameCount, uint32_t Value)
{
    const char *name = Value < NameCount ? Names[Value] : "UNKNOWN";
    VudDebugPrint("\t%s: \t\t%s [%d]\n", Label, name, static_cast<int>(Value));
}

const char *const kMapIdNames[] = {"VUD_NVMMAP_ID_NONE", "VUD_NVMMAP_ID_PRESERVE", "VUD_NVMMAP_ID_EXCLUDE",
                                   "VUD_NVMMAP_ID_OVERWRITE"};
const char *const kMapTypeNames[] = {"VUD_NVMMAP_RECORD_NVM", "VUD_NVMMAP_RECORD_VPD", "VUD_NVMMAP_RECORD_TLV"};
const char *const kVpdAccessNames[] = {"UNKNOWN", "VUD_VPD_READ", "VUD_VPD_WRITE", "VUD_VPD_READ_WRITE",
                                       "VUD_VPD_ALL"};

template <size_t N> constexpr uint32_t CountOf(const char *const (&)[N]) { return static_cast<uint32_t>(N); }

char VisibleKeyCharacter(char Character) { return Character == '\0' ? ' ' : Character; }

void DumpMapItem(int Index, const VUD_NVMMAP_ITEM *Item)
{
    char title[32];
    std::snprintf(title, sizeof(title), "-> %d", Index);
    VudDebugPrint("%s:\n", title);
    DumpNamedValue("Id", kMapIdNames, CountOf(kMapIdNames), Item->Id);
    DumpNamedValue("Type", kMapTypeNames, CountOf(kMapTypeNames), Item->Type);
    if (Item->Type == VUD_NVMMAP_RECORD_NVM) {
        const VUD_NVMMAP_NVM_BODY &nvm = Item->Body.Nvm;
        VudDebugPrint("\t%s:\n", "Nvm");
        VudDebugPrint("\tOffset: \t%d, 0x%X, 0x%X, 0x%X\n", static_cast<int>(nvm.LocationKind), nvm.FirstOffset,
                      nvm.SecondOffset, nvm.ThirdOffset);
        VudDebugPrint("\tMask: \t\t0x%X\n", nvm.Mask);
        VudDebugPrint("\tSize: \t\t%d\n", static_cast<int>(nvm.Size));
        VudDebugPrint("\tValue: \t\t0x%X\n", nvm.OverwriteValue);
        VudDebugPrint("\tId: \t\t%d\n", static_cast<int>(nvm.Id));
        VudDebugPrint("\tAttribute: \t0x%X\n", nvm.Attributes);
        VudDebugPrint("\tPreserveFunction: \t%p\n", nvm.Handler);
    } else if (Item->Type == VUD_NVMMAP_RECORD_VPD) {
        const VUD_NVMMAP_VPD_BODY &vpd = Item->Body.Vpd;
        VudDebugPrint("\t%s:\n", "Vpd");
        DumpNamedValue("Access", kVpdAccessNames, CountOf(kVpdAccessNames), vpd.Access);
        // An ALL record has no keyword; a blank keeps the line whole.
        VudDebugPrint("\tKey: \t\t'%c%c'\n", VisibleKeyCharacter(vpd.Keyword[0]), VisibleKeyCharacter(vpd.Keyword[1]));
        VudDebugPrint("\tValue: \t\t'%s'\n", vpd.ValueText == nullptr ? "" : vpd.ValueText);
    } else if (Item->Type == VUD_NVMMAP_RECORD_TLV) {
        const VUD_NVMMAP_TLV_BODY &tlv = Item->Body.Tlv;
        VudDebugPrint("\t%s:\n", "Tlv");
        VudDebugPrint("\tOffset: \t0x%04X\n", tlv.Offset);
        VudDebugPrint("\tLength: \t%d\n", tlv.Count);
        for (uint32_t i = 0; i < tlv.Count && i < VUD_NVMMAP_TLV_VALUES; i++) {
            VudDebugPrint("0x%04X ", tlv.Values[i]);
        }
        VudDebugPrint("\n");
    }
}

void DumpSettingsItem(int Index, const VUD_NVM_SETTINGS_ITEM *Item)
{
    VudDebugPrint("NvmSettingsList item #%d:\n", Index);
    VudDebugPrint("\tCmd:        %s\n", Item->Command == VUD_NVM_SETTINGS_WRITE ? "Write" : "Modify");
    VudDebugPrint("\tType:       0x%X\n", Item->TlvType);
    VudDebugPrint("\tOffset:     0x%X\n", Item->Offset);
    VudDebugPrint("\tMask:       0x%X\n", Item->Mask);
    VudDebugPrint("\tWordsCount: %d\n\t", Item->WordCount);
    for (uint32_t i = 0; Item->Values != nullptr && i < Item->WordCount; i++) {
        VudDebugPrint("0x%X ", Item->Values[i]);
    }
    VudDebugPrint("\n");
}

}  // namespace

void VudDumpConfigList(const VUD_LIST *ConfigList)
{
    int index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(ConfigList); node != nullptr; node = VudListGetNext(node)) {
        auto *entry = static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(node));
        if (entry == nullptr) {
            break;
        }
        DumpConfigEntry(index++, entry);
    }
}

void VudDumpNvmSettingsList(const VUD_LIST *SettingsList)
{
    int index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(SettingsList); node != nullptr; node = VudListGetNext(node)) {
        auto *item = static_cast<const VUD_NVM_SETTINGS_ITEM *>(VudListGetItemData(node));
        if (item == nullptr) {
            VudDebugPrint("List contains NULL data [%p]\n", static_cast<void *>(node));
            continue;
        }
        DumpSettingsItem(index++, item);
    }
}

void VudDumpNvmMapList(const VUD_LIST *MapList)
{
    int index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(MapList); node != nullptr; node = VudListGetNext(node)) {
        auto *item = static_cast<const VUD_NVMMAP_ITEM *>(VudListGetItemData(node));
        if (item == nullptr) {
            VudDebugPrint("List contains NULL data [%p]\n", static_cast<void *>(node));
            continue;
        }
        DumpMapItem(index++, item);
    }
}
