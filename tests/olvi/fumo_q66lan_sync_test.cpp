// The server chipset LAN MAC's SW_FW_SYNC and the locks on it: a free
// resource taken under the hardware semaphore, a resource the firmware or
// another port holds retried 50 times 5 ms apart on the virtual clock and
// refused, the hardware semaphore refused at once, the release that clears
// only its bits (also when the hardware semaphore stays away), the masks of
// the PHY, MAC CSR and NVM locks, and the NVM lock given back when the
// EEPROM interface is not granted.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q66lan.h"
#include "fumo_q66lan_fixture.h"
#include "fumo_q66lan_model.h"
#include "kepdebugcategories.h"

namespace {

constexpr uint32_t kSwsm = Q66lanModel::kSwsm;
constexpr uint32_t kSync = Q66lanModel::kSync;
constexpr uint32_t kEecd = 0x10;

class FumoQ66lanSync : public Q66lanVirtualClockTest {};

TEST_F(FumoQ66lanSync, AFreeResourceIsTakenAndTheHardwareSemaphoreGivenBack)
{
    Q66lanModel model;
    model.Register(kSync) = 0x4;  // another resource already taken
    const uint64_t start = SimClockNow();
    ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_swfw_sync_Q66lan(&model.Hw(), FUMO_Q66LAN_SWFW_NVM));
    EXPECT_EQ(0x5u, model.Register(kSync));
    EXPECT_EQ(0u, model.Register(kSwsm) & 0x3) << "hardware semaphore released";
    EXPECT_EQ(start, SimClockNow()) << "no wait for a free resource";

    fumo_release_swfw_sync_Q66lan(&model.Hw(), FUMO_Q66LAN_SWFW_NVM);
    EXPECT_EQ(0x4u, model.Register(kSync)) << "only the released bit goes";
    EXPECT_EQ(0u, model.Register(kSwsm) & 0x3);
}

TEST_F(FumoQ66lanSync, AHeldResourceTimesOutAfter50AttemptsAndIsNotTaken)
{
    const struct {
        const char *Name;
        uint32_t Held;       // software bits already set
        uint32_t Firmware;   // firmware bits
        uint16_t Mask;
    } rows[] = {
        {"firmware holds the NVM", 0, 0x10000, FUMO_Q66LAN_SWFW_NVM},
        {"firmware holds the MAC CSR", 0, 0x80000, FUMO_Q66LAN_SWFW_MAC_CSR},
        {"software of the other port holds PHY 0", 0x2, 0, FUMO_Q66LAN_SWFW_PHY0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Q66lanModel model;
        model.Register(kSync) = row.Held;
        model.HoldFirmware(row.Firmware);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_swfw_sync_Q66lan(&model.Hw(), row.Mask));
        const uint64_t waited = SimClockNow() - start;
        EXPECT_GE(waited, 50u * 5u * 1000000u) << "50 attempts, 5 ms apart";
        EXPECT_LT(waited, 51u * 5u * 1000000u);
        EXPECT_EQ(row.Held, model.Register(kSync)) << "nothing taken";
        EXPECT_EQ(0u, model.SyncTakes());
        EXPECT_EQ(0u, model.Register(kSwsm) & 0x3) << "hardware semaphore given back";
        EXPECT_NE(std::string::npos,
                  debug.Text().find("fumo_acquire_swfw_sync_Q66lan: Driver can't access resource, SW_FW_SYNC timeout.\n"));
    }
}

TEST_F(FumoQ66lanSync, NoHardwareSemaphoreRefusesAtOnceAndTheReleaseStillClears)
{
    Q66lanModel model;
    model.HoldSmbi(true);
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_swfw_sync_Q66lan(&model.Hw(), FUMO_Q66LAN_SWFW_PHY1));
    EXPECT_EQ(0u, model.Register(kSync));
    EXPECT_TRUE(model.WritesTo(kSync).empty());

    // A bit taken before the semaphore went away is still cleared.
    model.Register(kSync) = 0x9;
    fumo_release_swfw_sync_Q66lan(&model.Hw(), FUMO_Q66LAN_SWFW_MAC_CSR);
    EXPECT_EQ(0x1u, model.Register(kSync));
}

TEST_F(FumoQ66lanSync, EachLockTakesItsOwnBit)
{
    const struct {
        const char *Name;
        uint16_t LanId;
        int32_t (*Acquire)(fumo_hw *);
        void (*Release)(fumo_hw *);
        uint32_t Bit;
    } rows[] = {
        {"PHY of function 0", 0, fumo_acquire_phy_Q66lan, fumo_release_phy_Q66lan, 0x2},
        {"PHY of function 1", 1, fumo_acquire_phy_Q66lan, fumo_release_phy_Q66lan, 0x4},
        {"MAC CSR", 1, fumo_acquire_mac_csr_Q66lan, fumo_release_mac_csr_Q66lan, 0x8},
        {"MAC CSR of function 0", 0, fumo_acquire_mac_csr_Q66lan, fumo_release_mac_csr_Q66lan, 0x8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Q66lanModel model;
        model.Hw().bus.func = row.LanId;
        ASSERT_EQ(FUMO_SUCCESS, row.Acquire(&model.Hw()));
        EXPECT_EQ(row.Bit, model.Register(kSync));
        row.Release(&model.Hw());
        EXPECT_EQ(0u, model.Register(kSync));
        // The firmware's copy of the same resource blocks it.
        model.HoldFirmware(row.Bit << 16);
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, row.Acquire(&model.Hw()));
        EXPECT_EQ(0u, model.Register(kSync));
    }
}

TEST_F(FumoQ66lanSync, TheNvmLockTakesTheInterfaceAndGivesBothBack)
{
    Q66lanModel model;
    fumo_hw &hw = model.Hw();
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q66lan(&hw));
    // The interface grants at once.
    model.Register(kEecd) = 0x80;
    ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_nvm_Q66lan(&hw));
    EXPECT_EQ(0x1u, model.Register(kSync));
    EXPECT_NE(0u, model.Register(kEecd) & 0x40) << "interface requested";
    fumo_release_nvm_Q66lan(&hw);
    EXPECT_EQ(0u, model.Register(kSync));
    EXPECT_EQ(0u, model.Register(kEecd) & 0x40) << "request dropped";

    // No grant: the NVM bit is given back and the generic status returned.
    model.Register(kEecd) = 0;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_acquire_nvm_Q66lan(&hw));
    EXPECT_EQ(0u, model.Register(kSync));
    EXPECT_EQ(0u, model.Register(kEecd) & 0x40);

    // The firmware holds the NVM: the interface is never asked for.
    model.HoldFirmware(0x10000);
    model.ClearLogs();
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_nvm_Q66lan(&hw));
    EXPECT_TRUE(model.WritesTo(kEecd).empty());
}

} // namespace
