// The J47 family's module commands: a module staged in the free provision
// area is authenticated against its signature header (device ID, size, LAD
// module id, security revision with the opt-in) and copied over the running
// one or refused with the flash unchanged; the firmware restart grows
// FWRESETCNT and reloads the Shadow RAM from the flash bank; the update
// behaviour and opt-in answers; the minimum revisions raised to the running
// modules'; and the feature configuration and immediate fields written
// into their Shadow RAM tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_fw10_hostif_flash_host.h"
#include "sim_fw10_i.h"
#include "tesk_devids.h"

using namespace hostif_flash;

namespace {
// The layout the tests give a J47 flash of 2 MiB: pointer words in 4 KiB units.
constexpr uint32_t kFpa = 0x100000;
constexpr uint32_t kFpaBytes = 0x10000;
constexpr uint32_t kFirmware = 0x80000;
constexpr uint32_t kOrom = 0xC0000;
constexpr uint32_t kPhy = 0x40000;
constexpr uint32_t kSmall = 0x20000;
constexpr uint16_t kRunningLad = 0x11;
constexpr uint32_t kRunningRevision = 4;

struct Header {
    uint16_t deviceId = 0x1563;
    uint32_t size = 0x8000;
    uint32_t lad = kRunningLad;
    uint32_t revision = kRunningRevision;
};

void PutHeader(std::vector<uint8_t> *module, uint32_t at, const Header &h)
{
    KepPutLe32(&(*module)[at + 24], h.size);
    KepPutLe32(&(*module)[at + 40], h.revision);
    KepPutLe32(&(*module)[at + 60], h.lad);
    KepPutLe16(&(*module)[at + 644], h.deviceId);
}

uint16_t Units(uint32_t offset) { return static_cast<uint16_t>(0x8000 | offset / 0x1000); }

class SimFw10HostIfModuleTest : public SimFw10HostTest {
protected:
    SimDevice *Start(uint16_t deviceId, const std::string &extra = std::string())
    {
        StartHost("[host]\nvirtual_clock = yes\n" + Adapter("j47", deviceId, 0x50, "nvm_size = 0x220000\n" + extra));
        return Device("j47");
    }
    static void SetWord(SimDevice *device, uint32_t word, uint16_t value)
    {
        uint8_t bytes[2];
        KepPutLe16(bytes, value);
        ASSERT_TRUE(SimDeviceWriteNvm(device, 2 * word, bytes, 2));
    }
    static uint16_t Word(SimDevice *device, uint32_t word)
    {
        uint8_t bytes[2] = {};
        EXPECT_TRUE(SimDeviceReadNvm(device, 2 * word, bytes, 2));
        return KepGetLe16(bytes);
    }
    // Pointer words, running modules with their headers (the option ROM's
    // at its end), committed to the flash bank.
    static void Layout(SimDevice *device, uint16_t deviceId)
    {
        SetWord(device, 64, Units(kFpa));
        SetWord(device, 65, kFpaBytes / 0x1000);
        SetWord(device, 58, Units(kFirmware));
        SetWord(device, 5, Units(kOrom));
        SetWord(device, 4, Units(kPhy));
        SetWord(device, 77, Units(kSmall));
        Header running;
        running.deviceId = deviceId;
        for (uint32_t at : {kFirmware, kPhy}) {
            std::vector<uint8_t> module = Pattern(kFpaBytes, 0x21);
            PutHeader(&module, 0, running);
            SetFlashBytes(device, at, module);
        }
        std::vector<uint8_t> orom = Pattern(kFpaBytes, 0x43);
        PutHeader(&orom, kFpaBytes - 660, running);
        SetFlashBytes(device, kOrom, orom);
        SetFlashBytes(device, kSmall, Pattern(0x1000, 0x65));
        ASSERT_EQ(Send(device, Bare(SIM_FW10_HI_CMD_SR_FLUSH)).Status(), SIM_FW10_HI_STATUS_OK);
    }
};

TEST_F(SimFw10HostIfModuleTest, AuthenticationCopiesAFittingModuleOverTheRunningOneOrChangesNothing)
{
    const struct {
        const char *name;
        uint16_t deviceId;
        uint8_t id;
        Header header;
        bool headerAtEnd;
        bool optIn;
        uint32_t minimal; // words 0x4A/0x4B and 0x48/0x49
        uint32_t target;  // 0: refused
        uint32_t bytes;
    } rows[] = {
        {"the firmware", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE, {}, false, false, 0, kFirmware, kFpaBytes},
        {"another device's firmware", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE, {0x15AD}, false, false, 0, 0, 0},
        {"a module size of 0", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE, {0x1563, 0}, false, false, 0, 0, 0},
        {"a module larger than the area", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE, {0x1563, kFpaBytes + 1}, false, false,
         0, 0, 0},
        {"another LAD module id", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE, {0x1563, 0x8000, 0x12}, false, false, 0, 0, 0},
        {"a revision below the minimum, opted in", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE,
         {0x1563, 0x8000, kRunningLad, 2}, false, true, 3, 0, 0},
        {"the minimum revision itself, opted in", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE,
         {0x1563, 0x8000, kRunningLad, 3}, false, true, 3, kFirmware, kFpaBytes},
        {"a revision below the minimum without the opt-in", 0x1563, SIM_FW10_HI_MODULE_FIRMWARE,
         {0x1563, 0x8000, kRunningLad, 2}, false, false, 3, kFirmware, kFpaBytes},
        {"the option ROM, its header at its end", 0x1563, SIM_FW10_HI_MODULE_OROM, {}, true, false, 0, kOrom,
         kFpaBytes},
        {"an option ROM with its header at its start", 0x1563, SIM_FW10_HI_MODULE_OROM, {}, false, false, 0, 0, 0},
        {"J47's PHY firmware", 0x1563, SIM_FW10_HI_MODULE_PHY, {}, false, false, 0, kPhy, kFpaBytes},
        {"no PHY firmware module on J47EM_x", 0x15AD, SIM_FW10_HI_MODULE_PHY, {0x15AD}, false, false, 0, 0, 0},
        {"J47EM_x's firmware", 0x15AD, SIM_FW10_HI_MODULE_FIRMWARE, {0x15AD}, false, false, 0, kFirmware, kFpaBytes},
        {"the unsigned module 12: no header, 2048 bytes", 0x1563, SIM_FW10_HI_MODULE_SMALL, {0xFFFF, 0xFFFFFFFF},
         false, false, 0, kSmall, 2048},
        {"an unknown module id", 0x1563, 0x77, {}, false, false, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Start(row.deviceId, row.optIn ? "srev_opt_in = yes\n" : "");
        Layout(device, row.deviceId);
        for (uint32_t word : {0x4Au, 0x48u}) {
            SetWord(device, word, static_cast<uint16_t>(row.minimal));
            SetWord(device, word + 1, static_cast<uint16_t>(row.minimal >> 16));
        }
        std::vector<uint8_t> staged = Pattern(kFpaBytes, 0x99);
        if (row.header.deviceId != 0xFFFF) {
            PutHeader(&staged, row.headerAtEnd ? kFpaBytes - 660 : 0, row.header);
        }
        SetFlashBytes(device, kFpa, staged);
        const std::vector<uint8_t> before = NvmFile(device);

        const Mailbox box = Send(device, Bare(SIM_FW10_HI_CMD_MODULE_UPDATE, 1, row.id));
        ASSERT_TRUE(box.completed);
        EXPECT_EQ(box.bytes[0], SIM_FW10_HI_CMD_MODULE_UPDATE);
        EXPECT_EQ(box.Status(), row.target != 0 ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED);
        std::vector<uint8_t> expected = before;
        if (row.target != 0) {
            std::copy(staged.begin(), staged.begin() + row.bytes,
                      expected.begin() + SIM_FW10_FLASH_BASE + row.target);
        }
        const std::vector<uint8_t> after = NvmFile(device);
        EXPECT_TRUE(after == expected);
        m_host.reset();
    }
}

TEST_F(SimFw10HostIfModuleTest, AShadowRamFromTheAreaNeedsTheBankMarkAndBecomesTheRunningOne)
{
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "without the bank mark");
        SimDevice *device = Start(0x15C2);
        Layout(device, 0x15C2);
        std::vector<uint8_t> staged = NvmFile(device);
        staged.resize(0x4000);
        staged[0] = marked ? static_cast<uint8_t>((staged[0] & 0x3F) | 0x40) : 0xFF;
        KepPutLe16(&staged[2 * 0x123], 0xBEEF);
        SetFlashBytes(device, kFpa, staged);
        const std::vector<uint8_t> before = NvmFile(device);
        const Mailbox box = Send(device, Bare(SIM_FW10_HI_CMD_MODULE_UPDATE, 1, SIM_FW10_HI_MODULE_SHADOW_RAM));
        ASSERT_TRUE(box.completed);
        EXPECT_EQ(box.Status(), marked ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED);
        if (marked) {
            EXPECT_EQ(Word(device, 0x123), 0xBEEF);
            // Committed: a restart reloads it from the flash bank.
            ASSERT_EQ(Send(device, Bare(SIM_FW10_HI_CMD_APPLY_FIRMWARE)).Status(), SIM_FW10_HI_STATUS_OK);
            EXPECT_EQ(Word(device, 0x123), 0xBEEF);
        } else {
            EXPECT_TRUE(NvmFile(device) == before);
        }
        m_host.reset();
    }
}

TEST_F(SimFw10HostIfModuleTest, ApplyingTheFirmwareGrowsFwResetCountAndReloadsTheShadowRamFromTheFlash)
{
    SimDevice *device = Start(0x1563);
    EXPECT_EQ(Read(device, SIM_FW10_FWRESETCNT), 0u);
    Write(device, SIM_FW10_FWRESETCNT, 0x55); // the firmware's count: the host cannot set it
    EXPECT_EQ(Read(device, SIM_FW10_FWRESETCNT), 0u);

    const uint16_t committed = Word(device, 0x30);
    SetWord(device, 0x30, static_cast<uint16_t>(committed ^ 0x5A5A)); // a change never committed
    for (uint32_t expected = 1; expected <= 2; expected++) {
        SCOPED_TRACE(expected);
        const Mailbox box = Send(device, Bare(SIM_FW10_HI_CMD_APPLY_FIRMWARE));
        ASSERT_TRUE(box.completed);
        EXPECT_EQ(box.Status(), SIM_FW10_HI_STATUS_OK);
        EXPECT_EQ(Read(device, SIM_FW10_FWRESETCNT), expected);
        EXPECT_EQ(Word(device, 0x30), committed);
    }
    // The count survives into the next process.
    m_host->Reload();
    EXPECT_EQ(Read(Device("j47"), SIM_FW10_FWRESETCNT), 2u);
}

TEST_F(SimFw10HostIfModuleTest, UpdateBehaviourAndOptInAnswerTheHostsKeys)
{
    const struct {
        const char *keys;
        uint8_t behavior;
        bool optIn;
    } rows[] = {
        {"", 0, false},
        {"update_behavior = 3\nsrev_opt_in = yes\n", 3, true},
        {"update_behavior = 0x81\nsrev_opt_in = no\n", 0x81, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.keys);
        SimDevice *device = Start(0x15AD, row.keys);
        const Mailbox behavior = Send(device, Bare(SIM_FW10_HI_CMD_UPDATE_BEHAVIOR));
        ASSERT_TRUE(behavior.completed);
        EXPECT_EQ(behavior.Status(), SIM_FW10_HI_STATUS_OK);
        EXPECT_EQ(behavior.bytes[4], row.behavior);
        const Mailbox optIn = Send(device, Bare(SIM_FW10_HI_CMD_OPT_IN));
        ASSERT_TRUE(optIn.completed);
        EXPECT_EQ(optIn.bytes[0], SIM_FW10_HI_CMD_OPT_IN);
        EXPECT_EQ(optIn.Status(), SIM_FW10_HI_STATUS_OK);
        EXPECT_EQ(optIn.bytes[4] & 1, row.optIn ? 1 : 0);
        m_host.reset();
    }
    // Neither key takes a value it cannot carry.
    for (const char *bad : {"update_behavior = 256\n", "srev_opt_in = maybe\n"}) {
        SCOPED_TRACE(bad);
        TempSimHost host("[host]\n" + Adapter("j47", 0x1563, 0x51, bad));
        EXPECT_FALSE(host.Ok());
        EXPECT_NE(host.Error().find("line 7"), std::string::npos) << host.Error();
    }
}

TEST_F(SimFw10HostIfModuleTest, RaisingTheMinimumRevisionsTakesTheRunningModulesRevisionsIntoTheShadowRam)
{
    SimDevice *device = Start(0x1563);
    Layout(device, 0x1563);
    // Running firmware revision 0x00020007, option ROM 5; the PHY module has no header for this device.
    std::vector<uint8_t> firmware = FlashBytes(device, kFirmware, kFpaBytes);
    PutHeader(&firmware, 0, {0x1563, 0x8000, kRunningLad, 0x00020007});
    SetFlashBytes(device, kFirmware, firmware);
    std::vector<uint8_t> orom = FlashBytes(device, kOrom, kFpaBytes);
    PutHeader(&orom, kFpaBytes - 660, {0x1563, 0x8000, kRunningLad, 5});
    SetFlashBytes(device, kOrom, orom);
    SetFlashBytes(device, kPhy + 644, {0xFF, 0xFF});
    SetWord(device, 0x46, 0x0101);
    SetWord(device, 0x47, 0x0202);

    const Mailbox box = Send(device, Bare(SIM_FW10_HI_CMD_RAISE_MIN_SREV, 8));
    ASSERT_TRUE(box.completed);
    EXPECT_EQ(box.bytes[0], SIM_FW10_HI_CMD_RAISE_MIN_SREV);
    EXPECT_EQ(box.Status(), SIM_FW10_HI_STATUS_OK);
    const struct {
        uint32_t word;
        uint16_t value;
    } words[] = {{0x4A, 0x0007}, {0x4B, 0x0002}, {0x48, 5}, {0x49, 0}, {0x46, 0x0101}, {0x47, 0x0202}};
    std::vector<uint16_t> shadow(8192);
    for (uint32_t i = 0; i < shadow.size(); i++) {
        shadow[i] = Word(device, i);
    }
    for (const auto &w : words) {
        SCOPED_TRACE(w.word);
        EXPECT_EQ(shadow[w.word], w.value);
    }
    EXPECT_EQ(shadow[SIM_FW10_NVM_CHECKSUM_WORD], SimFw10NvmChecksum(tesk_mac_J47, shadow));
    // Committed: the restart's reload keeps them.
    ASSERT_EQ(Send(device, Bare(SIM_FW10_HI_CMD_APPLY_FIRMWARE)).Status(), SIM_FW10_HI_STATUS_OK);
    EXPECT_EQ(Word(device, 0x4A), 0x0007);
}

std::vector<uint8_t> ConfigCommand(uint8_t kind, const std::vector<std::pair<uint16_t, uint16_t>> &entries)
{
    const uint16_t size = static_cast<uint16_t>(4 * entries.size());
    std::vector<uint8_t> c = {SIM_FW10_HI_CMD_NVM_CONFIG, static_cast<uint8_t>((size + 12) >> 8),
                              static_cast<uint8_t>(size + 12), SIM_FW10_HI_NO_CHECKSUM, kind, 0, 0, 0,
                              static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size), 0, 0};
    for (const auto &[id, value] : entries) {
        c.insert(c.end(), {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value)});
    }
    return c;
}

TEST_F(SimFw10HostIfModuleTest, NvmConfigurationLandsInItsTableOrChangesNothing)
{
    const struct {
        const char *name;
        std::vector<uint8_t> command;
        bool table;
        std::vector<std::pair<uint32_t, uint16_t>> changed; // word, value
    } rows[] = {
        {"a feature value", ConfigCommand(0, {{0x0020, 0x0055}}), true, {{0x204, 0x0055}}},
        {"two feature values", ConfigCommand(0, {{0x0010, 7}, {0x0020, 8}}), true, {{0x202, 7}, {0x204, 8}}},
        {"an immediate field", ConfigCommand(1, {{0x0031, 0x1234}}), true, {{0x304, 0x1234}}},
        {"a feature past the end mark", ConfigCommand(0, {{0x0030, 1}}), true, {}},
        {"one unknown ID among known ones", ConfigCommand(0, {{0x0010, 7}, {0x0099, 8}}), true, {}},
        {"another kind", ConfigCommand(2, {{0x0010, 7}}), true, {}},
        {"no entries", ConfigCommand(0, {}), true, {}},
        {"no table", ConfigCommand(0, {{0x0010, 7}}), false, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Start(0x15C2);
        if (row.table) {
            SetWord(device, 0x49, 0x200);
            for (const auto &[word, value] : std::vector<std::pair<uint32_t, uint16_t>>{
                     {0x200, 6}, {0x201, 0x10}, {0x202, 1}, {0x203, 0x20}, {0x204, 2}, {0x205, 0xFFFF}, {0x206, 0x30}}) {
                SetWord(device, word, value);
            }
            SetWord(device, 0x4E, 0x300);
            for (const auto &[word, value] : std::vector<std::pair<uint32_t, uint16_t>>{
                     {0x300, 4}, {0x301, 0x30}, {0x302, 3}, {0x303, 0x31}, {0x304, 4}}) {
                SetWord(device, word, value);
            }
        } else {
            SetWord(device, 0x49, 0xFFFF);
        }
        const std::vector<uint8_t> before = NvmFile(device);
        const Mailbox box = Send(device, row.command);
        ASSERT_TRUE(box.completed);
        EXPECT_EQ(box.Status(), row.changed.empty() ? SIM_FW10_HI_STATUS_FAILED : SIM_FW10_HI_STATUS_OK);
        if (row.changed.empty()) {
            EXPECT_TRUE(NvmFile(device) == before);
        } else {
            std::vector<uint16_t> shadow(8192);
            for (uint32_t i = 0; i < shadow.size(); i++) {
                shadow[i] = Word(device, i);
            }
            for (uint32_t i = 0; i < shadow.size(); i++) {
                uint16_t expected = KepGetLe16(&before[2 * i]);
                for (const auto &[word, value] : row.changed) {
                    expected = word == i ? value : expected;
                }
                if (i != SIM_FW10_NVM_CHECKSUM_WORD) {
                    ASSERT_EQ(shadow[i], expected) << "word " << i;
                }
            }
            EXPECT_EQ(shadow[SIM_FW10_NVM_CHECKSUM_WORD], SimFw10NvmChecksum(tesk_mac_J47EM_a, shadow));
        }
        m_host.reset();
    }
}
} // namespace
