// The 1-gigabit family module: its identity services and its
// descriptor, over which the ten entry functions the access core reaches it
// through are built.
#include "module0.h"
#include "kepdebugcategories.h"
#include "kepvendorid.h"
#include "olvi_vf_pf.h"

#include <cstring>

#include "fumo_api.h"
#include "kepmoduleentry.h"
#include "kepos_memory.h"
#include "kepos_debug.h"
#include "olvi_devids.h"
#include "olvi_i.h"

namespace {
// The module MAC id of each shared-code MAC type, one row a line.
struct MAC_ID_ROW {
    uint32_t SharedMacType;
    uint8_t MacId;
};
constexpr MAC_ID_ROW kMacIds[] = {
    {fumo_Q17, KEP_MAC_TYPE_1G_1},
    {fumo_Q19, KEP_MAC_TYPE_1G_3},
    {fumo_Q30, KEP_MAC_TYPE_1G_6},
    {fumo_Q13, KEP_MAC_TYPE_1G_7},
    {fumo_Q31, KEP_MAC_TYPE_1G_8},
    {fumo_Q31_rev2, KEP_MAC_TYPE_1G_8},
    {fumo_Q32, KEP_MAC_TYPE_1G_8},
    {fumo_Q32_rev2, KEP_MAC_TYPE_1G_8},
    {fumo_Q16, KEP_MAC_TYPE_1G_11},
    {fumo_Q16_rev2, KEP_MAC_TYPE_1G_11},
    {fumo_Q33, KEP_MAC_TYPE_1G_13},
    {fumo_Q33_rev2, KEP_MAC_TYPE_1G_13},
    {fumo_Q36, KEP_MAC_TYPE_1G_20},
    {fumo_Q36_sibling, KEP_MAC_TYPE_1G_20},
    {fumo_Q38, KEP_MAC_TYPE_1G_30},
    {fumo_Q39, KEP_MAC_TYPE_1G_31},
    {fumo_Q39_sibling, KEP_MAC_TYPE_1G_31},
    {fumo_Q66lan, KEP_MAC_TYPE_1G_40},
    {fumo_rux8lan, KEP_MAC_TYPE_1G_50},
    {fumo_rux9lan, KEP_MAC_TYPE_1G_51},
    {fumo_rux10lan, KEP_MAC_TYPE_1G_52},
    {fumo_voglan, KEP_MAC_TYPE_1G_53},
    {fumo_vog2lan, KEP_MAC_TYPE_1G_54},
    {fumo_vog_dro, KEP_MAC_TYPE_1G_55},
    {fumo_vog_kaw, KEP_MAC_TYPE_1G_57},
    {fumo_vog_26, KEP_MAC_TYPE_1G_58},
    {fumo_vog_27, KEP_MAC_TYPE_1G_59},
    {fumo_vog_28, KEP_MAC_TYPE_1G_60},
    {fumo_vog_29, KEP_MAC_TYPE_1G_61},
    {fumo_vog_30, KEP_MAC_TYPE_1G_62},
    {fumo_Q60, KEP_MAC_TYPE_1G_63},
    {fumo_Q61, KEP_MAC_TYPE_1G_64},
    {fumo_Q64, KEP_MAC_TYPE_1G_66},
    {fumo_Q73, KEP_MAC_TYPE_1G_67},
    {fumo_Q74, KEP_MAC_TYPE_1G_69},
    {fumo_Q70, KEP_MAC_TYPE_1G_70},
    {fumo_Q70_flashless, KEP_MAC_TYPE_1G_71},
    {fumo_Q71, KEP_MAC_TYPE_1G_72},
    {fumo_Q61_vf, KEP_MAC_TYPE_1G_65},
    {fumo_Q73_vf, KEP_MAC_TYPE_1G_68},
};
static_assert(sizeof(kMacIds) / sizeof(kMacIds[0]) == fumo_num_macs - 1, "one row per shared-code MAC type");

uint64_t MacIdOfImage(const PCI_DEVICE *Image) { return _KepOlviGetMacIdFromPci(Image, nullptr); }
} // namespace

uint8_t _KepOlviMacIdFromSharedMacType(uint32_t SharedMacType)
{
    for (const MAC_ID_ROW &row : kMacIds) {
        if (row.SharedMacType == SharedMacType) {
            return row.MacId;
        }
    }
    return 0;
}

uint8_t _KepOlviGetMacIdFromPci(const PCI_DEVICE *Image, void *Hardware)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviGetMacIdFromPci\n");
    if (Image == nullptr) {
        return 0;
    }
    auto *hw = static_cast<fumo_hw *>(Hardware);
    fumo_hw *temporary = nullptr;
    if (hw == nullptr) {
        temporary = static_cast<fumo_hw *>(KEP_ALLOCATE(sizeof(fumo_hw)));
        if (temporary == nullptr) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Failed to allocate memory\n");
            return 0;
        }
        std::memset(static_cast<void *>(temporary), 0, sizeof(fumo_hw));
        temporary->mac.type = fumo_undefined;
        hw = temporary;
    }
    hw->device_id = olvi_identify_device_id(Image->DeviceId);
    hw->revision_id = Image->RevisionId;
    hw->vendor_id = Image->VendorId;
    hw->subsystem_device_id = Image->SubsystemId;
    hw->subsystem_vendor_id = Image->SubsystemVendorId;
    (void)fumo_set_mac_type(hw);
    const uint8_t macId = _KepOlviMacIdFromSharedMacType(hw->mac.type);
    if (temporary != nullptr) {
        KEP_FREE(temporary);
    }
    return macId;
}

bool _KepOlviIsDeviceIdSupported(const PCI_DEVICE *Image)
{
    return Image != nullptr && Image->VendorId == KEP_VENDOR_ID && _KepOlviGetMacIdFromPci(Image, nullptr) != 0;
}

uint8_t _KepOlviIsVirtualDevice(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleVirtualFunctionOfLocation(Location);
}

KEP_STATUS _KepOlviGetVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    return _KepOlviBuildVirtualDeviceInformation(Location, Device);
}

namespace {
// A virtual function is the module's when its location names module 0.
bool _KepModule0IsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    if (Location != nullptr && Location->VirtualFunction != 0) {
        return Location->NativeFlag == 0;
    }
    return _KepModuleIsDeviceSupported(Location, _KepOlviIsDeviceIdSupported);
}

// The module's class list is empty.
constexpr KEP_MODULE_FAMILY kOlviModule = {
    .Signature = KEP_MODULE0_SIGNATURE,
    .IsDeviceIdSupported = _KepOlviIsDeviceIdSupported,
    .IsDeviceSupported = _KepModule0IsDeviceSupported,
    .GetMacTypeFromPci = MacIdOfImage,
    .PfInitializer = _KepOlviInitializeAdapter,
    .VfInitializer = _KepOlviVirtInitializeAdapter,
    .GetVirtualDeviceInformation = _KepOlviGetVirtualDeviceInformation,
    .BrandingTable = _KepOlviBrandingTable,
    .BrandingTableRowCount = &_KepOlviBrandingTableRowCount,
};
} // namespace

constexpr KEP_MODULE_ENTRY_INTERFACE _KepModule0EntryInterface = KepModuleEntryInterfaceOf<&kOlviModule>();
