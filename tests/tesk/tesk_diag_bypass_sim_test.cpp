// The bypass controller of a simulated bypass board through the module's
// operation table: state fields, the value and the flag set and read back
// over the serial lines, the event-log walk and its write-back, and the
// wiring recorded at initialization.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepfunctiontable.h"
#include "sim_fw10.h"
#include "sim_fw10_diag.h"
#include "tesk_diag.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_sim_writes.h"

namespace {

constexpr uint8_t kBypassBus = 0x44;
constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "\n[adapter bypass0]\nfamily = 10g\nlocation = 0000:44:00.0\ndevice = 0x155D\ndriver = teskn\n"
                         "\n[adapter bypass1]\nfamily = 10g\nlocation = 0000:44:00.1\ndevice = 0x155D\ndriver = teskn\n";

class TeskDiagBypassTest : public TeskOnSimHost {
protected:
    TeskDiagBypassTest() : TeskOnSimHost(kHost) {}
    static KEP_ADAPTER_FUNCTION_TABLE &Table(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->FunctionTable; }
};

TEST_F(TeskDiagBypassTest, StateValueAndFlagRoundTrip)
{
    TeskOpenedAdapter adapter(kBypassBus, 0, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    KEP_ADAPTER_FUNCTION_TABLE &table = Table(handle);
    ASSERT_NE(nullptr, table.SetBypassMode);
    ASSERT_NE(nullptr, table.ClearBypassLog);
    struct Set {
        uint32_t Field, Index, Bits, Mask;
    };
    // Index 4 and index 0 both write state 0; the others their own value.
    for (const Set &s : {Set{0, 3, 0x3, 0x3}, Set{1, 2, 0x20, 0x30}, Set{3, 4, 0, 0x300}, Set{5, 1, 0x1000, 0x3000}}) {
        SCOPED_TRACE(s.Field);
        ASSERT_EQ(KEP_SUCCESS, table.SetBypassMode(handle, s.Field, s.Index));
        EXPECT_EQ(s.Bits, SimFw10BypassStatus(TeskSimDevice(kBypassBus)) & s.Mask);
    }
    struct Get {
        uint32_t Field, State;
    };
    // Field 0 reads its value; a cleared field above 0 reads as 4.
    for (const Get &g : {Get{0, 3}, Get{1, 2}, Get{2, 4}, Get{3, 4}, Get{5, 1}}) {
        SCOPED_TRACE(g.Field);
        uint32_t state = 0;
        ASSERT_EQ(KEP_SUCCESS, table.GetBypassMode(handle, g.Field, &state));
        EXPECT_EQ(g.State, state);
    }
    ASSERT_EQ(KEP_SUCCESS, table.SetBypassMode(handle, 0, 0));
    uint32_t state = 9;
    ASSERT_EQ(KEP_SUCCESS, table.GetBypassMode(handle, 0, &state));
    EXPECT_EQ(0u, state);
    EXPECT_EQ(KEP_INVALID_PARAMETER, table.SetBypassMode(handle, 6, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, table.SetBypassMode(handle, 0, 5));
    EXPECT_EQ(KEP_INVALID_PARAMETER, table.GetBypassMode(handle, 6, &state));
    EXPECT_EQ(KEP_INVALID_PARAMETER, table.GetBypassMode(handle, 0, nullptr));
    // The value and the flag.
    ASSERT_EQ(KEP_SUCCESS, table.SetBypassWatchdog(handle, 5));
    ASSERT_EQ(KEP_SUCCESS, table.SetBypassFlag(handle, true));
    EXPECT_EQ(KEP_INVALID_PARAMETER, table.SetBypassWatchdog(handle, 8));
    uint8_t flag = 0;
    uint32_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, table.GetBypassStatus(handle, &flag, &value));
    EXPECT_EQ(1u, flag);
    EXPECT_EQ(5u, value);
    ASSERT_EQ(KEP_SUCCESS, table.SetBypassFlag(handle, false));
    ASSERT_EQ(KEP_SUCCESS, table.GetBypassStatus(handle, &flag, &value));
    EXPECT_EQ(0u, flag);
    EXPECT_EQ(5u, value);
    // The fields set earlier are kept by the later sets.
    ASSERT_EQ(KEP_SUCCESS, table.GetBypassMode(handle, 1, &state));
    EXPECT_EQ(2u, state);
}

TEST_F(TeskDiagBypassTest, ClearingTheLogWalksBackAndRewritesItsEntries)
{
    TeskOpenedAdapter adapter(kBypassBus, 0, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    SimDevice *device = TeskSimDevice(kBypassBus);
    // Log base 0x20 (byte 1); valid entries 0, 1, 2 and 43 (bit 26: byte 3
    // bit 2), entry 42 ends the walk (bit 27: byte 3 bit 3).
    constexpr uint32_t kBase = 0x20;
    std::vector<uint8_t> eeprom(256, 0);
    eeprom[1] = kBase;
    auto put = [&](uint32_t entry, uint8_t byte3) {
        eeprom[kBase + 5 * entry] = static_cast<uint8_t>(0x10 + entry);
        eeprom[kBase + 5 * entry + 3] = byte3;
    };
    put(0, 0x04 | 0x30);
    put(1, 0x04);
    put(2, 0x04 | 0x80);
    put(43, 0x04 | 0x01);
    put(42, 0x0C);
    // Newest entry 2: the walk goes 2, 1, 0, then on at 43.
    SimFw10SetBypassLog(device, eeprom, 2);
    const size_t before = SimFw10BypassCommands(device).size();
    ASSERT_EQ(KEP_SUCCESS, Table(handle).ClearBypassLog(handle));
    const std::vector<uint32_t> all = SimFw10BypassCommands(device);
    ASSERT_GE(all.size() - before, 4u);
    const std::vector<uint32_t> written(all.end() - 4, all.end());
    auto rewrite = [&](uint32_t entry) {
        const uint32_t address = kBase + 5 * entry + 3;
        return 0xA0010000u | (address & 0xFF) << 8 | (eeprom[address] & 0xF7u);
    };
    // From the last entry remembered back to the newest.
    EXPECT_EQ((std::vector<uint32_t>{rewrite(43), rewrite(0), rewrite(1), rewrite(2)}), written);
    EXPECT_EQ(eeprom, SimFw10BypassEeprom(device));
    // A newest entry that is not valid: nothing is rewritten.
    SimFw10SetBypassLog(device, eeprom, 5);
    const size_t start = SimFw10BypassCommands(device).size();
    ASSERT_EQ(KEP_SUCCESS, Table(handle).ClearBypassLog(handle));
    for (size_t i = start; i < SimFw10BypassCommands(device).size(); i++) {
        EXPECT_EQ(0u, SimFw10BypassCommands(device)[i] & 0x00010000u) << i;
    }
}

TEST_F(TeskDiagBypassTest, WiringIsRecordedForTheSecondFunctionOnly)
{
    {
        TeskOpenedAdapter first(kBypassBus, 0, 0);
        ASSERT_EQ(KEP_SUCCESS, first.Status);
        EXPECT_FALSE(_KepTeskGetInterface(first.Handle)->Bypass.Present);
        EXPECT_NE(nullptr, Table(first.Handle).SetBypassMode);
    }
    TeskOpenedAdapter second(kBypassBus, 1, 0);
    ASSERT_EQ(KEP_SUCCESS, second.Status);
    const TESK_BYPASS_LAYOUT &layout = _KepTeskGetInterface(second.Handle)->Bypass;
    EXPECT_TRUE(layout.Present);
    EXPECT_EQ(32u, layout.Width);
    const uint32_t j23[8] = {0x1, 0x100, 0x20, 0x80, 0x8000, 0x20, 0x40, 0x4000};
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(j23[i], layout.Masks[i]) << i;
    }
    // Its device/function byte is 32: no bypass operations.
    EXPECT_EQ(nullptr, Table(second.Handle).SetBypassMode);
}

} // namespace
