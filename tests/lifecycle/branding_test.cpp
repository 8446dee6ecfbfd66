// Branding names: the tables' rows, the lookup's tie-breaks, the copy into
// short buffers, the entry points by location, identity and handle, the OEM
// override and the physical-layer names.
#include "lifecycle_fixture.h"

#include <cstring>

#include "kepbranding.h"
#include "module0.h"
#include "module3.h"
#include "module5.h"
#include "module7.h"

namespace {
KEP_VENDOR_INFORMATION Identity(uint16_t device, uint16_t subsystemVendor = 0x8086, uint16_t subsystem = 0,
                                uint8_t revision = 0)
{
    KEP_VENDOR_INFORMATION identity = {};
    identity.VendorId = 0x8086;
    identity.DeviceId = device;
    identity.SubsystemVendorId = subsystemVendor;
    identity.SubsystemId = subsystem;
    identity.RevisionId = revision;
    return identity;
}

TEST(BrandingTables, RowsAreInPlace)
{
    EXPECT_EQ(230u, _KepOlviBrandingTableRowCount);
    EXPECT_EQ(79u, _KepTeskBrandingTableRowCount);
    EXPECT_EQ(43u, _KepDorvBrandingTableRowCount);
    EXPECT_EQ(47u, _KepSivoBrandingTableRowCount);
    EXPECT_EQ(5u, _KepGenericBrandingTableRowCount);
    EXPECT_EQ(0x10B6, _KepTeskBrandingTable[0].DeviceId);
    EXPECT_STREQ("10 Gigabit Ethernet Controller J21 (10B6)", _KepTeskBrandingTable[0].Name);
    EXPECT_EQ(0x0DBD, _KepSivoBrandingTable[0].DeviceId);
    EXPECT_STREQ("100 Gigabit Ethernet Controller W29 (579F)", _KepSivoBrandingTable[46].Name);
    EXPECT_EQ(0x1D00, _KepOlviBrandingTable[0].DeviceId);
    EXPECT_EQ(0x1209, _KepGenericBrandingTable[2].DeviceId);
    // The specific OEM row comes before the wildcard row of its device.
    for (uint32_t i = 0; i < _KepDorvBrandingTableRowCount; i++) {
        if (_KepDorvBrandingTable[i].DeviceId == 0x1572) {
            EXPECT_EQ(0x1590, _KepDorvBrandingTable[i].SubsystemVendorId);
            EXPECT_EQ(0xFFFF, _KepDorvBrandingTable[i + 1].SubsystemVendorId);
            break;
        }
    }
    EXPECT_EQ(45u, std::strlen(_KepOemBrandingName));
}

TEST(BrandingTables, EveryAcceptedDeviceIdHasAName)
{
    const struct {
        const KEP_BRANDING_ROW *table;
        uint32_t rows;
        bool (*accepts)(const PCI_DEVICE *);
    } families[] = {{_KepOlviBrandingTable, _KepOlviBrandingTableRowCount, _KepOlviIsDeviceIdSupported},
                    {_KepTeskBrandingTable, _KepTeskBrandingTableRowCount, _KepTeskIsDeviceIdSupported},
                    {_KepDorvBrandingTable, _KepDorvBrandingTableRowCount, _KepDorvIsDeviceIdSupported},
                    {_KepSivoBrandingTable, _KepSivoBrandingTableRowCount, _KepSivoIsDeviceIdSupported}};
    for (const auto &family : families) {
        for (uint32_t device = 0; device <= 0xFFFF; device++) {
            PCI_DEVICE image = {};
            image.VendorId = 0x8086;
            image.DeviceId = static_cast<uint16_t>(device);
            if (!family.accepts(&image)) {
                continue;
            }
            KEP_VENDOR_INFORMATION identity = Identity(static_cast<uint16_t>(device));
            uint32_t length = 0;
            EXPECT_STRNE(KEP_BRANDING_UNKNOWN_DEVICE, _KepFindBrandingName(&identity, &length, family.table, family.rows))
                << std::hex << device;
        }
    }
}

const KEP_BRANDING_ROW kTieBreakTable[] = {
    {0x8086, 0x1000, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, "Wildcard first", nullptr},
    {0x8086, 0x1000, 0x8086, 0x1234, 0xFF, KEP_BRANDING_FILLER, "Never reached", nullptr},
    {0x8086, 0x2000, 0xFFFF, 0xFFFF, 0x02, KEP_BRANDING_FILLER, "Revision two", nullptr},
    {0x8086, 0x2000, 0xFFFF, 0x0042, 0xFF, KEP_BRANDING_FILLER, "Subsystem 42", nullptr},
    {0x8086, 0x3000, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, nullptr, nullptr},
};

TEST(BrandingLookup, FirstPassingRowWins)
{
    const struct {
        KEP_VENDOR_INFORMATION identity;
        const char *name;
    } cases[] = {
        {Identity(0x1000, 0x8086, 0x1234), "Wildcard first"},
        {Identity(0x2000, 0x8086, 0x0042, 2), "Revision two"},
        {Identity(0x2000, 0x8086, 0x0042, 1), "Subsystem 42"},
        {Identity(0x2000, 0x8086, 0x0043, 1), "Unknown Device"},
        {Identity(0x3000), "Unknown Device"},  // a null name ends the lookup
        {Identity(0x4000), "Unknown Device"},
    };
    for (const auto &c : cases) {
        uint32_t length = 0;
        const char *name = _KepFindBrandingName(&c.identity, &length, kTieBreakTable, 5);
        EXPECT_STREQ(c.name, name);
        EXPECT_EQ(std::strlen(c.name), length);
    }
}

TEST(BrandingLookup, ShortBuffersGetACutTerminatedName)
{
    const KEP_VENDOR_INFORMATION identity = Identity(0x1000);
    const uint32_t nameLength = 14;  // "Wildcard first"
    const struct {
        uint32_t size;
        KEP_STATUS status;
        const char *text;
    } cases[] = {{64, 0, "Wildcard first"},
                 {15, 0, "Wildcard first"},
                 {14, KEP_STATUS_NOT_ENOUGH_SPACE, "Wildcard firs"},
                 {5, KEP_STATUS_NOT_ENOUGH_SPACE, "Wild"}};
    for (const auto &c : cases) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof(buffer));
        uint32_t length = c.size;
        EXPECT_EQ(c.status, _KepGetBrandingStringFromIds(&identity, buffer, &length, kTieBreakTable, 5));
        EXPECT_EQ(nameLength, length);
        EXPECT_STREQ(c.text, buffer);
        if (c.size < sizeof(buffer)) {
            EXPECT_EQ('x', buffer[c.size]) << "wrote past the buffer";
        }
    }
}

TEST(BrandingLookup, IdentitiesAreNamedByTheirModuleOrTheGenericTable)
{
    char buffer[80];
    uint32_t length = sizeof(buffer);
    KEP_VENDOR_INFORMATION identity = Identity(0x37CE);
    EXPECT_EQ(0u, KepGetDeviceBrandingStringFromIds(&identity, buffer, &length));
    EXPECT_STREQ("40 Gigabit Ethernet Controller Z37 (37CE)", buffer);
    identity = Identity(0x245D);
    length = sizeof(buffer);
    EXPECT_EQ(0u, KepGetDeviceBrandingStringFromIds(&identity, buffer, &length));
    EXPECT_STREQ("Chipset Fast Ethernet Controller Mobile (Unsupported)", buffer);
    length = 8;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetDeviceBrandingStringFromIds(&identity, buffer, &length));
    EXPECT_STREQ("Chipset", buffer);
    EXPECT_EQ(1u, KepGetDeviceBrandingStringFromIds(nullptr, buffer, &length));
}

TEST_F(LifecycleTest, LocationsAreNamedByTheirModule)
{
    const struct {
        uint8_t bus;
        const char *name;
    } cases[] = {{0x10, "100 Gigabit Ethernet Controller W26 (1592)"},
                 {0x20, "40 Gigabit Ethernet Controller Z35 (1572)"},
                 {0x30, "10 Gigabit Ethernet Controller J47 (1563)"},
                 {0x40, "Gigabit Ethernet Controller LOM-10 (1EB0)"},
                 {0x50, "Fast Ethernet Controller 8255x-Class (Unsupported)"}};
    for (const auto &c : cases) {
        char buffer[80];
        uint32_t length = sizeof(buffer);
        KEP_DEVICE_LOCATION location = LocationOnBus(c.bus);
        EXPECT_EQ(0u, KepGetDeviceBrandingString(&location, buffer, &length));
        EXPECT_STREQ(c.name, buffer);
        EXPECT_EQ(std::strlen(c.name), length);

        KEP_DEVICE device = {};
        ASSERT_EQ(0u, KepGetDeviceInformation(location, &device));
        PCI_DEVICE image = {};
        ASSERT_EQ(0u, KepGetPciDeviceFromKepDevice(&device, &image));
        length = sizeof(buffer);
        EXPECT_EQ(0u, KepGetBrandingStringFromPciDevice(&image, buffer, &length));
        EXPECT_STREQ(c.name, buffer);
    }
    char buffer[8];
    uint32_t length = sizeof(buffer);
    KEP_DEVICE_LOCATION location = LocationOnBus(0x10);
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepGetBrandingStringByModule(&location, buffer, &length, 5));
    EXPECT_EQ(1u, KepGetDeviceBrandingString(nullptr, buffer, &length));
}

KEP_STATUS EepromWordWithBit11Clear(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    *Value = Offset == 3 ? 0x0000 : 0xFFFF;
    return 0;
}

KEP_STATUS EepromWordWithBit11Set(KEP_ADAPTER_HANDLE, uint32_t, uint16_t *Value)
{
    *Value = 0x0800;
    return 0;
}

TEST_F(LifecycleTest, AdapterBrandingAppliesTheOemOverride)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x20), nullptr, &handle, 0x20000000u));
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    void *&eepromSlot = reinterpret_cast<void **>(&adapter->FunctionTable)[102];
    char buffer[80];
    uint32_t length = sizeof(buffer);

    // Not the OEM identity: the table's name.
    eepromSlot = reinterpret_cast<void *>(EepromWordWithBit11Clear);
    EXPECT_EQ(0u, KepGetAdapterBrandingString(handle, buffer, &length));
    EXPECT_STREQ("40 Gigabit Ethernet Controller Z35 (1572)", buffer);

    adapter->SubsystemVendorId = KEP_BRANDING_OEM_SUBSYSTEM_VENDOR_ID;
    adapter->SubsystemId = KEP_BRANDING_OEM_SUBSYSTEM_ID;
    length = sizeof(buffer);
    EXPECT_EQ(0u, KepGetAdapterBrandingString(handle, buffer, &length));
    EXPECT_STREQ(_KepOemBrandingName, buffer);
    EXPECT_EQ(45u, length);

    // The table's name fits 45 bytes, the OEM name does not: it is cut.
    length = 45;
    EXPECT_EQ(0u, KepGetAdapterBrandingString(handle, buffer, &length));
    EXPECT_EQ(44u, length);
    EXPECT_EQ(std::string(_KepOemBrandingName, 44), buffer);

    eepromSlot = reinterpret_cast<void *>(EepromWordWithBit11Set);
    length = sizeof(buffer);
    EXPECT_EQ(0u, KepGetAdapterBrandingString(handle, buffer, &length));
    EXPECT_STREQ("40 Gigabit Ethernet Controller Z35 (1572)", buffer);

    adapter->InitFlags = 0;
    eepromSlot = reinterpret_cast<void *>(EepromWordWithBit11Clear);
    length = sizeof(buffer);
    EXPECT_EQ(0u, KepGetAdapterBrandingString(handle, buffer, &length));
    EXPECT_STREQ("40 Gigabit Ethernet Controller Z35 (1572)", buffer);

    EXPECT_EQ(0u, KepReleaseAdapter(handle));
    EXPECT_EQ(1u, KepGetAdapterBrandingString(handle, buffer, &length));
}

KEP_STATUS PhysicalLayer(KEP_ADAPTER_HANDLE, uint64_t *Mask)
{
    static const uint64_t masks[] = {0x880, 0x6, 0x200000000};
    static int call = 0;
    *Mask = masks[call++ % 3];
    return 0;
}

TEST_F(LifecycleTest, PhysicalLayerNamesByExactMask)
{
    EXPECT_EQ(40u, _KepPhysicalLayerNameCount);
    EXPECT_STREQ("10GBase-KR / 10GBase-KX4", _KepGetPhysicalLayerName(0x880));
    EXPECT_STREQ("None", _KepGetPhysicalLayerName(0x6));
    EXPECT_STREQ("5GBase-T", _KepGetPhysicalLayerName(0x200000000));

    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x30), nullptr, &handle, 0));
    reinterpret_cast<void **>(&_KepGetAdapterStructure(handle)->FunctionTable)[198] =
        reinterpret_cast<void *>(PhysicalLayer);
    char buffer[64] = {};
    uint32_t length = sizeof(buffer);
    EXPECT_EQ(1u, KepGetPhysicalLayerString(handle, buffer, &length));
    EXPECT_STREQ("10GBase-KR / 10GBase-KX4", buffer);
    EXPECT_EQ(24u, length);
    length = 0;
    EXPECT_EQ(1u, KepGetPhysicalLayerString(handle, nullptr, &length));
    EXPECT_EQ(4u, length);  // "None"
    EXPECT_EQ(1u, KepGetPhysicalLayerString(handle, buffer, nullptr));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}
} // namespace
