// Generic operations shared by the families: configuration-space discovery
// on a simulated adapter, the transmit-buffer pool, the MSI-X table, the
// configuration-space register window and the small utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepos_memory.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

namespace {

class SimulatedAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 40-gigabit function has the common capability chain (MSI at
        // 0x40, MSI-X at 0x50 with its table in the 64-bit BAR3); a
        // 1-gigabit one has its generation's.
        host_ = std::make_unique<TempSimHost>("[host]\nsysname = VMkernel\n"
                                              "\n[adapter dorv]\nfamily = 40g\nlocation = 0000:40:00.0\n"
                                              "device = 0x1572\ndriver = dorvn\nserial = 0x0011223344556677\n"
                                              "bar0 = 0xF0000000\n");
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = 0x40;
        ASSERT_EQ(0u, KepInitializeAdapter(location, nullptr, &handle_, 0));
    }

    void TearDown() override
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
        }
        ExitOsStateForTest();
        host_.reset();
    }

    std::unique_ptr<TempSimHost> host_;
    KEP_ADAPTER_HANDLE handle_ = nullptr;
};

TEST_F(SimulatedAdapterTest, MsiMsixAndSerialNumberFromConfigurationSpace)
{
    uint32_t offset = 0;
    bool present = false;
    ASSERT_EQ(0u, _KepGenericGetMsiConfiguration(handle_, &offset, &present));
    EXPECT_EQ(0x40u, offset);
    EXPECT_TRUE(present);

    uint32_t mask = 1;
    uint64_t bar = 0;
    uint32_t tableOffset = 1;
    ASSERT_EQ(0u, _KepGenericGetMsixConfiguration(handle_, &mask, &bar, &tableOffset, &offset, &present));
    EXPECT_EQ(0x50u, offset);
    EXPECT_TRUE(present);
    EXPECT_EQ(0u, tableOffset);
    // BAR 3 (configuration dword 7), a 64-bit BAR: its upper half is OR-ed in.
    EXPECT_EQ(0xF0800004ull, bar);

    uint64_t serial = 0;
    ASSERT_EQ(0u, _KepGenericReadSerialNumber(handle_, &serial));
    EXPECT_EQ(0x0011223344556677ull, serial);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepGenericReadSerialNumber(UnregisteredHandle(), &serial));
}

TEST_F(SimulatedAdapterTest, ConfigurationWordBackend)
{
    EXPECT_EQ(0x8086, KepReadPciExConfigWord(handle_, 0));
    EXPECT_EQ(0x1572, KepReadPciExConfigWord(handle_, 2));
    EXPECT_EQ(0, KepReadPciExConfigWord(UnregisteredHandle(), 0));
}

// ---- Transmit-buffer pool ------------------------------------------------------------

uint32_t g_allocations;
uint32_t g_failAt;
uint32_t g_live;

void *CountingAllocate(KEP_ADAPTER_STRUCTURE *, uint32_t size, uint32_t, uint64_t *physical)
{
    if (++g_allocations == g_failAt) {
        return nullptr;
    }
    g_live++;
    void *block = KEP_ALLOCATE(size);
    *physical = reinterpret_cast<uintptr_t>(block) ^ 0x1000;
    return block;
}

void CountingRelease(KEP_ADAPTER_STRUCTURE *, void *address)
{
    g_live--;
    KEP_FREE(address);
}

class TransmitPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_allocations = 0;
        g_failAt = 0;
        g_live = 0;
        _KepSetTransmitBufferAllocatorForTest(CountingAllocate, CountingRelease);
    }
    void TearDown() override
    {
        (void)_KepFreeTransmitBuffers(adapter.Handle());
        _KepSetTransmitBufferAllocatorForTest(nullptr, nullptr);
        EXPECT_EQ(0u, g_live);
    }
    TestAdapter adapter;
};

TEST_F(TransmitPoolTest, PartialAllocationKeepsEightOrMore)
{
    g_failAt = 9;
    EXPECT_EQ(KEP_STATUS_PARTIAL_ALLOCATION, _KepAllocateTransmitBuffers(adapter.Handle(), 32, 256, 16));
    EXPECT_EQ(8u, adapter.Record()->TransmitPoolCount);
    EXPECT_EQ(8u, g_live);
    EXPECT_EQ(8u, _KepCountFreeTransmitBuffers(adapter.Handle()));
}

TEST_F(TransmitPoolTest, TooFewBuffersFreesEverything)
{
    g_failAt = 8;
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, _KepAllocateTransmitBuffers(adapter.Handle(), 32, 256, 16));
    EXPECT_EQ(0u, adapter.Record()->TransmitPoolCount);
    EXPECT_EQ(0u, g_live);
    EXPECT_EQ(nullptr, adapter.Record()->TransmitPoolList);
}

TEST_F(TransmitPoolTest, OwnershipAndReferenceCounts)
{
    ASSERT_EQ(0u, _KepAllocateTransmitBuffers(adapter.Handle(), 3, 64, 16));
    EXPECT_EQ(0u, KepAcquireTransmitBuffer(adapter.Handle(), 5));
    EXPECT_EQ(1u, KepAcquireTransmitBuffer(adapter.Handle(), 5));
    EXPECT_EQ(2u, KepAcquireTransmitBuffer(adapter.Handle(), 6));
    EXPECT_EQ(0xFFFFFFFFu, KepAcquireTransmitBuffer(adapter.Handle(), 6));

    uint32_t index = 1;
    EXPECT_EQ(1u, KepReleaseTransmitBuffer(adapter.Handle(), &index, 6));  // owned by queue 5
    EXPECT_EQ(1u, index);
    EXPECT_EQ(0u, KepAddTransmitBufferReference(adapter.Handle(), 1, 5));
    EXPECT_EQ(0u, KepReleaseTransmitBuffer(adapter.Handle(), &index, 5));
    EXPECT_EQ(0xFFFFFFFFu, index);
    EXPECT_EQ(0u, _KepCountFreeTransmitBuffers(adapter.Handle()));
    index = 1;
    EXPECT_EQ(0u, KepReleaseTransmitBuffer(adapter.Handle(), &index, 5));
    EXPECT_EQ(1u, _KepCountFreeTransmitBuffers(adapter.Handle()));
    EXPECT_EQ(1u, KepAcquireTransmitBuffer(adapter.Handle(), 7));

    EXPECT_EQ(0u, KepResetTransmitBuffers(adapter.Handle()));
    EXPECT_EQ(3u, _KepCountFreeTransmitBuffers(adapter.Handle()));

    // The queue's free descriptors bound the available resources.
    adapter.Table().GetTransmitDescriptorCountOnQueue = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *count) {
        *count = 2;
        return KEP_STATUS(0);
    };
    uint32_t available = 0;
    EXPECT_EQ(0u, KepGetAvailableTransmitResourcesOnQueue(adapter.Handle(), 0, &available));
    EXPECT_EQ(2u, available);

    ASSERT_EQ(0u, _KepFreeTransmitBuffers(adapter.Handle()));
    EXPECT_EQ(KEP_STATUS_ADAPTER_START_REQUIRED, KepResetTransmitBuffers(adapter.Handle()));
}

// ---- Small operations ----------------------------------------------------------------

TEST(GenericOperations, MsixTableNeedsItsMapping)
{
    TestAdapter adapter;
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepGenericReadMsixTable32(adapter.Handle(), 0, &value));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepGenericWriteMsixTable32(adapter.Handle(), 0, 1));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepGenericReadMsixTable32(UnregisteredHandle(), 0, &value));
}

TEST(GenericOperations, ConfigSpaceWindowMustBeConfigured)
{
    TestAdapter adapter;
    DebugCapture capture(0x6);
    uint32_t value = 0;
    EXPECT_EQ(1u, _KepReadMacRegister32ThroughConfigSpace(adapter.Handle(), 0x8, &value));
    _KepSetConfigSpaceRegisterWindow(adapter.Handle(), 0x2C, 0, 0x80000000u);
    EXPECT_EQ(1u, _KepWriteMacRegister32ThroughConfigSpace(adapter.Handle(), 0x8, 1));
    EXPECT_NE(std::string::npos, capture.Text().find("Improper PCI I/O registers configuration\n"));
}

TEST(GenericOperations, ShadowRamImageToBuffer)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = {1, 2, 3, 4, 5, 6};
    std::vector<uint16_t> buffer = {9, 9, 9, 9};
    EXPECT_EQ(0u, _KepGenericWriteShadowRamImageToBuffer(adapter.Handle(), image.data(), 6, 0, buffer.data(), 4));
    EXPECT_EQ((std::vector<uint16_t>{9, 9, 9, 4}), buffer);
    EXPECT_EQ(0u, _KepGenericWriteShadowRamImageToBuffer(adapter.Handle(), image.data(), 2, 1, buffer.data(), 4));
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 9, 4}), buffer);
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepGenericWriteShadowRamImageToBuffer(adapter.Handle(), nullptr, 2, 1, buffer.data(), 4));
    EXPECT_EQ(1u, _KepGenericWriteShadowRamImageToBuffer(nullptr, image.data(), 2, 1, buffer.data(), 4));
}

TEST(GenericOperations, MacDerivationAndUpperCase)
{
    const uint8_t mac[6] = {0x00, 0x1B, 0xF0, 0x11, 0x22, 0x33};
    uint8_t out[6] = {};
    EXPECT_EQ(0u, KepDeriveMacAddress(mac, 0x10, out));
    const uint8_t expected[6] = {0x00, 0x1B, 0x00, 0x11, 0x22, 0x33};
    EXPECT_EQ(0, memcmp(expected, out, 6));
    EXPECT_EQ(1u, KepDeriveMacAddress(mac, 255, out));
    EXPECT_EQ(0u, KepDeriveMacAddress(mac, 254, out));
    EXPECT_EQ(1u, KepDeriveMacAddress(mac, 1, nullptr));

    char text[] = "vmnic0-Port_a";
    KepStringToUpper(text);
    EXPECT_STREQ("VMNIC0-PORT_A", text);
    KepStringToUpper(nullptr);
}

TEST(GenericOperations, PacketContextOffloadAndCurrentSa)
{
    TestAdapter adapter;
    adapter.Record()->PacketContext[5] = 0x77;
    uint8_t context[36] = {};
    EXPECT_EQ(0u, KepGetPacketContextInfo(adapter.Handle(), context));
    EXPECT_EQ(0x77, context[5]);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetPacketContextInfo(UnregisteredHandle(), context));

    KepSetDefaultOffloadSetting(adapter.Handle());
    EXPECT_EQ(560u, adapter.Record()->OffloadParameter);

    KEP_IPSEC_SA_ENTRY table[2] = {};
    table[1].Words[0] = 0xAB;
    adapter.Record()->IpsecSaTable.Entries = table;
    uint8_t entry[56] = {};
    EXPECT_EQ(0u, KepSetCurrentIpsecSa(adapter.Handle(), 0x101, entry));
    EXPECT_EQ(0xAB, entry[0]);
    EXPECT_EQ(1u, KepGetCurrentIpsecSa(adapter.Handle(), entry));
    EXPECT_EQ(0u, KepSetCurrentIpsecSa(adapter.Handle(), 0, nullptr));
    adapter.Record()->IpsecSaTable.Entries = nullptr;
}

TEST(GenericOperations, DescriptorTraceAndFirmwareLoad)
{
    uint32_t words[8];
    for (uint32_t i = 0; i < 8; i++) {
        words[i] = 0x11111111u * (i + 1);
    }
    DebugCapture capture(0x810020);
    KepPrintDescriptor(words, 4);
    KepPrintDescriptor(words, 1);
    TestAdapter adapter;
    uint8_t image[4] = {};
    EXPECT_EQ(1u, KepLoadFirmware(adapter.Handle(), nullptr, 0, 0, 0, 0, 0));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepLoadFirmware(adapter.Handle(), image, 0, 0, 0, 0, 0));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find(" PartFour.LowDword:\t77777777 PartFour.HighDword:\t88888888\n"));
    EXPECT_NE(std::string::npos, text.find(" HighPart.LowDword:\t33333333 HighPart.HighDword:\t44444444\n"));
    EXPECT_NE(std::string::npos, text.find("Firmware load failed with status code "));
    EXPECT_EQ(words, KepConvertDescriptorByteOrder(words, 32));
}

} // namespace
