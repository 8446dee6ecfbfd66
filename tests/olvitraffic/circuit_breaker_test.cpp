// The manageability circuit-breaker test through the library's entry of its
// slot, on a LOM chipset (the breaker behind the indirect window) and on
// the Q60 (the breaker in the register file): the looped frames are
// matched, taken from the host and passed on as the three passes expect;
// each broken breaker fails the test; the breaker is cleared and the link
// settings are back afterwards. The Q60's walk of the breaker's cells.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxsupport.h"
#include "debug_capture.h"
#include "fumo_mac_type.h"
#include "kepbytes.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_breaker.h"
#include "olvi_devids.h"
#include "olvitraffic_fixture.h"

namespace {

const OlviTrafficAdapter kQ60Breaker = {"q60cb", fumo_Q60, 0x36, KEP_MAC_TYPE_1G_63,
                                        OLVI_DEVICE_ID_Q60_CIRCUIT_BREAKER};
const OlviTrafficAdapter kQ60Plain = {"q60", fumo_Q60, 0x37, KEP_MAC_TYPE_1G_63, 0x1EE0};

class OlviCircuitBreaker : public OlviTrafficTest {
protected:
    void StartHost(const std::string &Faults = std::string())
    {
        StartWith({&kOlviQ36, &kOlviQ61, &kOlviLom, &kQ60Breaker, &kQ60Plain}, Faults);
    }
    static KEP_STATUS RunBreaker(BROX_ADAPTER_NODE *Node) { return BroxCallLaterMacTest(Node, 0, 0, 0, 0, 0); }
};

// Every cell the configuration writes, read back through the breaker's road.
void ExpectBreakerCleared(BROX_ADAPTER_NODE *Node)
{
    const OLVI_CIRCUIT_BREAKER_SET *set = _BroxOlviCircuitBreakerSetOf(KepGetMacType(Node->AdapterHandle));
    ASSERT_NE(nullptr, set);
    const uint32_t cells[][2] = {{0, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {6, 0}, {7, 0}, {12, 0}, {14, 0}, {15, 0}};
    for (const auto &cell : cells) {
        const uint32_t offset = set->Address[cell[0]] + cell[1] * set->Stride;
        uint32_t value = 0xDEADBEEFu;
        ASSERT_EQ(KEP_SUCCESS, set->Read(Node->AdapterHandle, offset, &value));
        EXPECT_EQ(0u, value) << std::hex << "register 0x" << offset;
    }
}

struct BreakerCase {
    const char *Name;
    const OlviTrafficAdapter *Adapter;
    const char *Fault;  // the switch's name and value, without the adapter
    KEP_STATUS Expected;
};

class OlviCircuitBreakerRun : public OlviCircuitBreaker, public ::testing::WithParamInterface<BreakerCase> {};

TEST_P(OlviCircuitBreakerRun, FiltersTheLoopedFramesAndLeavesNothingBehind)
{
    const BreakerCase &row = GetParam();
    const std::string faults = row.Fault[0] != '\0' ? std::string(row.Adapter->Name) + "." + row.Fault + "\n" : "";
    ASSERT_NO_FATAL_FAILURE(StartHost(faults));
    BROX_ADAPTER_NODE *node = Open(*row.Adapter);
    ASSERT_NE(nullptr, node);
    KEP_LINK_SETTINGS before = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node->AdapterHandle, &before));
    EXPECT_EQ(row.Expected, RunBreaker(node));
    // Frames went through the port unless the test found no breaker.
    if (row.Expected == BROX_STATUS_TEST_NOT_SUPPORTED) {
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    } else {
        EXPECT_GT(node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT], 0u);
    }
    ExpectBreakerCleared(node);
    // The port is out of loopback, with the link settings it had.
    KEP_LINK_STATE state = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(node->AdapterHandle, &state));
    EXPECT_EQ(KEP_LOOPBACK_NONE, KepGetLe32(state.Bytes + KEP_LINK_STATE_OFFSET_LOOPBACK));
    KEP_LINK_SETTINGS after = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node->AdapterHandle, &after));
    EXPECT_EQ(before.AutoNegEnabled, after.AutoNegEnabled);
    EXPECT_EQ(before.AutoNegAdvertisedSpeedDuplex, after.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(before.ForcedSpeedDuplex, after.ForcedSpeedDuplex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OlviCircuitBreakerRun,
    ::testing::Values(
        BreakerCase{"LomHealthy", &kOlviLom, "", KEP_SUCCESS},
        BreakerCase{"Q60Healthy", &kQ60Breaker, "", KEP_SUCCESS},
        // No rule matches: the second pass sees no frame taken.
        BreakerCase{"LomNeverMatches", &kOlviLom, "cb_no_match = yes", BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED},
        BreakerCase{"Q60NeverMatches", &kQ60Breaker, "cb_no_match = yes", BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED},
        // Every rule matches: the first pass's packet is matched too.
        BreakerCase{"LomMatchesAll", &kOlviLom, "cb_match_all = yes", BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED},
        BreakerCase{"Q60MatchesAll", &kQ60Breaker, "cb_match_all = yes", BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED},
        // The taken frames reach the host all the same.
        BreakerCase{"LomTakesNothing", &kOlviLom, "cb_no_take = yes", BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED},
        BreakerCase{"Q60TakesNothing", &kQ60Breaker, "cb_no_take = yes", BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED},
        // The control register keeps no enable bit: the LOM has no breaker.
        BreakerCase{"LomControlStuck", &kOlviLom, "cb_cell_stuck = 0x1000", BROX_STATUS_TEST_NOT_SUPPORTED}),
    [](const ::testing::TestParamInfo<BreakerCase> &info) { return std::string(info.param.Name); });

// A traffic run that fails ends the test with its status once the pass's
// counters were checked; the breaker and the link are restored all the same.
KEP_STATUS FailingRun(BROX_ADAPTER_NODE *, BROX_TXRX_PARAMETERS *, const uint8_t *, uint32_t, const uint8_t *,
                      int32_t *)
{
    return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
}

TEST_F(OlviCircuitBreaker, AFailedTrafficRunEndsTheTestWithItsStatus)
{
    ASSERT_NO_FATAL_FAILURE(StartHost());
    BROX_ADAPTER_NODE *node = Open(kOlviLom);
    ASSERT_NE(nullptr, node);
    node->Functions.FuncTransmitAndReceiveSamePacket = FailingRun;
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, RunBreaker(node));
    ExpectBreakerCleared(node);
    KEP_LINK_STATE state = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(node->AdapterHandle, &state));
    EXPECT_EQ(KEP_LOOPBACK_NONE, KepGetLe32(state.Bytes + KEP_LINK_STATE_OFFSET_LOOPBACK));
}

TEST_F(OlviCircuitBreaker, PortsWithoutABreakerAreNotSupported)
{
    ASSERT_NO_FATAL_FAILURE(StartHost());
    // MAC id 64 has the slot but no breaker; a Q60 whose manageability does not report it.
    for (const OlviTrafficAdapter *adapter : {&kOlviQ61, &kQ60Plain}) {
        BROX_ADAPTER_NODE *node = Open(*adapter);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncLaterMacTest) << adapter->Name;
        EXPECT_EQ(BROX_STATUS_TEST_NOT_SUPPORTED, RunBreaker(node)) << adapter->Name;
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]) << adapter->Name;
    }
    // Below MAC id 50 the slot stays empty.
    BROX_ADAPTER_NODE *older = Open(kOlviQ36);
    ASSERT_NE(nullptr, older);
    EXPECT_EQ(nullptr, older->Functions.FuncLaterMacTest);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, RunBreaker(older));
}

TEST_F(OlviCircuitBreaker, AQ60ReportingTheBreakerRunsTheTest)
{
    ASSERT_NO_FATAL_FAILURE(StartHost());
    BROX_ADAPTER_NODE *node = Open(kQ60Plain);
    ASSERT_NE(nullptr, node);
    // Bit 3 of 0x5B84: the manageability reports its circuit breaker.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, 0x5B84, 0x8));
    EXPECT_EQ(KEP_SUCCESS, RunBreaker(node));
    ExpectBreakerCleared(node);
}

struct RegisterCase {
    const char *Name;
    const OlviTrafficAdapter *Adapter;
    const char *Fault;
    KEP_STATUS Expected;
    const char *Line;  // a line the test logs, or empty
};

class OlviCircuitBreakerRegisters : public OlviCircuitBreaker,
                                    public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(OlviCircuitBreakerRegisters, EveryCellHoldsItsBits)
{
    const RegisterCase &row = GetParam();
    const std::string faults = row.Fault[0] != '\0' ? std::string(row.Adapter->Name) + "." + row.Fault + "\n" : "";
    ASSERT_NO_FATAL_FAILURE(StartHost(faults));
    BROX_ADAPTER_NODE *node = Open(*row.Adapter);
    ASSERT_NE(nullptr, node);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected, _BroxQ60TestCircuitBreakerRegisters(node));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering Gigabit Q60 Circuit Breaker Register Test\n"));
    if (row.Line[0] != '\0') {
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text;
    } else {
        EXPECT_EQ(std::string::npos, text.find("not expected value")) << text;
    }
    // The walk left the cells with the second pattern's bits and, on the
    // breaker part, the breaker off again.
    uint32_t control = 0xFFFFFFFFu;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, 0xA000, &control));
    EXPECT_EQ(0u, control & 0x3u);
    if (row.Expected == KEP_SUCCESS) {
        uint32_t last = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, 0xAF40 + 30 * 4, &last));
        EXPECT_EQ(0x00000AAAu, last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OlviCircuitBreakerRegisters,
    ::testing::Values(
        RegisterCase{"Healthy", &kQ60Breaker, "", KEP_SUCCESS, ""},
        RegisterCase{"CellLosesWrites", &kQ60Breaker, "cb_cell_stuck = 0xA8C4", BROX_STATUS_REGISTER_TEST_FAILED,
                     "Offset 0x0000a8c4 not expected value. Expected = 0x55555555, Register = 0x00000000\n"},
        RegisterCase{"FixedBitLost", &kQ60Breaker, "cb_cell_stuck = 0xAC7C", BROX_STATUS_REGISTER_TEST_FAILED,
                     "Offset 0x0000ac7c not expected value. Expected = 0x00000005, Register = 0x00000001\n"},
        // A Q60 whose manageability does not report the breaker: no walk.
        RegisterCase{"BreakerNotReported", &kQ60Plain, "", BROX_STATUS_REGISTER_TEST_FAILED, ""}),
    [](const ::testing::TestParamInfo<RegisterCase> &info) { return std::string(info.param.Name); });

} // namespace
