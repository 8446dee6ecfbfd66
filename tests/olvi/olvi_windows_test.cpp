// The 1-gigabit module's register windows: the oldest MAC's register
// layout, the memory window's refused offsets, the LOM indirect window and
// the PCI I/O configuration window, driven over a test record whose
// register slots are a small register model.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "kepmactypes.h"
#include "kepregister.h"
#include "olvi_i.h"
#include "test_adapter.h"

namespace {

// A register file behind slots 22 and 25, with a log of every access.
struct RegisterModel {
    std::map<uint32_t, uint32_t> Values;
    std::vector<std::pair<char, uint32_t>> Log;  // 'R' or 'W', offset
    std::vector<uint32_t> Written;               // values of the writes, in order
    bool DoneBitRises = true;
    uint32_t StatusValue = 0x80080783u;
};
RegisterModel *g_model = nullptr;

KEP_STATUS ModelRead(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    g_model->Log.push_back({'R', Offset});
    if (Offset == OLVI_REGISTER_STATUS) {
        *Value = g_model->StatusValue;
        return KEP_SUCCESS;
    }
    *Value = g_model->Values[Offset];
    return KEP_SUCCESS;
}

KEP_STATUS ModelWrite(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
{
    g_model->Log.push_back({'W', Offset});
    g_model->Written.push_back(Value);
    g_model->Values[Offset] = Value;
    if (Offset == OLVI_INDIRECT_COMMAND && g_model->DoneBitRises) {
        g_model->Values[Offset] = Value | OLVI_INDIRECT_DONE;
        if (Value == OLVI_INDIRECT_COMMAND_READ) {
            g_model->Values[OLVI_INDIRECT_READ_DATA] = 0xA5A50000u | g_model->Values[OLVI_INDIRECT_ADDRESS];
        }
    }
    return KEP_SUCCESS;
}

class OlviWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_model = &m_model;
        m_adapter.Table().ReadMacRegister32 = ModelRead;
        m_adapter.Table().WriteMacRegister32 = ModelWrite;
    }
    void TearDown() override { g_model = nullptr; }

    uint32_t CountOf(char Kind, uint32_t Offset) const
    {
        uint32_t count = 0;
        for (const auto &entry : m_model.Log) {
            count += entry.first == Kind && entry.second == Offset ? 1 : 0;
        }
        return count;
    }

    RegisterModel m_model;
    TestAdapter m_adapter;
};

TEST(OlviQ17Translation, EveryMovedRegisterAndTheUnmovedOnes)
{
    struct Row {
        uint32_t Offset;
        uint32_t Becomes;
    };
    const Row rows[] = {
        {0x2160, 0x168},  {0x2168, 0x160},  {0x2410, 0x8000}, {0x2418, 0x8008}, {0x2800, 0x110},
        {0x2804, 0x114},  {0x2808, 0x118},  {0x2810, 0x120},  {0x2818, 0x128},  {0x2820, 0x108},
        {0x2900, 0x138},  {0x2904, 0x13C},  {0x2908, 0x140},  {0x2910, 0x148},  {0x2918, 0x150},
        {0x3410, 0x8010}, {0x3418, 0x8018}, {0x3800, 0x420},  {0x3804, 0x424},  {0x3808, 0x428},
        {0x3810, 0x430},  {0x3818, 0x438},  {0x3820, 0x440},  {0x5200, 0x200},  {0x5400, 0x40},
        {0x5600, 0x600},
        // Not moved: neighbours of moved registers and the common ones.
        {0x0000, 0x0000}, {0x0008, 0x0008}, {0x2164, 0x2164}, {0x2414, 0x2414}, {0x280C, 0x280C},
        {0x3824, 0x3824}, {0x5404, 0x5404}, {0x5601, 0x5601}, {0x1FFFF, 0x1FFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "offset 0x" << row.Offset);
        EXPECT_EQ(row.Becomes, _KepOlviTranslateOffsetQ17(row.Offset));
    }
}

// The memory window refuses offsets before it touches a register: 0x5800..
// 0xFFFF for MAC ids below 6 and everything above 0x1FFFF. An offset it
// accepts reaches the (here unmapped) window, which answers "unavailable".
TEST(OlviMemoryWindow, RefusedOffsetsByMacId)
{
    struct Row {
        uint64_t MacId;
        uint32_t Offset;
        KEP_STATUS Expected;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_3, 0x5800, KEP_STATUS_INVALID_MAC_REGISTER},
        {KEP_MAC_TYPE_1G_3, 0xFFFF, KEP_STATUS_INVALID_MAC_REGISTER},
        {KEP_MAC_TYPE_1G_3, 0x57FC, KEP_STATUS_RESOURCE_UNAVAILABLE},
        {KEP_MAC_TYPE_1G_3, 0x10000, KEP_STATUS_RESOURCE_UNAVAILABLE},
        {KEP_MAC_TYPE_1G_1, 0x5800, KEP_STATUS_INVALID_MAC_REGISTER},
        // 0x5400 is translated to 0x40 on the oldest MAC, which is allowed.
        {KEP_MAC_TYPE_1G_1, 0x5400, KEP_STATUS_RESOURCE_UNAVAILABLE},
        {KEP_MAC_TYPE_1G_6, 0x5800, KEP_STATUS_RESOURCE_UNAVAILABLE},
        {KEP_MAC_TYPE_1G_63, 0x5800, KEP_STATUS_RESOURCE_UNAVAILABLE},
        {KEP_MAC_TYPE_1G_63, 0x1FFFF, KEP_STATUS_RESOURCE_UNAVAILABLE},
        {KEP_MAC_TYPE_1G_63, 0x20000, KEP_STATUS_INVALID_MAC_REGISTER},
        {KEP_MAC_TYPE_1G_72, 0xFFFFFFFF, KEP_STATUS_INVALID_MAC_REGISTER},
    };
    TestAdapter adapter;
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId << std::hex << " offset 0x" << row.Offset);
        adapter.Record()->MacType = row.MacId;
        uint32_t value = 0;
        EXPECT_EQ(row.Expected, _KepOlviReadMacRegister(adapter.Handle(), row.Offset, &value));
        EXPECT_EQ(row.Expected, _KepOlviWriteMacRegister(adapter.Handle(), row.Offset, 1));
    }
}

TEST(OlviMemoryWindow, BadArguments)
{
    TestAdapter adapter;
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_63;
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviReadMacRegister(UnregisteredHandle(), 0x8, &value));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviWriteMacRegister(UnregisteredHandle(), 0x8, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadMacRegister(adapter.Handle(), 0x8, nullptr));
}

// The I/O-port window needs an I/O base; its offsets stop at 0x1FFFF.
TEST(OlviPortIoWindow, AnswersWithoutABaseAndOutOfRange)
{
    TestAdapter adapter;
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_63;
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepOlviReadMacRegisterIo(adapter.Handle(), 0x8, &value));
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepOlviWriteMacRegisterIo(adapter.Handle(), 0x8, 0));
    adapter.Record()->IoBase = 0xE000;
    EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, _KepOlviReadMacRegisterIo(adapter.Handle(), 0x20000, &value));
    EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, _KepOlviWriteMacRegisterIo(adapter.Handle(), 0x20000, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadMacRegisterIo(adapter.Handle(), 0x8, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviReadMacRegisterIo(UnregisteredHandle(), 0x8, &value));
}

TEST_F(OlviWindows, IndirectReadOnALomMac)
{
    m_adapter.Record()->MacType = KEP_MAC_TYPE_1G_57;
    uint32_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacRegisterIndirect(m_adapter.Handle(), 0x1234, &value));
    EXPECT_EQ(0xA5A51234u, value);
    ASSERT_GE(m_model.Log.size(), 4u);
    EXPECT_EQ(std::make_pair('W', OLVI_INDIRECT_ADDRESS), m_model.Log[0]);
    EXPECT_EQ(std::make_pair('W', OLVI_INDIRECT_COMMAND), m_model.Log[1]);
    EXPECT_EQ(0x1234u, m_model.Written[0]);
    EXPECT_EQ(OLVI_INDIRECT_COMMAND_READ, m_model.Written[1]);
    EXPECT_EQ(std::make_pair('R', OLVI_INDIRECT_READ_DATA), m_model.Log.back());
}

TEST_F(OlviWindows, IndirectWriteOnALomMac)
{
    m_adapter.Record()->MacType = KEP_MAC_TYPE_1G_50;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteMacRegisterIndirect(m_adapter.Handle(), 0x0F00, 0xCAFE));
    ASSERT_GE(m_model.Written.size(), 3u);
    EXPECT_EQ(std::make_pair('W', OLVI_INDIRECT_ADDRESS), m_model.Log[0]);
    EXPECT_EQ(std::make_pair('W', OLVI_INDIRECT_WRITE_DATA), m_model.Log[1]);
    EXPECT_EQ(std::make_pair('W', OLVI_INDIRECT_COMMAND), m_model.Log[2]);
    EXPECT_EQ(0x0F00u, m_model.Written[0]);
    EXPECT_EQ(0xCAFEu, m_model.Written[1]);
    EXPECT_EQ(OLVI_INDIRECT_COMMAND_WRITE, m_model.Written[2]);
}

TEST_F(OlviWindows, IndirectAccessTimesOutAfterFiftyPolls)
{
    m_model.DoneBitRises = false;
    m_adapter.Record()->MacType = KEP_MAC_TYPE_1G_62;
    uint32_t value = 0x11111111;
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviReadMacRegisterIndirect(m_adapter.Handle(), 0x10, &value));
    EXPECT_EQ(OLVI_INDIRECT_POLLS, CountOf('R', OLVI_INDIRECT_COMMAND));
    EXPECT_EQ(0u, CountOf('R', OLVI_INDIRECT_READ_DATA));
    EXPECT_EQ(0x11111111u, value);
    m_model.Log.clear();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviWriteMacRegisterIndirect(m_adapter.Handle(), 0x10, 1));
    EXPECT_EQ(OLVI_INDIRECT_POLLS, CountOf('R', OLVI_INDIRECT_COMMAND));
}

// MACs outside the LOM range go straight to the register.
TEST_F(OlviWindows, IndirectAccessOfOtherMacsIsDirect)
{
    for (uint64_t macId : {KEP_MAC_TYPE_1G_40, KEP_MAC_TYPE_1G_63, KEP_MAC_TYPE_1G_72}) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << macId);
        m_model.Log.clear();
        m_adapter.Record()->MacType = macId;
        m_model.Values[0x2000] = 0x77;
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacRegisterIndirect(m_adapter.Handle(), 0x2000, &value));
        EXPECT_EQ(0x77u, value);
        ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteMacRegisterIndirect(m_adapter.Handle(), 0x2000, 0x78));
        ASSERT_EQ(2u, m_model.Log.size());
        EXPECT_EQ(std::make_pair('R', 0x2000u), m_model.Log[0]);
        EXPECT_EQ(std::make_pair('W', 0x2000u), m_model.Log[1]);
    }
}

// The PCI I/O configuration window exists on MAC ids 54..62 and 66 and up;
// it is allowed when the status register reads through it as neither 0 nor
// all ones.
TEST_F(OlviWindows, PciIoWindowByMacIdAndStatus)
{
    struct Row {
        uint64_t MacId;
        uint32_t Status;
        bool Configured;
        bool Allowed;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_53, 0x80080783u, false, false}, {KEP_MAC_TYPE_1G_63, 0x80080783u, false, false},
        {KEP_MAC_TYPE_1G_64, 0x80080783u, false, false}, {KEP_MAC_TYPE_1G_54, 0x80080783u, true, true},
        {KEP_MAC_TYPE_1G_62, 0x80080783u, true, true},   {KEP_MAC_TYPE_1G_66, 0x80080783u, true, true},
        {KEP_MAC_TYPE_1G_72, 0x80080783u, true, true},   {KEP_MAC_TYPE_1G_66, 0u, true, false},
        {KEP_MAC_TYPE_1G_55, 0xFFFFFFFFu, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId << std::hex << " status 0x" << row.Status);
        TestAdapter adapter;
        adapter.Table().ReadMacRegister32 = ModelRead;
        adapter.Table().WriteMacRegister32 = ModelWrite;
        adapter.Record()->MacType = row.MacId;
        m_model.Log.clear();
        m_model.StatusValue = row.Status;
        EXPECT_EQ(row.Allowed, _KepOlviIsCsrAccessViaPciIoAllowed(adapter.Handle()));
        if (row.Configured) {
            EXPECT_EQ(OLVI_PCI_IO_ADDRESS_INDEX, adapter.Record()->ConfigWindowAddressIndex);
            EXPECT_EQ(OLVI_PCI_IO_DATA_INDEX, adapter.Record()->ConfigWindowDataIndex);
            EXPECT_EQ(OLVI_PCI_IO_ENABLE, adapter.Record()->ConfigWindowEnableBit);
            EXPECT_EQ(1u, CountOf('R', OLVI_REGISTER_STATUS));
        } else {
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepOlviConfigurePciIoWindow(adapter.Handle()));
            EXPECT_EQ(0u, adapter.Record()->ConfigWindowAddressIndex);
            EXPECT_TRUE(m_model.Log.empty()) << "no register is read when the window does not exist";
        }
    }
}

TEST(OlviWindowQueries, MsixSizeRegisterSetAndIoBase)
{
    struct Row {
        uint64_t MacId;
        uint32_t MsixSize;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_1, 0},  {KEP_MAC_TYPE_1G_30, 0},       {KEP_MAC_TYPE_1G_31, OLVI_MSIX_WINDOW_SIZE},
        {KEP_MAC_TYPE_1G_40, 0}, {KEP_MAC_TYPE_1G_62, 0},       {KEP_MAC_TYPE_1G_63, OLVI_MSIX_WINDOW_SIZE},
        {KEP_MAC_TYPE_1G_65, OLVI_MSIX_WINDOW_SIZE},            {KEP_MAC_TYPE_1G_72, OLVI_MSIX_WINDOW_SIZE},
    };
    TestAdapter adapter;
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId);
        adapter.Record()->MacType = row.MacId;
        EXPECT_EQ(row.MsixSize, _KepOlviGetMsixTableSize(adapter.Handle()));
    }
    EXPECT_EQ(0u, _KepOlviGetMsixTableSize(UnregisteredHandle()));
    uint8_t window[16] = {};
    adapter.Record()->MappedRegisterBase = window;
    adapter.Record()->RegisterPhysicalAddress = 0xFE000000u;
    adapter.Record()->IoBase = 0xD000;
    uint64_t bar = 0;
    EXPECT_EQ(static_cast<void *>(window), _KepOlviGetRegisterSetAddress(adapter.Handle(), &bar));
    EXPECT_EQ(0xFE000000u, bar);
    EXPECT_EQ(static_cast<void *>(window), _KepOlviGetRegisterSetAddress(adapter.Handle(), nullptr));
    EXPECT_EQ(nullptr, _KepOlviGetRegisterSetAddress(UnregisteredHandle(), &bar));
    EXPECT_EQ(0xD000u, _KepOlviGetIoPortBase(adapter.Handle()));
    EXPECT_EQ(0u, _KepOlviGetIoPortBase(UnregisteredHandle()));
    adapter.Record()->MappedRegisterBase = nullptr;
}

} // namespace
