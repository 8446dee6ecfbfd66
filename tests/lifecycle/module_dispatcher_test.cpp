// The module dispatcher and the family modules' identity services: which
// module a device or an identity belongs to, the signature check, the class
// lists and the name dispatchers.
#include "lifecycle_fixture.h"

#include <set>

#include "dorv_devids.h"
#include "kepmodule.h"
#include "module0.h"
#include "module3.h"
#include "module5.h"
#include "module7.h"
#include "olvi_devids.h"
#include "sivo_devids.h"
#include "tesk_devids.h"

namespace {
KEP_VENDOR_INFORMATION Identity(uint16_t vendor, uint16_t device)
{
    KEP_VENDOR_INFORMATION identity = {};
    identity.VendorId = vendor;
    identity.DeviceId = device;
    return identity;
}

TEST(FamilyDeviceIds, TablesHoldTheirRowsInOrder)
{
    EXPECT_EQ(47u, sivo_device_id_count);
    EXPECT_EQ(0x0DBD, sivo_device_id_table[0].DeviceId);
    EXPECT_EQ(5, sivo_device_id_table[0].MacType);
    EXPECT_EQ(0x579F, sivo_device_id_table[46].DeviceId);
    EXPECT_EQ(42u, dorv_device_id_count);
    EXPECT_EQ(0x0CF8, dorv_device_id_table[0].DeviceId);
    EXPECT_EQ(0xF0A4, dorv_device_id_table[41].DeviceId);
    EXPECT_EQ(79u, tesk_device_id_count);
    EXPECT_EQ(0x10B6, tesk_device_id_table[0].DeviceId);
    EXPECT_EQ(0x57AD, tesk_device_id_table[78].DeviceId);
    EXPECT_EQ(228u, olvi_device_id_count);
    EXPECT_EQ(2u, olvi_device_id_remap_count);
    // Rows per shared-code MAC type of the 1-gigabit family.
    const uint32_t perType[41] = {0, 1, 2, 4, 5, 2, 3, 3, 7, 3, 4, 2, 1, 12, 4, 3, 3, 1, 4, 8, 12, 6,
                                  6, 2, 8, 11, 12, 10, 4, 8, 2, 7, 9, 13, 8, 4, 11, 3, 16, 2, 2};
    uint32_t counted[41] = {};
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        ASSERT_LE(olvi_device_id_table[i].MacType, 40);
        counted[olvi_device_id_table[i].MacType]++;
    }
    for (uint32_t type = 1; type <= 40; type++) {
        EXPECT_EQ(perType[type], counted[type]) << "MAC type " << type;
    }
}

TEST(FamilyDeviceIds, NoDeviceIdBelongsToTwoFamilies)
{
    std::set<uint16_t> seen;
    auto add = [&seen](uint16_t id) { EXPECT_TRUE(seen.insert(id).second) << std::hex << id; };
    for (uint32_t i = 0; i < sivo_device_id_count; i++) add(sivo_device_id_table[i].DeviceId);
    for (uint32_t i = 0; i < dorv_device_id_count; i++) add(dorv_device_id_table[i].DeviceId);
    for (uint32_t i = 0; i < tesk_device_id_count; i++) add(tesk_device_id_table[i].DeviceId);
    for (uint32_t i = 0; i < olvi_device_id_count; i++) add(olvi_device_id_table[i].DeviceId);
}

struct IdentityCase {
    uint16_t vendor;
    uint16_t device;
    KEP_MODULE_ID module;  // KEP_MODULE_ID_NONE: no module
    uint64_t macType;
};

const IdentityCase kIdentities[] = {
    {0x8086, 0x1592, 7, 0x70002},  {0x8086, 0x12D3, 7, 0x70003}, {0x8086, 0x1896, 7, 0x70001},
    {0x8086, 0x37CD, 5, 0x50064},  {0x8086, 0x37CE, 5, 0x50003}, {0x8086, 0x1572, 5, 0x50001},
    {0x8086, 0x374E, KEP_MODULE_ID_NONE, 0},  // the 40-gigabit "generic" type is no family device
    {0x8087, 0x1572, KEP_MODULE_ID_NONE, 0},  {0x8086, 0x1563, 3, 0x30004}, {0x8086, 0x10ED, 3, 0x30064},
    {0x8086, 0x57AC, 3, 0x30007},  {0x8086, 0x10F5, 0, 50},     {0x8086, 0x10BE, 0, 50},
    {0x8086, 0xFF20, 0, 72},       {0x8086, 0x10CA, 0, 65},
    {0x8086, 0x1209, KEP_MODULE_ID_NONE, 0},
};

TEST(ModuleIdentity, IdentitiesFindTheirModuleAndMacType)
{
    for (const IdentityCase &c : kIdentities) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.device);
        KEP_VENDOR_INFORMATION identity = Identity(c.vendor, c.device);
        KEP_MODULE_ID module = 0x55;
        EXPECT_EQ(c.module != KEP_MODULE_ID_NONE, KepFindModuleForDeviceIds(&identity, &module));
        EXPECT_EQ(c.module != KEP_MODULE_ID_NONE ? c.module : 0x55u, module);
        PCI_DEVICE image = {};
        image.VendorId = c.vendor;
        image.DeviceId = c.device;
        const uint64_t macTypes[] = {_KepOlviGetMacIdFromPci(&image, nullptr), _KepTeskGetMacTypeFromPci(&image),
                                     _KepDorvGetMacTypeFromPci(&image), _KepSivoGetMacTypeFromPci(&image)};
        const KEP_MODULE_ID modules[] = {0, 3, 5, 7};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(modules[i] == c.module ? c.macType : 0, macTypes[i]) << "module " << modules[i];
        }
    }
    // The 1-gigabit MAC id ignores the vendor; the identity check does not.
    PCI_DEVICE foreign = {};
    foreign.VendorId = 0x1234;
    foreign.DeviceId = 0x10CA;
    EXPECT_EQ(65, _KepOlviGetMacIdFromPci(&foreign, nullptr));
    EXPECT_FALSE(_KepOlviIsDeviceIdSupported(&foreign));
    EXPECT_FALSE(KepIsDeviceIdSupportedByModule(nullptr, 7));
    KEP_VENDOR_INFORMATION identity = Identity(0x8086, 0x1592);
    EXPECT_FALSE(KepIsDeviceIdSupportedByModule(&identity, 2));
}

TEST(ModuleIdentity, PresenceAndSignatures)
{
    for (KEP_MODULE_ID id = 0; id < 12; id++) {
        const bool present = id == 0 || id == 3 || id == 5 || id == 7;
        EXPECT_EQ(present ? 1u : 0u, KepIsModulePresent(id)) << id;
        if (present) {
            EXPECT_EQ(_KepGetExpectedModuleSignature(id), KepGetModuleSignature(id));
        } else {
            EXPECT_EQ(0u, KepGetModuleSignature(id));
        }
    }
    for (KEP_MODULE_ID id : {1u, 2u, 4u, 6u, 8u, 9u, 10u}) {
        KEP_ADAPTER_HANDLE handle = nullptr;
        EXPECT_EQ(KEP_STATUS_MODULE_SIGNATURE_INVALID,
                  KepInitializeAdapterByModule(KEP_DEVICE_LOCATION{}, nullptr, &handle, 0, id))
            << id;
        if (id < 10) {
            EXPECT_NE(0u, _KepGetExpectedModuleSignature(id));
        }
    }
}

TEST_F(LifecycleTest, LocationsFindTheirModules)
{
    const struct {
        uint8_t bus;
        KEP_MODULE_ID module;
        bool classDevice;
    } cases[] = {{0x10, 7, true}, {0x20, 5, false}, {0x21, 5, true}, {0x30, 3, false}, {0x40, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bus);
        KEP_DEVICE_LOCATION location = LocationOnBus(c.bus);
        EXPECT_TRUE(KepIsDeviceSupported(&location));
        EXPECT_TRUE(KepIsDeviceSupportedByModule(&location, c.module));
        EXPECT_EQ(c.module, KepGetModuleIdFromDeviceLocation(&location));
        EXPECT_TRUE(KepIsModuleSignatureValidForDevice(&location));
        EXPECT_EQ(c.classDevice, KepIsModuleClassDevice(&location));
        KEP_DEVICE device = {};
        device.DeviceId = 0x4242;
        // The 1- and 10-gigabit modules build VF records and refuse a PF
        // location (one without the VF mark).
        const KEP_STATUS vfInformation = c.module == 0 || c.module == 3 ? KEP_STATUS_INVALID_PCI_SLOT : 0u;
        EXPECT_EQ(vfInformation, KepGetVfDeviceInformation(&location, &device));
    }

    KEP_DEVICE_LOCATION other = LocationOnBus(0x50);
    KEP_MODULE_ID module = 0x77;
    EXPECT_FALSE(KepFindModuleForDevice(&other, &module));
    EXPECT_EQ(0x77u, module);
    EXPECT_EQ(KEP_MODULE_ID_NONE, KepGetModuleIdFromDeviceLocation(&other));
    EXPECT_EQ(KEP_MODULE_ID_NONE, KepGetModuleIdFromDeviceLocation(nullptr));
    EXPECT_EQ(0u, KepGetMacTypeFromDeviceLocation(&other));
    EXPECT_FALSE(KepIsDeviceSupported(nullptr));
    EXPECT_FALSE(KepIsModuleClassDevice(&other));
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepGetVfDeviceInformation(&other, nullptr));
}

TEST_F(LifecycleTest, ConfigurationImagesFindTheirLocation)
{
    for (uint8_t bus : {0x30, 0x50}) {
        KEP_DEVICE device = {};
        ASSERT_EQ(0u, KepGetDeviceInformation(LocationOnBus(bus), &device));
        PCI_DEVICE image = {};
        ASSERT_EQ(0u, KepGetPciDeviceFromKepDevice(&device, &image));
        EXPECT_EQ(bus == 0x30, KepIsPciDeviceSupported(&image));
    }
    EXPECT_FALSE(KepIsPciDeviceSupported(nullptr));
}

TEST(ModuleIdentity, VirtualFunctionLocationsNameTheirModule)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x99;  // no such bus: no configuration space is read
    location.KindTag = KEP_DEVICE_KIND_TAG;
    location.VirtualFunction = 1;
    location.NativeFlag = 0;
    EXPECT_TRUE(KepIsDeviceSupportedByModule(&location, 0));
    location.NativeFlag = 3;
    EXPECT_FALSE(KepIsDeviceSupportedByModule(&location, 0));
    EXPECT_EQ(1, _KepTeskIsVirtualDevice(&location));
    EXPECT_EQ(1, _KepOlviIsVirtualDevice(&location));
    location.KindTag = 0;
    EXPECT_EQ(0, _KepTeskIsVirtualDevice(&location));
    EXPECT_EQ(0, _KepOlviIsVirtualDevice(nullptr));
}

TEST(ModuleIdentity, NameDispatchersRefuseBadModuleNumbers)
{
    char buffer[64];
    uint32_t length = sizeof(buffer);
    KEP_DEVICE_LOCATION location = {};
    KEP_VENDOR_INFORMATION identity = Identity(0x8086, 0x1592);
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepGetBrandingStringByModule(&location, buffer, &length, 12));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetBrandingStringByModule(&location, buffer, &length, 2));
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepGetBrandingStringFromIdsByModule(&identity, buffer, &length, 10));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetBrandingStringFromIdsByModule(&identity, buffer, &length, 9));
    EXPECT_EQ(0u, KepGetBrandingStringFromIdsByModule(&identity, buffer, &length, 7));
    EXPECT_STREQ("100 Gigabit Ethernet Controller W26 (1592)", buffer);
}

TEST(FamilyInitializers, RefuseMissingArguments)
{
    KEP_DEVICE_LOCATION location = {};
    KEP_DEVICE device = {};
    KEP_ADAPTER_HANDLE empty = nullptr;
    EXPECT_EQ(1u, _KepSivoInitializeAdapter(nullptr, &device, &empty, 0));
    EXPECT_EQ(1u, _KepDorvInitializeAdapter(&location, nullptr, &empty, 0));
    EXPECT_EQ(1u, _KepTeskInitializeAdapter(&location, &device, nullptr, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviInitializeAdapter(&location, &device, &empty, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepTeskVirtInitializeAdapter(&location, &device, &empty, 0));
}
} // namespace
