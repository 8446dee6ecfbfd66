// Every 1-gigabit cable test leaves the PHY as it found it: the control,
// advertisement and 1000BASE-T control registers the port had (set here to
// values no reset gives), the MAC registers the test borrows, and no
// tester left running, after a bad cable and after a test that failed.
#include <cstring>
#include <string>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "devicegen_i.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

namespace {

// The standard registers a port's own settings live in.
constexpr uint32_t kRegControl = 0;
constexpr uint32_t kRegAdvertise = 4;
constexpr uint32_t kRegGigabitControl = 9;
// Advertised 100 Mb/s full duplex only, 1000 Mb/s full duplex only:
// neither the PHY's reset nor the adapter's sets them.
constexpr uint16_t kAdvertise = 0x0101;
constexpr uint16_t kGigabitControl = 0x0200;

// The MAC registers a cable test borrows: the receive control (the Nistrum
// captures through it) and the later m88 tester's control.
constexpr uint32_t kMacRctl = 0x0100;
constexpr uint32_t kMacVctControl = 0x0E14;

struct PhySnapshot {
    uint16_t Control = 0;
    uint16_t Advertise = 0;
    uint16_t GigabitControl = 0;
    uint32_t Rctl = 0;
    uint32_t VctControl = 0;
};

// The PHY's registers as the port's driver reads them, the MAC's from the device.
::testing::AssertionResult Take(KEP_ADAPTER_HANDLE Handle, SimDevice *Device, PhySnapshot *Snapshot)
{
    const bool read = KepReadPhyRegister16(Handle, kRegControl, &Snapshot->Control) == KEP_SUCCESS &&
                      KepReadPhyRegister16(Handle, kRegAdvertise, &Snapshot->Advertise) == KEP_SUCCESS &&
                      KepReadPhyRegister16(Handle, kRegGigabitControl, &Snapshot->GigabitControl) == KEP_SUCCESS &&
                      SimDeviceReadRegister(Device, kMacRctl, &Snapshot->Rctl) &&
                      SimDeviceReadRegister(Device, kMacVctControl, &Snapshot->VctControl);
    return read ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the registers cannot be read";
}

void ExpectSame(const PhySnapshot &Before, const PhySnapshot &After)
{
    EXPECT_EQ(Before.Control, After.Control) << "PHY control register";
    EXPECT_EQ(Before.Advertise, After.Advertise) << "advertisement register";
    EXPECT_EQ(Before.GigabitControl, After.GigabitControl) << "1000BASE-T control register";
    EXPECT_EQ(Before.Rctl, After.Rctl) << "receive control";
    EXPECT_EQ(Before.VctControl, After.VctControl) << "MAC register 0x0E14";
}

// A port's tester and where it says it is still running.
struct TesterBusy {
    uint32_t Page;
    uint32_t Reg;
    uint16_t Busy;
};

struct AsFoundRow {
    const char *Name;
    uint8_t Port;
    const char *FailingFaults;  // a fault that fails the port's test
    // Whether the test resets the adapter, which gives the port a fresh
    // start's settings: what it leaves is then checked against those.
    bool ResetsAdapter;
    std::vector<TesterBusy> Testers;
};

const AsFoundRow kRows[] = {
    {"older m88", kPortM88Older, "q38.tdr_stuck = yes\n", false, {{0, 28, 0x8000}}},
    {"later m88", kPortM88Later, "q74.tdr_stuck = yes\n", false, {{7, 21, 0x0800}}},
    {"ZAV", kPortZav, "rux8.tdr_unsteady = yes\n", false, {{0, 29, 0xA000}}},
    {"Nistrum", kPortNistrum, "q36.tdr_capture_short = yes\n", true, {}},
    {"88EC022", kPortEc022, "q39.tdr_stuck = yes\n", true, {{5, 23, 0x8000}, {5, 28, 0x0080}}},
    {"Ath", kPortAth, "vog2.tdr_stuck = yes\n", true, {{0, 22, 0x0001}}},
    {"LSI", kPortLsi, "vog.tdr_stuck = yes\n", true, {{0, 30, 0x8000}, {0, 26, 0x8000}, {0, 18, 0x0004}}},
    {"LSI type 11", kPortLsiLater, "vogd.tdr_invalid = yes\n", true, {{0, 30, 0x8000}, {0, 26, 0x8000}, {0, 18, 0x0004}}},
    {"LSI type 13", kPortLsiQ64, "q64.tdr_invalid = analysis\n", true, {{0, 30, 0x8000}, {0, 26, 0x8000}, {0, 18, 0x0004}}},
    {"LSI indirect form", kPortLsiEx, "vog26.tdr_stuck = yes\n", true, {{0, 26, 0x8000}, {0, 18, 0x0004}}},
    {"Q67", kPortQ67, "q66.tdr_stuck = yes\n", true, {{5, 16, 0x8000}}},
};

} // namespace

class PhyAsFoundTest : public CableTdrTest {
protected:
    // Runs slot 44 on the port with its own settings in place; the status.
    KEP_STATUS RunAndCheck(const AsFoundRow &Row, const std::string &Cable, const std::string &Faults)
    {
        EXPECT_TRUE(StartPort(Row.Port, Cable, Faults));
        BROX_ADAPTER_NODE *node = Open(Row.Port);
        EXPECT_NE(nullptr, node);
        if (node == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        SimDevice *device = Device(Row.Port);
        EXPECT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, kRegAdvertise, kAdvertise));
        EXPECT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, kRegGigabitControl, kGigabitControl));
        uint32_t vct = 0;
        EXPECT_TRUE(SimDeviceReadRegister(device, kMacVctControl, &vct));
        EXPECT_TRUE(SimDeviceWriteRegister(device, kMacVctControl, vct | 1u));
        if (Row.ResetsAdapter) {
            EXPECT_EQ(KEP_SUCCESS, KepResetAdapter(handle));
        }
        PhySnapshot before;
        EXPECT_TRUE(Take(handle, device, &before));
        if (!Row.ResetsAdapter) {
            EXPECT_EQ(kAdvertise, before.Advertise);
            EXPECT_EQ(kGigabitControl, before.GigabitControl);
        }

        uint32_t quality = 0xFF;
        BROX_CABLE_QUALITY details = {};
        const KEP_STATUS status = BroxGetCableQuality(node, &quality, &details);

        PhySnapshot after;
        EXPECT_TRUE(Take(handle, device, &after));
        ExpectSame(before, after);
        for (const TesterBusy &tester : Row.Testers) {
            uint16_t value = 0xFFFF;
            EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, tester.Page, tester.Reg, &value));
            EXPECT_EQ(0, value & tester.Busy) << "page " << tester.Page << " register " << tester.Reg;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        return status;
    }
};

TEST_F(PhyAsFoundTest, AfterABadCableEachPhyIsLeftAsTheTestFoundIt)
{
    for (const AsFoundRow &row : kRows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(KEP_SUCCESS, RunAndCheck(row, "good@50, open@30, good@50, short@20", ""));
    }
}

TEST_F(PhyAsFoundTest, AfterAFailedTestEachPhyIsLeftAsTheTestFoundIt)
{
    for (const AsFoundRow &row : kRows) {
        SCOPED_TRACE(row.Name);
        const KEP_STATUS status = RunAndCheck(row, "open@40", row.FailingFaults);
        // The ZAV takes its last reading when none repeat: no failure of its own.
        if (row.Port != kPortZav) {
            EXPECT_NE(KEP_SUCCESS, status);
        }
    }
}
