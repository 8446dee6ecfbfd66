// The test family's module and its row of the access layer's family table:
// the device-ID table, the identity check and MAC type, an initializer that
// opens an adapter without operations, the branding rows, and the answers
// the row gives over the module's (the firmware recovery mode read from the
// flat NVM, and a branding name full of XML markup for the adapter on bus
// 0x77).
#include <cstdint>

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "kepmoduleentry.h"
#include "kepvendorid.h"
#include "test_family.h"

namespace {

// The family's own MAC-type numbers of its device IDs, and the access
// layer's MAC type of each.
constexpr uint8_t kTestSharedMacType = 1;
constexpr uint8_t kTestSharedMacType2 = 2;

// clang-format off
const KEP_FAMILY_DEVICE_ID_ROW kDeviceIds[] = {
    {TEST_FAMILY_DEVICE_ID,   kTestSharedMacType,  0},
    {TEST_FAMILY_DEVICE_ID_2, kTestSharedMacType2, 0},
};

const KEP_BRANDING_ROW kBranding[] = {
    {KEP_VENDOR_ID, TEST_FAMILY_DEVICE_ID,   0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, TEST_FAMILY_BRANDING_NAME,   "10GbE"},
    {KEP_VENDOR_ID, TEST_FAMILY_DEVICE_ID_2, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, TEST_FAMILY_BRANDING_NAME_2, "10GbE"},
};
// clang-format on
const uint32_t kBrandingRowCount = sizeof(kBranding) / sizeof(kBranding[0]);

const KEP_FAMILY_DEVICE_ID_ROW *FindDeviceId(uint16_t VendorId, uint16_t DeviceId)
{
    return KepFindFamilyDeviceIdRow(kDeviceIds, sizeof(kDeviceIds) / sizeof(kDeviceIds[0]), KEP_VENDOR_ID,
                                    VendorId, DeviceId);
}

uint64_t MacTypeFromPci(const PCI_DEVICE *Image)
{
    const KEP_FAMILY_DEVICE_ID_ROW *row = Image != nullptr ? FindDeviceId(Image->VendorId, Image->DeviceId) : nullptr;
    switch (KepFamilyDeviceIdMacType(row, 0)) {
    case kTestSharedMacType: return KEP_MAC_TYPE_TEST;
    case kTestSharedMacType2: return KEP_MAC_TYPE_TEST_2;
    default: return KEP_MAC_TYPE_NONE;
    }
}

bool IsDeviceIdSupported(const PCI_DEVICE *Image) { return MacTypeFromPci(Image) != KEP_MAC_TYPE_NONE; }

KEP_STATUS InitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                             uint32_t InitFlags)
{
    return _KepModuleInitializeWithoutOperations("TestFamilyInitializeAdapter", Location, Device, Handle, InitFlags,
                                                 MacTypeFromPci);
}

KEP_STATUS FillAdapterHooks(BROX_ADAPTER_NODE *) { return KEP_SUCCESS; }

constexpr KEP_MODULE_FAMILY kTestModule = {
    .Signature = KEP_MODULE_TEST_SIGNATURE,
    .IsDeviceIdSupported = IsDeviceIdSupported,
    .GetMacTypeFromPci = MacTypeFromPci,
    .PfInitializer = InitializeAdapter,
    .BrandingTable = kBranding,
    .BrandingTableRowCount = &kBrandingRowCount,
};

constexpr KEP_MODULE_ENTRY_INTERFACE kTestModuleEntry = KepModuleEntryInterfaceOf<&kTestModule>();

// Byte 0x0A of the flat NVM is the firmware mode: 0 normal operation, 1
// recovery mode. The module installs no recovery-mode query, so the row
// carries it and the access layer installs it in the adapter's empty slot.
KEP_STATUS FirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    constexpr uint32_t kFlatNvmModule = 0;
    constexpr uint32_t kFirmwareModeOffset = 0x0A;
    uint8_t mode = 0;
    KEP_STATUS status =
        _KepBaseDriverReadNvm(_KepGetAdapterStructure(Handle), kFlatNvmModule, kFirmwareModeOffset, &mode, 1);
    if (status == KEP_SUCCESS) {
        *Mode = mode;
    }
    return status;
}

// The adapter on bus 0x77 is named with every character XML must escape, so
// that the reports can be checked for well-formedness; the others keep the
// module's name.
const char *MarkupBrandingName(const KEP_DEVICE_LOCATION *Location, uint32_t *Length)
{
    static const char kMarkupName[] = "Test & <Adapter> \"One\" 'Two'";
    constexpr uint8_t kMarkupNameBus = 0x77;
    if (Location->Bus != kMarkupNameBus) {
        return nullptr;
    }
    *Length = sizeof(kMarkupName) - 1;
    return kMarkupName;
}

}  // namespace

const KEP_FAMILY_ROW TestFamilyAccessRow = {
    KEP_MODULE_ID_TEST, "Test", KEP_MODULE_TEST_SIGNATURE, &kTestModuleEntry, FindDeviceId, MacTypeFromPci,
    FillAdapterHooks,   FirmwareRecoveryMode, MarkupBrandingName, nullptr,
};

namespace {
// The tree's families followed by the test family.
KEP_FAMILY_ROW g_families[KEP_MODULE_NUMBER_COUNT];
VUD_FAMILY_FILLER_ROW g_fillers[KEP_MODULE_NUMBER_COUNT];
}  // namespace

void TestFamilyComposeFamilies(void)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < KepFamilyTableRowCount && count + 1 < KEP_MODULE_NUMBER_COUNT; i++) {
        g_families[count++] = KepFamilyTable[i];
    }
    g_families[count++] = TestFamilyAccessRow;
    KepUseFamilies(g_families, count);
    uint32_t fillers = 0;
    for (uint32_t i = 0; i < VudFamilyFillerTableRowCount && fillers + 1 < KEP_MODULE_NUMBER_COUNT; i++) {
        g_fillers[fillers++] = VudFamilyFillerTable[i];
    }
    g_fillers[fillers++] = TestFamilyFillerRow;
    VudUseFamilyFillers(g_fillers, fillers);
}

void TestFamilyUseTreeFamilies(void)
{
    KepUseFamilies(nullptr, 0);
    VudUseFamilyFillers(nullptr, 0);
}
