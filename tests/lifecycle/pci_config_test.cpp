// PCI and PCI Express configuration operations: bounded accesses, masks,
// capability walks (on the simulated adapters and on crafted images), the
// serial number, the device-ID override, the configuration store and the
// memory-mapped route in driverless mode.
#include "lifecycle_fixture.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "kepbytes.h"
#include "pci_i.h"
#include "pciexp_i.h"
#include "pcislot_i.h"

namespace {
TEST_F(LifecycleTest, HeaderAccessesAreBoundedAndMasked)
{
    const KEP_DEVICE_LOCATION location = LocationOnBus(0x10);
    uint16_t word = 0;
    ASSERT_EQ(0u, KepReadPciConfigWord(location, 0x2C, &word));
    EXPECT_EQ(0x8086, word);
    ASSERT_EQ(0u, KepReadPciConfigWord(location, 0x2E, &word));
    EXPECT_EQ(0x0002, word);
    ASSERT_EQ(0u, KepReadPciConfigWord(location, 0x02, &word));
    EXPECT_EQ(0x1592, word);
    EXPECT_EQ(1u, KepReadPciConfigWord(location, 257, &word));
    EXPECT_EQ(1u, KepReadPciConfigWord(location, 0, nullptr));

    uint32_t dword = 0;
    ASSERT_EQ(0u, KepReadPciConfigDwordMasked(location, 0, 0x5, &dword));
    EXPECT_EQ(0x00920086u, dword);
    EXPECT_EQ(1u, KepReadPciConfigDword(location, 64, &dword));
    EXPECT_EQ(1u, KepReadPciExConfigDword(location, 1024, &dword));

    uint32_t header[64] = {};
    EXPECT_EQ(1u, KepReadPciConfigSpace(location, header, 65));
    EXPECT_EQ(1u, KepReadPciConfigSpace(location, nullptr, 16));
    ASSERT_EQ(0u, KepReadPciConfigSpace(location, header, 16));
    EXPECT_EQ(0x15928086u, header[0]);

    // Writes need the own kernel access driver.
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, KepWritePciConfigDword(location, 1, 0x6));
    EXPECT_EQ(1u, KepWritePciConfigDword(location, 64, 0));
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, KepWritePciConfigWord(location, 4, 0x6));
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, KepWritePciExConfigByte(location, 0x100, 1));
    EXPECT_EQ(1u, KepWritePciExConfigByte(location, 4096, 1));
    EXPECT_EQ(1u, KepWritePciExConfigWordAt(location, 4095, 1));
    EXPECT_EQ(1u, KepWritePciExConfigDwordMasked(location, 1, 0x0, 0));

    uint32_t maxFunction = 9;
    EXPECT_EQ(0u, KepGetPciMaxFunction(location, &maxFunction));
    EXPECT_EQ(0u, maxFunction);
    EXPECT_FALSE(_KepIsMultiFunctionDevice(location));
}

TEST_F(LifecycleTest, CapabilitiesOfASimulatedAdapter)
{
    const KEP_DEVICE_LOCATION location = LocationOnBus(0x20);
    uint32_t offset = 0;
    EXPECT_TRUE(KepFindPciCapability(location, 0x10, &offset));
    EXPECT_EQ(0xA0u, offset);
    EXPECT_TRUE(KepFindPciCapability(location, 0x11, &offset));
    EXPECT_EQ(0x50u, offset);
    EXPECT_FALSE(KepHasPciXCapability(location));
    EXPECT_EQ(0u, KepCheckPciExpressCapability(location));
    EXPECT_EQ(0u, _KepFindPciCapabilityThroughReads(location, 0x05, &offset));
    EXPECT_EQ(0x40u, offset);
    EXPECT_EQ(KEP_STATUS_CAPABILITY_NOT_FOUND, _KepFindPciCapabilityThroughReads(location, 0x07, &offset));
}

TEST_F(LifecycleTest, SerialNumberAndOverriddenIdentity)
{
    const KEP_DEVICE_LOCATION location = LocationOnBus(0x10);
    uint64_t serial = 0;
    ASSERT_EQ(0u, KepGetPciExSerialNumber(location, &serial));
    EXPECT_EQ(0x0011223344556677ull, serial);

    uint32_t space[KEP_PCI_EX_SPACE_DWORDS];
    ASSERT_EQ(0u, KepReadPciExConfigSpace(location, space, 16));
    EXPECT_EQ(0x15928086u, space[0]);
    ASSERT_EQ(0u, KepSetDeviceIdOverride(&location, 0x1593, nullptr));
    ASSERT_EQ(0u, KepReadPciExConfigSpace(location, space, 16));
    EXPECT_EQ(0x15938086u, space[0]);
    EXPECT_EQ(1u, KepReadPciExConfigSpace(location, space, 0));
    EXPECT_EQ(1u, KepReadPciExConfigSpace(location, space, 1025));
}

// A 256-byte header with a capability list built from (offset, id, next).
std::vector<uint8_t> Header(std::initializer_list<std::array<uint8_t, 3>> capabilities, uint8_t first,
                            bool listBit = true)
{
    std::vector<uint8_t> image(4096, 0);
    KepPutLe16(image.data() + 6, listBit ? 0x10 : 0);
    image[0x34] = first;
    for (const auto &c : capabilities) {
        image[c[0]] = c[1];
        image[c[0] + 1] = c[2];
    }
    return image;
}

TEST(PciCapabilityWalks, ImagesEndAtMissingPointersLoopsAndTheListBit)
{
    uint32_t offset = 0;
    auto chain = Header({{0x40, 0x05, 0x50}, {0x50, 0x10, 0x00}}, 0x40);
    EXPECT_TRUE(_KepFindPciCapabilityInImage(chain.data(), 256, 0x10, &offset));
    EXPECT_EQ(0x50u, offset);
    EXPECT_FALSE(_KepFindPciCapabilityInImage(chain.data(), 256, 0x11, &offset));
    auto endsAtFF = Header({{0x40, 0x05, 0xFF}}, 0x40);
    EXPECT_FALSE(_KepFindPciCapabilityInImage(endsAtFF.data(), 256, 0x10, &offset));
    auto loop = Header({{0x40, 0x05, 0x50}, {0x50, 0x11, 0x40}}, 0x40);
    EXPECT_FALSE(_KepFindPciCapabilityInImage(loop.data(), 256, 0x10, &offset));
    auto noList = Header({{0x40, 0x10, 0x00}}, 0x40, false);
    EXPECT_FALSE(_KepFindPciCapabilityInImage(noList.data(), 256, 0x10, &offset));

    std::vector<uint8_t> extended(4096, 0);
    KepPutLe32(extended.data() + 0x100, 0x00010001u | (0x140u << 20));
    KepPutLe32(extended.data() + 0x140, 0x00010003u);
    EXPECT_EQ(0u, _KepFindExtendedCapabilityInImage(extended.data(), 3, &offset));
    EXPECT_EQ(0x140u, offset);
    KepPutLe32(extended.data() + 0x140, 0x00010004u | (0x140u << 20));  // points at itself
    EXPECT_EQ(KEP_STATUS_CAPABILITY_NOT_FOUND, _KepFindExtendedCapabilityInImage(extended.data(), 3, &offset));
}

TEST_F(LifecycleTest, ConfigurationStoreKeepsOneEntryPerFunction)
{
    _KepResetConfigSpaceStoreStateForTest();
    const KEP_DEVICE_LOCATION location = LocationOnBus(0x30);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepRestoreConfigSpace(location));
    uint8_t isNew = 0;
    EXPECT_EQ(0, KepFindStorageForConfigSpace(location, &isNew));
    EXPECT_EQ(1, isNew);
    ASSERT_EQ(0u, _KepStoreConfigSpace(location));
    EXPECT_EQ(0, KepFindStorageForConfigSpace(location, &isNew));
    EXPECT_EQ(0, isNew);
    EXPECT_EQ(1, KepFindStorageForConfigSpace(LocationOnBus(0x10), &isNew));
    EXPECT_EQ(1, isNew);
    // Writing it back needs the own kernel access driver.
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, _KepRestoreConfigSpace(location));
    _KepResetConfigSpaceStoreStateForTest();
}

TEST_F(LifecycleTest, SlotOperationsWithoutABridgeFail)
{
    const KEP_DEVICE_LOCATION location = LocationOnBus(0x10);
    KEP_DEVICE_LOCATION bridge = {};
    EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, _KepFindUpstreamBridge(location, &bridge));
    EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, KepAlignMaxPayloadSize(location));
    EXPECT_FALSE(KepIsCardPresent(location));
    EXPECT_FALSE(KepIsHotplugCapable(location, &bridge));
    EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, KepPowerOffSlot(location, true));
    EXPECT_EQ(0u, _KepGetSlotPathCountForTest());
    uint8_t bus = 0;
    uint8_t deviceFunction = 0;
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, KepFindVirtualBridgeAssociatedWithTheSlot(location, &bus, &deviceFunction));
    _KepResetConfigSpaceStoreStateForTest();
}

TEST_F(LifecycleTest, MemoryMappedRouteNeedsTheFirmwareTables)
{
    const KEP_DEVICE_LOCATION location = LocationOnBus(0x10);
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, KepReadPciExConfig32(location, 0, &value));
    EXPECT_EQ(1u, KepReadPciExConfig32(location, 1024, &value));
    uint32_t base = 0;
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, KepGetPciExpressBaseAddress(&base));
    uint8_t bytes[8] = {};
    EXPECT_EQ(1u, KepReadPciExConfigspace(&location, 4090, 8, bytes));
    EXPECT_EQ(1u, KepWritePCiExConfigSpace(location, 4096, 1, bytes));
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, KepReadPciExConfigRange(location, 0, 4, bytes));
}
} // namespace
