// The line-loopback test against a PHY that loops the line: a 1-gigabit
// port whose PHY has the line-loopback register is cabled to a Q64 port;
// while the test runs on the first port (its link change seen), every frame
// the far port sends comes back to it byte for byte; after the stop the
// register's bit is clear and nothing comes back. A PHY that keeps the bit
// but does not loop sends nothing back; on a port whose PHY has no such
// register the test ends at the first link change with the access layer's
// "not implemented".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "broxeng_feature.h"
#include "debug_capture.h"
#include "diag_engine_fixture.h"
#include "keplink.h"
#include "sim_fw1_phy.h"
#include "sim_fw_cable.h"

namespace {

constexpr uint32_t kDebugLinkChange = 0x2000u;
constexpr uint16_t kLineLoopbackBit = 0x4000;
constexpr uint32_t kRounds = 4;
constexpr uint32_t kPhyAddress = 1; // the description's default

// A port with a line-loopback PHY and where its register sits.
struct LinePort {
    uint32_t MacType;
    uint8_t Bus;
    uint32_t Page;
    uint32_t Reg;
};
constexpr LinePort kLinePorts[] = {
    {fumo_Q38, 0x61, 0, 20},  // the m88 PHY of MAC id 30
    {fumo_Q39, 0x62, 2, 21},  // the STV PHY
    {fumo_Q66lan, 0x63, 2, 21},  // the Q67 PHY
};
// The far ends: the Q64 cabled to each line port.
constexpr DiagAdapter kFarEnds[] = {
    {DiagFamily::Gigabit1, "far0", 0x71},
    {DiagFamily::Gigabit1, "far1", 0x72},
    {DiagFamily::Gigabit1, "far2", 0x73},
};

bool LineBit(const LinePort &Port, SimDevice *Device)
{
    uint16_t value = 0;
    EXPECT_TRUE(SimFw1PhyRegister(Device, kPhyAddress, Port.Page, Port.Reg, &value));
    return (value & kLineLoopbackBit) != 0;
}

// Sends one frame from the far port to itself over the cable and tells
// whether it came back as it was sent.
bool ComesBack(BROX_ADAPTER_NODE *Far, uint8_t Seed)
{
    BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
    const uint32_t length = DiagRoundTripLength(Seed);
    std::vector<uint8_t> sent = DiagFrame(Far->MacAddress, length, Seed);
    std::vector<uint8_t> copy = sent;
    EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Far, &parameters, 0, copy.data(), length, nullptr));
    // The cable carries a frame as it is sent: none waiting now is none at
    // all (and spares the receive poll its time-out).
    uint32_t waiting = 0;
    (void)KepGetReceiveResourceCountOnQueue(Far->AdapterHandle, 0, &waiting);
    if (waiting == 0) {
        return false;
    }
    std::vector<uint8_t> buffer(16384);
    uint32_t received = static_cast<uint32_t>(buffer.size());
    int32_t stop = 0;
    const KEP_STATUS status = _BroxPollForAndReceivePacket(Far, &parameters, 0, buffer.data(), &received, &stop, nullptr);
    buffer.resize(received);
    return status == KEP_SUCCESS && buffer == sent;
}

// The test's callback: each run the far port sends a frame and looks for
// it, and the line port's bit is noted; at the end of the first run the far
// port links again (the start of the test took the reset's link changes
// with it), so the link goes down and up while the test runs; after
// kRounds runs the test is stopped.
struct FarRounds {
    BROX_ADAPTER_NODE *Far;
    const LinePort *Port;
    SimDevice *Line;
    SimDevice *FarPort;
    int32_t *Stop;
    std::vector<bool> Back;
    std::vector<bool> Bit;
    static void Run(void *Argument)
    {
        auto *self = static_cast<FarRounds *>(Argument);
        self->Bit.push_back(LineBit(*self->Port, self->Line));
        self->Back.push_back(ComesBack(self->Far, static_cast<uint8_t>(self->Back.size() + 3)));
        if (self->Back.size() == 1) {
            SimFwCableReset(self->FarPort);
        }
        if (self->Back.size() == kRounds) {
            *self->Stop = BROX_STOP_NOW;
        }
    }
};

// The port links again at the start of the first run; then as StopAfter.
struct Relink {
    SimDevice *Device;
    StopAfter Stopper;
    bool Done;
    static void Run(void *Argument)
    {
        auto *self = static_cast<Relink *>(Argument);
        if (!self->Done) {
            self->Done = true;
            SimFwCableReset(self->Device);
        }
        StopAfter::Run(&self->Stopper);
    }
};

class DiagLineLoopback : public DiagSimAdapters {
protected:
    void StartHost(const std::string &Faults = std::string())
    {
        std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
        for (size_t i = 0; i < std::size(kLinePorts); i++) {
            char adapters[512];
            std::snprintf(adapters, sizeof adapters,
                          "\n[adapter line%zu]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02X:00.0\ndevice = 0x%04X\n"
                          "proc_listed = yes\ncable_to = %s\n"
                          "\n[adapter %s]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02X:00.0\ndevice = 0x%04X\n"
                          "proc_listed = yes\n",
                          i, kLinePorts[i].Bus, DeviceIdOf(kLinePorts[i].MacType), kFarEnds[i].Name,
                          kFarEnds[i].Name, kFarEnds[i].Bus, DeviceIdOf(fumo_Q64));
            text += adapters;
        }
        if (!Faults.empty()) {
            text += "\n[faults]\n" + Faults;
        }
        ASSERT_TRUE(session_.Start(text));
    }

    // Runs the line-loopback test on line port I while its far end sends.
    FarRounds Run(size_t I, int32_t *Stop, KEP_STATUS *Result)
    {
        const LinePort &port = kLinePorts[I];
        BROX_ADAPTER_NODE *line = OpenBare({DiagFamily::Gigabit1, "line", port.Bus});
        BROX_ADAPTER_NODE *far = OpenOnWire(kFarEnds[I], true);
        FarRounds rounds = {far, &port, Device(port.Bus), Device(kFarEnds[I].Bus), Stop, {}, {}};
        line->TxRxCallback = {250, FarRounds::Run, 0, &rounds};
        KEP_LINK_SETTINGS settings = {};
        settings.AutoNegEnabled = 1;
        *Result = _BroxGenericTestLineLoopback(line, &settings, Stop);
        line->TxRxCallback = {};
        return rounds;
    }
};

TEST_F(DiagLineLoopback, FramesFromTheCableComeBackWhileTheTestRuns)
{
    ASSERT_NO_FATAL_FAILURE(StartHost());
    for (size_t i = 0; i < std::size(kLinePorts); i++) {
        SCOPED_TRACE(i);
        DebugCapture capture(kDebugLinkChange);
        int32_t stop = 0;
        KEP_STATUS result = 1;
        const FarRounds rounds = Run(i, &stop, &result);
        EXPECT_EQ(KEP_SUCCESS, result);
        EXPECT_NE(std::string::npos, capture.Text().find("Link changed interrupt - querying\n"));
        // The first round runs before the link change was seen: the line
        // port's own receive path takes that frame.
        EXPECT_EQ((std::vector<bool>{false, true, true, true}), rounds.Bit);
        EXPECT_EQ((std::vector<bool>{false, true, true, true}), rounds.Back);
        EXPECT_FALSE(LineBit(kLinePorts[i], Device(kLinePorts[i].Bus)));
        EXPECT_FALSE(ComesBack(peer_.get(), 40));
    }
}

TEST_F(DiagLineLoopback, APhyThatIgnoresTheBitSendsNothingBack)
{
    ASSERT_NO_FATAL_FAILURE(StartHost("line0.line_loopback_ignored = yes\n"));
    int32_t stop = 0;
    KEP_STATUS result = 1;
    const FarRounds rounds = Run(0, &stop, &result);
    EXPECT_EQ(KEP_SUCCESS, result);
    EXPECT_EQ((std::vector<bool>{false, true, true, true}), rounds.Bit);
    EXPECT_EQ(std::vector<bool>(kRounds, false), rounds.Back);
}

// The far port's Q64 has no line-loopback register: the first link change
// ends the test with 0xC86A0003, the stop flag never set.
TEST_F(DiagLineLoopback, APortWithoutTheRegisterEndsAtTheFirstLinkChange)
{
    ASSERT_NO_FATAL_FAILURE(StartHost());
    BROX_ADAPTER_NODE *far = OpenBare(kFarEnds[0]);
    DebugCapture capture(kDebugLinkChange);
    KEP_LINK_SETTINGS settings = {};
    settings.AutoNegEnabled = 1;
    // The far port links again at the first run; a test that would run for
    // ever is stopped after 20 runs.
    int32_t stop = 0;
    Relink relink = {Device(kFarEnds[0].Bus), {&stop, 20}, false};
    far->TxRxCallback = {250, Relink::Run, 0, &relink};
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxGenericTestLineLoopback(far, &settings, &stop));
    EXPECT_EQ(0, stop);
    far->TxRxCallback = {};
    const std::string text = capture.Text();
    const std::string line = "Link changed interrupt - querying\n";
    EXPECT_NE(std::string::npos, text.find(line));
    EXPECT_EQ(std::string::npos, text.find(line, text.find(line) + 1));
}

} // namespace
