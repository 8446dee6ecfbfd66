// Software/firmware semaphores against a register file whose other owners
// (another driver, the firmware) hold bits for a while or for ever: the
// retries and time-outs on the virtual clock, the forced release of stale
// bits, and that every semaphore taken inside a routine is given back.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "tesk_api.h"
#include "tesk_fake_device.h"
#include "tesk_host_if.h"
#include "tesk_semaphore.h"

namespace {

constexpr uint16_t kJ23 = 0x10FB;
constexpr uint16_t kJ46 = 0x1528;
constexpr uint16_t kJ47 = 0x1563;
constexpr uint16_t kJ47EM_x = 0x15AD;
constexpr uint16_t kJ47EM_a = 0x15C8;

bool Contains(const std::string &text, const char *line) { return text.find(line) != std::string::npos; }

TEST(TeskEepromSemaphore, HeldByAnotherDriver)
{
    struct Case {
        const char *Name;
        uint64_t HoldMs;
        bool RefuseSwesmbi;
        int32_t Expected;
        uint64_t MinMs, MaxMs;   // virtual time the attempt took
        const char *Line;        // a log line it must write (or null)
    };
    const Case cases[] = {
        {"free", 0, false, TESK_SUCCESS, 0, 0, nullptr},
        {"held for 30 ms", 30, false, TESK_SUCCESS, 30, 31, nullptr},
        // 2000 reads 50 us apart, then one more look after clearing the bits.
        {"held for ever", kHoldForever, false, TESK_ERR_EEPROM, 100, 101,
         "tesk_get_eeprom_semaphore: Software semaphore SMBI between device drivers not granted.\n\n"},
        {"SWESMBI never sticks", 0, true, TESK_ERR_EEPROM, 100, 101,
         "tesk_get_eeprom_semaphore: SWESMBI Software EEPROM semaphore not granted.\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(kJ23);
        if (c.HoldMs != 0) {
            d.HoldSmbi(c.HoldMs);
        }
        d.RefuseSwesmbi = c.RefuseSwesmbi;
        EXPECT_EQ(c.Expected, tesk_get_eeprom_semaphore(d.Hw()));
        EXPECT_GE(d.ElapsedMs(), c.MinMs);
        EXPECT_LE(d.ElapsedMs(), c.MaxMs);
        if (c.Expected == TESK_SUCCESS) {
            EXPECT_EQ(TESK_SWSM_SMBI | TESK_SWSM_SWESMBI, d.Swsm());
            tesk_release_eeprom_semaphore(d.Hw());
        }
        // Given back on every path (a failed attempt clears what it took).
        EXPECT_EQ(0u, d.Swsm() & (TESK_SWSM_SMBI | TESK_SWSM_SWESMBI));
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
    }
}

TEST(TeskEepromSemaphore, WritableSemaphoreRegisterIsNeverTouched)
{
    TeskFakeDevice d(kJ46);
    d.Hw()->mac.semaphore_register_writable = true;
    d.HoldSmbi(kHoldForever);
    const size_t before = d.AccessCount();
    EXPECT_EQ(TESK_SUCCESS, tesk_get_eeprom_semaphore(d.Hw()));
    tesk_release_eeprom_semaphore(d.Hw());
    EXPECT_EQ(before, d.AccessCount());
}

TEST(TeskSwFwSyncGeneric, AcquireAgainstBitsHeldElsewhere)
{
    struct Case {
        const char *Name;
        uint32_t Mask;
        uint32_t HeldBits;
        uint64_t HoldMs;
        int32_t Expected;
        uint64_t MinMs, MaxMs;
        uint32_t SyncAfter; // SW_FW_SYNC after the attempt
    };
    const Case cases[] = {
        {"free", TESK_GSSR_EEP_SM, 0, 0, TESK_SUCCESS, 0, 0, TESK_GSSR_EEP_SM},
        {"other resources stay as they are", TESK_GSSR_PHY0_SM, TESK_GSSR_EEP_SM << 5, kHoldForever, TESK_SUCCESS, 0,
         0, TESK_GSSR_PHY0_SM | (TESK_GSSR_EEP_SM << 5)},
        {"firmware holds it for 40 ms", TESK_GSSR_EEP_SM, TESK_GSSR_EEP_SM << 5, 40, TESK_SUCCESS, 40, 46,
         TESK_GSSR_EEP_SM},
        {"other software holds it for 12 ms", TESK_GSSR_PHY1_SM, TESK_GSSR_PHY1_SM, 12, TESK_SUCCESS, 12, 16,
         TESK_GSSR_PHY1_SM},
        // 200 attempts 5 ms apart, then the stale firmware bit is cleared and
        // the attempt still fails.
        {"firmware holds it for ever", TESK_GSSR_EEP_SM, TESK_GSSR_EEP_SM << 5, kHoldForever, TESK_ERR_SWFW_SYNC,
         1005, 1010, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ23);
        if (c.HeldBits != 0) {
            d.HoldSyncBits(c.HeldBits, c.HoldMs);
        }
        EXPECT_EQ(c.Expected, tesk_acquire_swfw_semaphore(d.Hw(), c.Mask));
        EXPECT_GE(d.ElapsedMs(), c.MinMs);
        EXPECT_LE(d.ElapsedMs(), c.MaxMs);
        EXPECT_EQ(c.SyncAfter, d.Reg(TESK_GSSR));
        EXPECT_EQ(0u, d.Swsm() & (TESK_SWSM_SMBI | TESK_SWSM_SWESMBI));
    }
}

TEST(TeskSwFwSyncGeneric, ReleaseClearsOnlyTheMask)
{
    TeskFakeDevice d(kJ23);
    ASSERT_EQ(TESK_SUCCESS, tesk_acquire_swfw_semaphore(d.Hw(), TESK_GSSR_EEP_SM));
    ASSERT_EQ(TESK_SUCCESS, tesk_acquire_swfw_semaphore(d.Hw(), TESK_GSSR_SW_MNG_SM));
    EXPECT_EQ(TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM, d.Reg(TESK_GSSR));
    tesk_release_swfw_semaphore(d.Hw(), TESK_GSSR_EEP_SM);
    EXPECT_EQ(TESK_GSSR_SW_MNG_SM, d.Reg(TESK_GSSR));
    tesk_release_swfw_semaphore(d.Hw(), TESK_GSSR_SW_MNG_SM);
    EXPECT_EQ(0u, d.Reg(TESK_GSSR));
    EXPECT_EQ(0u, d.Swsm());
}

TEST(TeskSwFwSyncGeneric, SemaphoreNotGrantedIsBusy)
{
    TeskFakeDevice d(kJ23);
    d.HoldSmbi(kHoldForever);
    EXPECT_EQ(TESK_ERR_SWFW_SYNC, tesk_acquire_swfw_semaphore(d.Hw(), TESK_GSSR_EEP_SM));
    // One refused semaphore ends the attempt: no SW_FW_SYNC access.
    EXPECT_EQ(0u, d.ReadsOf(TESK_GSSR));
    EXPECT_TRUE(d.WritesTo(TESK_GSSR).empty());
}

TEST(TeskSwFwSyncJ46, AcquireAgainstBitsHeldElsewhere)
{
    struct Case {
        const char *Name;
        uint16_t Device;
        uint32_t Mask;
        uint32_t HeldBits;
        uint64_t HoldMs;
        int32_t Expected;
        uint64_t MinMs, MaxMs;
        uint32_t SyncAfter;
        const char *Line;
    };
    const Case cases[] = {
        {"free", kJ46, TESK_GSSR_EEP_SM, 0, 0, TESK_SUCCESS, 0, 0, TESK_GSSR_EEP_SM, nullptr},
        // The NVM request also waits for firmware's NVM-busy bit 0x10.
        {"firmware NVM-busy for 25 ms", kJ46, TESK_GSSR_EEP_SM, 0x10, 25, TESK_SUCCESS, 25, 31, TESK_GSSR_EEP_SM,
         nullptr},
        // Firmware's I2C bits sit two positions above software's.
        {"firmware I2C bit for 10 ms", kJ47, TESK_GSSR_I2C0_SM, TESK_GSSR_I2C0_SM << 2, 10, TESK_SUCCESS, 10, 16,
         TESK_GSSR_I2C0_SM, nullptr},
        // Firmware that never lets go is overridden after 200 tries below J47 ...
        {"J46 firmware holds for ever", kJ46, TESK_GSSR_PHY0_SM, TESK_GSSR_PHY0_SM << 5, kHoldForever, TESK_SUCCESS,
         1005, 1010, TESK_GSSR_PHY0_SM | (TESK_GSSR_PHY0_SM << 5), nullptr},
        // ... and after 1000 from J47 on.
        {"J47 firmware holds for ever", kJ47, TESK_GSSR_PHY0_SM, TESK_GSSR_PHY0_SM << 5, kHoldForever, TESK_SUCCESS,
         5005, 5010, TESK_GSSR_PHY0_SM | (TESK_GSSR_PHY0_SM << 5), nullptr},
        // Stale software bits are cleared and the attempt fails.
        {"other software holds for ever", kJ46, TESK_GSSR_EEP_SM, TESK_GSSR_EEP_SM | TESK_GSSR_MAC_CSR_SM,
         kHoldForever, TESK_ERR_SWFW_SYNC, 1000, 1010, 0,
         "tesk_acquire_swfw_sync_J46: Resource not released by other SW, returning TESK_ERR_SWFW_SYNC\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(c.Device);
        if (c.HeldBits != 0) {
            d.HoldSyncBits(c.HeldBits, c.HoldMs);
        }
        EXPECT_EQ(c.Expected, tesk_acquire_swfw_semaphore(d.Hw(), c.Mask));
        EXPECT_GE(d.ElapsedMs(), c.MinMs);
        EXPECT_LE(d.ElapsedMs(), c.MaxMs);
        // The register semaphore is given back on every path.
        EXPECT_EQ(c.SyncAfter, d.Sync());
        EXPECT_EQ(0u, d.Swsm() & TESK_SWSM_SMBI);
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
    }
}

TEST(TeskSwFwSyncJ46, RegisterSemaphoreRefused)
{
    struct Case {
        const char *Name;
        bool HoldSmbi;
        bool HoldRegsmp;
        const char *Line;
    };
    const Case cases[] = {
        {"SMBI", true, false, "tesk_get_swfw_sync_semaphore: Software semaphore SMBI between device drivers not granted."},
        {"REGSMP", false, true, "tesk_get_swfw_sync_semaphore: REGSMP Software NVM semaphore not granted."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(kJ46);
        if (c.HoldSmbi) {
            d.HoldSmbi(kHoldForever);
        }
        d.HoldRegsmp = c.HoldRegsmp;
        EXPECT_EQ(TESK_ERR_SWFW_SYNC, tesk_acquire_swfw_semaphore(d.Hw(), TESK_GSSR_EEP_SM));
        const std::string text = capture.Text();
        EXPECT_TRUE(Contains(text, c.Line));
        EXPECT_TRUE(Contains(text, "Failed to get NVM access and register semaphore, returning TESK_ERR_SWFW_SYNC"));
        EXPECT_EQ(0u, d.Sync() & TESK_GSSR_EEP_SM);
        // A REGSMP refusal gives the SMBI it took back.
        EXPECT_EQ(0u, d.Swsm() & TESK_SWSM_SMBI);
    }
}

TEST(TeskSwFwSyncJ46, ReleaseClearsTheSoftwareBitsOfItsClass)
{
    struct Case {
        const char *Name;
        uint32_t Before;
        uint32_t Mask;
        uint32_t After;
    };
    const Case cases[] = {
        {"NVM bit", TESK_GSSR_EEP_SM | TESK_GSSR_PHY0_SM, TESK_GSSR_EEP_SM, TESK_GSSR_PHY0_SM},
        {"I2C request clears its own I2C bit", TESK_GSSR_I2C_MASK | TESK_GSSR_SW_MNG_SM,
         TESK_GSSR_SW_MNG_SM | TESK_GSSR_I2C0_SM, TESK_GSSR_I2C1_SM},
        {"token bit is no SW_FW_SYNC bit", TESK_GSSR_PHY1_SM, TESK_GSSR_PHY1_SM | TESK_GSSR_TOKEN_SM, 0},
        {"firmware bits are kept", TESK_GSSR_EEP_SM | (TESK_GSSR_EEP_SM << 5), TESK_GSSR_EEP_SM, TESK_GSSR_EEP_SM << 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ46);
        d.SetReg(d.Hw()->reg_values->sw_fw_sync, c.Before);
        tesk_release_swfw_semaphore(d.Hw(), c.Mask);
        EXPECT_EQ(c.After, d.Sync());
        EXPECT_EQ(0u, d.Swsm() & TESK_SWSM_SMBI);
    }
}

TEST(TeskSwFwSyncJ46, SemaphoreStartUpLeavesEverythingReleased)
{
    TeskFakeDevice d(kJ47);
    d.SetReg(d.Hw()->reg_values->swsm, 0);
    tesk_init_sw_fw_semaphores(d.Hw());
    EXPECT_EQ(0u, d.Sync());
    EXPECT_EQ(0u, d.Swsm());
    // It took and gave back every software bit once.
    bool took_all = false;
    for (uint32_t value : d.WritesTo(d.Hw()->reg_values->sw_fw_sync)) {
        took_all = took_all || (value & 0x1C0Fu) == 0x1C0Fu;
    }
    EXPECT_TRUE(took_all);
}

TEST(TeskSwFwSyncJ47em, I2cRequestsDriveTheMultiplexerPinOnPortOne)
{
    struct Case {
        const char *Name;
        uint8_t Port;
        uint32_t Mask;
        bool PinWhileHeld;
        size_t PinWrites; // writes to the pin register over acquire and release
    };
    const Case cases[] = {
        {"port 1, I2C", 1, TESK_GSSR_I2C0_SM, true, 2},
        {"port 1, no I2C", 1, TESK_GSSR_PHY1_SM, false, 0},
        {"port 0, I2C", 0, TESK_GSSR_I2C1_SM, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ47EM_x, c.Port);
        ASSERT_EQ(TESK_SUCCESS, tesk_acquire_swfw_semaphore(d.Hw(), c.Mask));
        EXPECT_EQ(c.PinWhileHeld, (d.Reg(TESK_ESDP) & TESK_ESDP_SDP1) != 0);
        EXPECT_EQ(c.Mask, d.Sync());
        tesk_release_swfw_semaphore(d.Hw(), c.Mask);
        EXPECT_EQ(0u, d.Reg(TESK_ESDP) & TESK_ESDP_SDP1);
        EXPECT_EQ(0u, d.Sync());
        EXPECT_EQ(c.PinWrites, d.WritesTo(TESK_ESDP).size());
    }
}

TEST(TeskSwFwSyncJ47em, RefusedAcquireLeavesThePinAlone)
{
    TeskFakeDevice d(kJ47EM_x, 1);
    d.HoldSmbi(kHoldForever);
    EXPECT_EQ(TESK_ERR_SWFW_SYNC, tesk_acquire_swfw_semaphore(d.Hw(), TESK_GSSR_I2C_MASK));
    EXPECT_TRUE(d.WritesTo(TESK_ESDP).empty());
}

// A firmware that answers the PHY-token request with the given statuses
// in turn (the last one for ever), and the other host-interface commands
// with success.
struct TokenFirmware {
    std::vector<uint8_t> Answers;
    size_t Next = 0;
    void Attach(TeskFakeDevice &d)
    {
        d.Handler = [this](std::vector<uint8_t> &b) {
            if (b[0] != TESK_HI_CMD_PHY_TOKEN) {
                b[2] = TESK_HI_STATUS_SUCCESS;
                return;
            }
            b[2] = Answers[Next < Answers.size() ? Next : Answers.size() - 1];
            Next++;
        };
    }
};

size_t TokenRequests(const TeskFakeDevice &d, uint8_t request)
{
    size_t n = 0;
    for (const auto &c : d.Commands) {
        n += c[0] == TESK_HI_CMD_PHY_TOKEN && c[5] == request ? 1 : 0;
    }
    return n;
}

TEST(TeskSwFwSyncJ47a, PhyTokenThroughTheFirmware)
{
    struct Case {
        const char *Name;
        uint32_t Mask;
        std::vector<uint8_t> Answers;
        int32_t Expected;
        size_t GetRequests;
        uint32_t SyncAfter;
        const char *Line;
    };
    const uint32_t phy = TESK_GSSR_PHY0_SM;
    const Case cases[] = {
        {"granted at once", phy | TESK_GSSR_TOKEN_SM, {1}, TESK_SUCCESS, 1, phy, nullptr},
        {"granted after two refusals", phy | TESK_GSSR_TOKEN_SM, {0x80, 0x80, 1}, TESK_SUCCESS, 3, phy,
         "tesk_acquire_swfw_sync_J47a: Could not acquire PHY token, Status = -40\n"},
        {"token only", TESK_GSSR_TOKEN_SM, {1}, TESK_SUCCESS, 1, 0, nullptr},
        {"no token asked", phy, {1}, TESK_SUCCESS, 0, phy, nullptr},
        // 999 refusals, then the ordinary bits are given back.
        {"always refused", phy | TESK_GSSR_TOKEN_SM, {0x80}, TESK_ERR_TOKEN_RETRY, 999, 0,
         "tesk_acquire_swfw_sync_J47a: Semaphore acquisition retries failed!: PHY ID = 0x00000000\n"},
        {"answer the request does not define", phy | TESK_GSSR_TOKEN_SM, {0x03}, TESK_ERR_FW_RESP_INVALID, 1, 0,
         "tesk_get_phy_token: Host interface command returned 0x00000003 , returning TESK_ERR_FW_RESP_INVALID\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskFakeDevice d(kJ47EM_a, 1);
        TokenFirmware fw;
        fw.Answers = c.Answers;
        fw.Attach(d);
        EXPECT_EQ(c.Expected, tesk_acquire_swfw_semaphore(d.Hw(), c.Mask));
        EXPECT_EQ(c.GetRequests, TokenRequests(d, TESK_PHY_TOKEN_GET));
        EXPECT_EQ(c.SyncAfter, d.Sync());
        for (const auto &command : d.Commands) {
            // Request: 8 bytes, no checksum, this port.
            EXPECT_EQ(2, command[1]);
            EXPECT_EQ(TESK_HI_CHECKSUM_NONE, command[3]);
            EXPECT_EQ(1, command[4]);
        }
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
        // The ordinary bits are taken before the token is asked for.
        const uint32_t ordinary = c.Mask & ~TESK_GSSR_TOKEN_SM;
        for (uint32_t sync : d.SyncAtCommand) {
            EXPECT_EQ(ordinary, sync & ordinary);
        }
        if (c.Expected == TESK_SUCCESS) {
            tesk_release_swfw_semaphore(d.Hw(), c.Mask);
            EXPECT_EQ((c.Mask & TESK_GSSR_TOKEN_SM) != 0 ? 1u : 0u, TokenRequests(d, TESK_PHY_TOKEN_PUT));
            // ... and given back after the token.
            if ((c.Mask & TESK_GSSR_TOKEN_SM) != 0) {
                EXPECT_EQ(ordinary, d.SyncAtCommand.back() & ordinary);
            }
            EXPECT_EQ(0u, d.Sync());
        }
        EXPECT_EQ(0u, d.Swsm() & TESK_SWSM_SMBI);
    }
}

TEST(TeskSwFwSyncJ47a, FirmwareThatNeverAnswersEndsTheTokenAttempt)
{
    DebugCapture capture(0x40);
    TeskFakeDevice d(kJ47EM_a);
    d.Silent = true;
    EXPECT_EQ(TESK_ERR_HOST_INTERFACE_COMMAND,
              tesk_acquire_swfw_semaphore(d.Hw(), TESK_GSSR_PHY0_SM | TESK_GSSR_TOKEN_SM));
    // One request timed out after 500 ms; the PHY bit is given back.
    EXPECT_EQ(1u, d.Commands.size());
    EXPECT_GE(d.ElapsedMs(), 500u);
    EXPECT_EQ(0u, d.Sync());
    const std::string text = capture.Text();
    EXPECT_TRUE(Contains(text, "tesk_get_phy_token: Issuing host interface command failed with Status = -33\n"));
    EXPECT_TRUE(Contains(text, "Retry acquiring the PHY token failed, Status = -33\n"));
}

TEST(TeskSwFwSyncJ47a, PutRefusedIsReported)
{
    DebugCapture capture(0x40);
    TeskFakeDevice d(kJ47EM_a);
    TokenFirmware fw;
    fw.Answers = {0x02};
    fw.Attach(d);
    EXPECT_EQ(TESK_ERR_FW_RESP_INVALID, tesk_put_phy_token(d.Hw()));
    EXPECT_TRUE(Contains(capture.Text(), "tesk_put_phy_token: Put PHY Token host interface command failed"));
}

} // namespace
