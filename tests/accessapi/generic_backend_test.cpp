// Register backends of the families' shared code and the default IPsec
// configuration.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepoffload.h"
#include "test_adapter.h"

namespace {

struct RegisterModel {
    std::map<uint32_t, uint32_t> Mac;
    std::map<uint32_t, uint16_t> Phy;
    std::vector<uint32_t> PhyRegisters;  // registers the PHY slots were called with
    uint32_t FailingMac = 0xFFFFFFFFu;
};
RegisterModel g_registers;

void AttachRegisters(TestAdapter &Adapter)
{
    g_registers = RegisterModel{};
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter.Table();
    t.ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
        if (Offset == g_registers.FailingMac) {
            *Value = 0xDEADBEEFu;  // a failed read may leave anything behind
            return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
        }
        *Value = g_registers.Mac[Offset];
        return 0;
    };
    t.ReadPhyRegister16 = [](KEP_ADAPTER_HANDLE, uint32_t Register, uint16_t *Value) -> KEP_STATUS {
        g_registers.PhyRegisters.push_back(Register);
        *Value = g_registers.Phy[Register];
        return 0;
    };
    t.WritePhyRegister16 = [](KEP_ADAPTER_HANDLE, uint32_t Register, uint16_t Value) -> KEP_STATUS {
        g_registers.PhyRegisters.push_back(Register);
        g_registers.Phy[Register] = Value;
        return 0;
    };
}

} // namespace

TEST(RegisterBackends, PagedPhyRegisterNumbers)
{
    TestAdapter adapter;
    AttachRegisters(adapter);
    struct Case {
        uint32_t Page;
        uint32_t Register;
        uint32_t Expected;
    } cases[] = {
        {0, 0x11, 0x11},
        {3, 0x05, 0x65},
        {1, 0x3F, 0x3F},        // only the low five bits of the register
        {0x800, 0x01, 0x0001},  // the page beyond 16 bits is cut
        {0x7FF, 0x1F, 0xFFFF},
    };
    for (const Case &c : cases) {
        g_registers.PhyRegisters.clear();
        uint16_t value = 0;
        ASSERT_EQ(0u, KepWritePagedPhyRegister16(adapter.Handle(), c.Page, c.Register, 0x1234));
        ASSERT_EQ(0u, KepReadPagedPhyRegister16(adapter.Handle(), c.Page, c.Register, &value));
        EXPECT_EQ((std::vector<uint32_t>{c.Expected, c.Expected}), g_registers.PhyRegisters) << c.Page;
        EXPECT_EQ(0x1234u, value);
    }
    uint16_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReadPagedPhyRegister16(UnregisteredHandle(), 0, 0, &value));
    adapter.Table().ReadPhyRegister16 = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadPagedPhyRegister16(adapter.Handle(), 0, 0, &value));
}

TEST(RegisterBackends, MacRegisterValuesAreZeroWhenTheReadFails)
{
    TestAdapter adapter;
    AttachRegisters(adapter);
    g_registers.Mac[0x5400] = 0x33221100u;
    g_registers.Mac[0x5404] = 0x80005544u;
    EXPECT_EQ(0x33221100u, KepReadMacRegister32Value(adapter.Handle(), 0x5400));
    EXPECT_EQ(0x8000554433221100ull, KepReadMacRegister64Value(adapter.Handle(), 0x5400));
    g_registers.FailingMac = 0x5404;
    EXPECT_EQ(0u, KepReadMacRegister32Value(adapter.Handle(), 0x5404));
    EXPECT_EQ(0x33221100ull, KepReadMacRegister64Value(adapter.Handle(), 0x5400));
    g_registers.FailingMac = 0x5400;
    EXPECT_EQ(0x8000554400000000ull, KepReadMacRegister64Value(adapter.Handle(), 0x5400));
    EXPECT_EQ(0u, KepReadMacRegister32Value(UnregisteredHandle(), 0x5400));
}

TEST(DefaultIpsecConfiguration, InstallsOneTestAssociationWithTheKeySetting)
{
    DebugCapture capture(0xFFFFFFFFu);
    TestAdapter adapter;
    adapter.Table().GetMaxIpsecSaCount = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 8; };
    ASSERT_EQ(0u, KepSetDefaultIpsecConfiguration(adapter.Handle()));

    std::vector<KEP_IPSEC_SA_ENTRY> entries(8);
    KEP_IPSEC_SA_TABLE header = {};
    header.Entries = entries.data();
    ASSERT_EQ(0u, KepGetIpsecSaTable(adapter.Handle(), &header));
    EXPECT_EQ(1u, header.EntryCount);
    EXPECT_EQ(0u, header.CurrentIndex);
    EXPECT_EQ(1u, header.EnableFlags[0]);
    EXPECT_EQ(1u, header.EnableFlags[1]);
    EXPECT_EQ(0u, header.EnableFlags[2]);
    const KEP_IPSEC_SA_ENTRY &sa = entries[0];
    EXPECT_NE(0u, sa.Words[0]);   // address
    EXPECT_NE(0u, sa.Words[4]);   // SPI
    for (uint32_t i = 0; i < KEP_DEFAULT_IPSEC_SA_KEY_WORDS; i++) {
        EXPECT_EQ(kDefaultIpsecSaKey[0], kDefaultIpsecSaKey[i]);  // one repeated pattern
        EXPECT_EQ(kDefaultIpsecSaKey[i], sa.Words[5 + i]);
    }
    EXPECT_EQ(2u, sa.Words[10]);  // authentication with encryption
    for (uint32_t e = 1; e < 8; e++) {
        for (uint32_t w : entries[e].Words) {
            EXPECT_EQ(0u, w) << e;
        }
    }
    // The current-SA accessor hands the entry out, but nothing is logged.
    uint8_t current[KEP_IPSEC_SA_ENTRY_SIZE] = {};
    EXPECT_EQ(0u, KepGetCurrentIpsecSa(adapter.Handle(), current));
    char key[16];
    std::snprintf(key, sizeof(key), "%08x", kDefaultIpsecSaKey[0]);
    std::string upper = key;
    for (char &ch : upper) {
        ch = static_cast<char>(ch >= 'a' && ch <= 'f' ? ch - 'a' + 'A' : ch);
    }
    const std::string text = capture.Text();
    EXPECT_EQ(std::string::npos, text.find(key));
    EXPECT_EQ(std::string::npos, text.find(upper));
}

TEST(DefaultIpsecConfiguration, AnAdapterWithoutSaTableGetsNothing)
{
    TestAdapter adapter;
    EXPECT_EQ(0u, KepSetDefaultIpsecConfiguration(adapter.Handle()));  // capacity 0
    EXPECT_EQ(nullptr, adapter.Record()->IpsecSaTable.Entries);
    EXPECT_EQ(0u, KepSetDefaultIpsecConfiguration(UnregisteredHandle()));
}
