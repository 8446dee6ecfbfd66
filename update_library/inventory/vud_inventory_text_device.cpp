// The text inventory of the device list: each selected function's block
// filled from its device and function records.
#include <cstdio>
#include <cstring>
#include <memory>

#include "kepdevicelocation.h"
#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_inventory_text.h"
#include "vud_netlist_validate.h"
#include "vud_optin.h"
#include "vud_orom.h"
#include "vud_phy_nvm.h"

namespace {

bool Named(const char *Path) { return Path != nullptr && Path[0] != '\0'; }

bool Updates(const VUD_MODULE_ACTION &Action, const char *Path)
{
    return Action.Action == VUD_ACTION_UPDATE_REQUIRED && Named(Path);
}

void FillIdentity(VUD_FUNCTION *Function, const char *Name, VUD_TEXT_INVENTORY_BLOCK *B)
{
    const KEP_DEVICE_LOCATION *l = &Function->AdapterNode->DeviceLocation;
    B->Segment = l->Segment;
    B->Bus = l->Bus;
    B->DeviceNumber = KepLocationDevice(l);
    B->FunctionNumber = KepLocationFunction(l);
    B->BrandingName = Name;
    const KEP_DEVICE &pci = Function->AdapterNode->KepDevice;
    B->VendorId = pci.VendorId;
    B->DeviceId = pci.DeviceId;
    B->SubVendorId = pci.SubsystemVendorId;
    B->SubDeviceId = pci.SubsystemId;
    B->Revision = pci.RevisionId;
    std::memcpy(B->LanMac, Function->LanMacAddress, 6);
    std::memcpy(B->AltMac, Function->AltMacAddress, 6);
    std::memcpy(B->SanMac, Function->SanMacAddress, 6);
}

void FillSecurity(VUD_DEVICE *Device, VUD_TEXT_INVENTORY_BLOCK *B)
{
    B->MinSrevSupported = _VudIsMinSrevUpdateSupported(Device);
    if (!B->MinSrevSupported) {
        return;
    }
    B->MinSrevUpdateText =
        _VudGetModuleUpdateText(VUD_TEXT_MODULE_MINSREV, Device->Security.OptInAction, true);
    for (uint32_t i = 0; i < VUD_SREV_MODULES; i++) {
        uint64_t mask = 0;
        if (_VudGetMaskForExtendedSecurityModule(Device, i, &mask) != VUD_SUCCESS) {
            break;
        }
        B->SecurityModuleCount = i + 1;
        B->SecurityMask[i] = mask != 0 ? 1 : 0;
        B->MinSrevValid[i] = Device->Security.HasMinSrev[i] != 0;
        B->MinSrev[i] = Device->Security.MinSrev[i];
        B->Srev[i] = Device->Security.CurrentSrev[i];
    }
    B->MinSrevUpdate = Device->Security.OptInAction == VUD_ACTION_UPDATE_REQUIRED;
}

// The components of the device's option-ROM list, in list order.
void FillOromComponents(VUD_DEVICE *Device, VUD_TEXT_INVENTORY_BLOCK *B)
{
    B->OromComponentCount = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components);
         node != nullptr && B->OromComponentCount < VUD_TEXT_MAX_OROM_COMPONENTS; node = VudListGetNext(node)) {
        const auto *record = static_cast<const VUD_OROM_COMPONENT *>(VudListGetItemData(node));
        if (record == nullptr) {
            continue;
        }
        VUD_TEXT_OROM_COMPONENT &c = B->OromComponents[B->OromComponentCount++];
        c.Type = record->Type;
        c.Name = _VudGetImageTypeName(record->Type);
        std::memcpy(c.DeviceVersion, record->DeviceVersion, sizeof(c.DeviceVersion));
        std::memcpy(c.ImageVersion, record->ImageVersion, sizeof(c.ImageVersion));
        c.Presence = static_cast<uint8_t>(record->Flags & (VUD_OROM_COMPONENT_ON_DEVICE | VUD_OROM_COMPONENT_IN_IMAGE));
        c.ChecksumState = record->ChecksumState;
    }
}

void FillModules(VUD_DEVICE *Device, VUD_FUNCTION *Function, VUD_TEXT_INVENTORY_BLOCK *B, char *PhyText,
                 char *ImagePhyText, uint32_t PhyTextSize)
{
    const VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
    B->ETrackId = v.DeviceETrackId;
    B->NvmVersionMajor = v.DeviceNvmVersion[0];
    B->NvmVersionMinor = v.DeviceNvmVersion[1];
    B->PhysicalEeprom = _VudIsPhysicalEepromSupported(Device);
    B->Pba = Device->Pba;
    // The VPD state and the checksum state come from the EEPROM module's
    // inventory; the size is the parsed VPD's length in bytes.
    B->VpdStatus = Device->Eeprom.VpdState;
    B->VpdSize = Device->Eeprom.Vpd.End;
    B->ChecksumState = Device->Eeprom.ChecksumState;
    B->NvmUpdateText = B->PhysicalEeprom ? _VudGetModuleUpdateText(VUD_TEXT_MODULE_EEPROM, Device->Eeprom.Action.Action,
                                                                   Named(Device->Eeprom.ImagePath))
                                         : _VudGetModuleUpdateText(VUD_TEXT_MODULE_NVM, Device->Nvm.Action.Action,
                                                                   Named(Device->Nvm.ImagePath));
    B->PhyNvmSupported = _VudIsPhyNvmSupported(Function);
    const VUD_PHY *phy = Function->Phy != nullptr ? Function->Phy : &Device->PhyNvm;
    if (B->PhyNvmSupported) {
        B->PhyUpdateText = _VudGetModuleUpdateText(VUD_TEXT_MODULE_PHY_NVM, phy->Action.Action, Named(phy->ImagePath));
        // The version texts in the PHY type's format (the family's for type 0).
        (void)_VudGetPhyNvmVersionString(Function, phy->DeviceVersion, PhyText, PhyTextSize);
        (void)_VudGetPhyNvmVersionString(Function, phy->ImageVersion, ImagePhyText, PhyTextSize);
        B->PhyVersionText = PhyText;
        B->ImagePhyVersionText = ImagePhyText;
    }
    B->OromSupported = _VudIsOromSupported(Device);
    if (B->OromSupported) {
        B->OromUpdateText =
            _VudGetModuleUpdateText(VUD_TEXT_MODULE_OROM, Device->Orom.Action.Action, Named(Device->Orom.ImagePath));
        B->DeviceCivd = Device->Orom.SecondVersion;
        FillOromComponents(Device, B);
    }
    B->NetlistSupported = _VudIsNetlistSupported(Device);
    if (B->NetlistSupported) {
        const VUD_NETLIST_INFO &n = Device->Netlist;
        B->NetlistUpdateText = _VudGetModuleUpdateText(VUD_TEXT_MODULE_NETLIST, n.Action.Action, Named(n.ImagePath));
        B->NetlistMajor = n.DeviceVersion.Words[0];
        B->NetlistMinor = n.DeviceVersion.Words[1];
        B->NetlistBuild = n.DeviceVersion.Words[2];
        B->NetlistCustomer = n.DeviceVersion.Words[3];
    }
    B->IdEepromSupported = _VudIsIdeepromSupported(Device);
    if (B->IdEepromSupported) {
        B->IdEepromUpdateText = _VudGetModuleUpdateText(VUD_TEXT_MODULE_ID_EEPROM, Device->Ideeprom.Action.Action,
                                                        Named(Device->Ideeprom.ImagePath));
        std::memcpy(B->IdEepromVersion, Device->Ideeprom.DeviceVersion, sizeof(B->IdEepromVersion));
    }
    B->PendingUpdate = v.ComparePending != 0;
    B->PendingETrackId = v.PendingETrackId;
    B->RecoveryMode = (Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0;
    FillSecurity(Device, B);
    B->NvmUpdate = Updates(Device->Eeprom.Action, Device->Eeprom.ImagePath) ||
                   Updates(Device->Nvm.Action, Device->Nvm.ImagePath);
    B->ImageETrackId = v.ImageETrackId;
    B->PhyUpdate = phy->Action.Action == VUD_ACTION_UPDATE_REQUIRED && Named(phy->ImagePath);
    B->OromUpdate = Updates(Device->Orom.Action, Device->Orom.ImagePath);
    B->ImageCivd = Device->Orom.Civd;
    B->NetlistUpdate = Updates(Device->Netlist.Action, Device->Netlist.ImagePath);
    // The version read from the netlist image (an entry need not give its
    // NETLIST VERSION; when it does, it matches the image).
    B->ImageNetlistMajor = Device->Netlist.ImageVersion.Words[VUD_NETLIST_MAJOR];
    B->ImageNetlistMinor = Device->Netlist.ImageVersion.Words[VUD_NETLIST_MINOR];
    B->ImageNetlistBuild = Device->Netlist.ImageVersion.Words[VUD_NETLIST_BUILD];
    B->ImageNetlistCustomer = Device->Netlist.ImageVersion.Words[VUD_NETLIST_REVISION];
    B->IdEepromUpdate = Updates(Device->Ideeprom.Action, Device->Ideeprom.ImagePath);
    std::memcpy(B->ImageIdEepromVersion, Device->Ideeprom.ImageVersion, sizeof(B->ImageIdEepromVersion));
    B->RoUpdate = Device->Ro.Action.Action == VUD_ACTION_UPDATE_REQUIRED;
    B->RoValue = Device->Ro.ImageVersion[0];
}

}  // namespace

bool _VudIsMinSrevUpdateSupported(VUD_DEVICE *Device)
{
    uint64_t mask = 0;
    return _VudCheckExtendedSecuritySupport(Device, &mask) == VUD_SUCCESS &&
           (VudIsFlagSet(VUD_RUN_OPTIN_MINSREV) || Device->RaiseMinSrev != 0);
}

uint32_t _VudLogInventoryDeviceText(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        if (VudGetFunctionStruct(node, VUD_FLAG_SELECTED, &function) != VUD_SUCCESS) {
            return VUD_INVALID_PARAMETER;
        }
        if (function == nullptr) {
            continue;
        }
        if (function->AdapterNode == nullptr) {
            return VUD_INVALID_PARAMETER;
        }
        char name[1024];
        if (!_VudDeviceBrandingName(Device, function, name, sizeof(name))) {
            return VUD_DEVICE_ERROR;
        }
        auto block = std::make_unique<VUD_TEXT_INVENTORY_BLOCK>();
        char phyText[64] = "";
        char imagePhyText[64] = "";
        FillIdentity(function, name, block.get());
        block->SerialNumber = Device->Eeprom.SerialNumber[0] != '\0' ? Device->Eeprom.SerialNumber : "N/A";
        FillModules(Device, function, block.get(), phyText, imagePhyText, sizeof(phyText));
        _VudApplyOromChecksumRules(block.get());
        _VudLogInventoryBlock(block.get());
    }
    return VUD_SUCCESS;
}

uint32_t _VudLogInventoryText(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    uint32_t walk = VudForEachSelectedDevice(DeviceList, VUD_INVALID_PARAMETER, [&](VUD_DEVICE *Device) {
        uint32_t status = _VudLogInventoryDeviceText(Device);
        if (status != VUD_SUCCESS) {
            result = status;
        }
    });
    return walk != VUD_SUCCESS ? walk : result;
}
