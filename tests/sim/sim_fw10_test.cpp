// The simulated 10-gigabit adapter driven the way the family's code drives
// it: register map sizes by generation, the registers initialization reads,
// EERD/EEWR word access, the software semaphores against a firmware that
// holds bits, the host-interface command round trip with its failures, and
// what stays in the adapter's state from one run to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_fw10_test_host.h"
#include "sim_host_fixture.h"
#include "tesk_devids.h"

namespace {
// One adapter of each generation (and a virtual function).
struct Generation {
    const char *name;
    uint16_t deviceId;
    uint32_t window;
    uint32_t swsm, swFwSync, fwsm, eec;
};
const Generation kGenerations[] = {
    {"j21", 0x10C6, 0x20000, 0x10140, 0x10160, 0x10148, 0x10010},
    {"j23", 0x10FB, 0x20000, 0x10140, 0x10160, 0x10148, 0x10010},
    {"j46", 0x1528, 0x20000, 0x10140, 0x10160, 0x10148, 0x10010},
    {"j47", 0x1563, 0x40000, 0x10140, 0x10160, 0x10148, 0x10010},
    {"j47emx", 0x15AD, 0x40000, 0x10140, 0x10160, 0x10148, 0x10010},
    {"j47ema", 0x15C2, 0x40000, 0x15F70, 0x15F78, 0x15F74, 0x15FF8},
    {"j63", 0x57AE, 0x100000, 0x15F70, 0x15F78, 0x15F74, 0x15FF8},
    {"j46vf", 0x1515, 0x40000, 0, 0, 0, 0},
};

std::string AdapterLines(const char *name, uint16_t deviceId, unsigned bus, unsigned function = 0,
                         const std::string &extra = std::string())
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter %s]\nlocation = 0000:%02x:00.%u\ndevice = 0x%04X\ndriver = teskn\nfamily = 10g\n", name, bus,
                  function, deviceId);
    return text + extra;
}

std::string AllGenerations(const std::string &faults = std::string())
{
    std::string text = "[host]\nvirtual_clock = yes\n";
    unsigned bus = 0x10;
    for (const Generation &g : kGenerations) {
        text += AdapterLines(g.name, g.deviceId, bus++);
    }
    return text + (faults.empty() ? std::string() : "[faults]\n" + faults);
}

// Fault lines ("name = value\n" each) of one adapter.
std::string ForAdapter(const std::string &adapter, const std::string &lines)
{
    std::string text;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end;
        text += adapter + "." + lines.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return text;
}

uint64_t NowUs()
{
    uint64_t now = 0;
    KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now / 1000u;
}

class SimFw10Test : public SimFw10HostTest {
protected:
    void Start(const std::string &description) { StartHost(description); }
};

// ---- Register map ------------------------------------------------------------------------

TEST(SimFw10Facts, EveryDeviceIdOfTheFamilyHasItsGenerationsRegisterMap)
{
    // The window by MAC type: J63 1 MiB, the J47 family and every virtual
    // function 256 KiB, the older physical functions 128 KiB.
    const struct {
        uint32_t macType;
        uint32_t window;
    } windows[] = {
        {tesk_mac_J21, 0x20000},        {tesk_mac_J23, 0x20000},         {tesk_mac_J23_vf, 0x40000},
        {tesk_mac_J46, 0x20000},        {tesk_mac_J46_vf, 0x40000},      {tesk_mac_J47, 0x40000},
        {tesk_mac_J47EM_x, 0x40000},    {tesk_mac_J47EM_a, 0x40000},     {tesk_mac_J47_vf, 0x40000},
        {tesk_mac_J47EM_x_vf, 0x40000}, {tesk_mac_J47EM_a_vf, 0x40000}, {tesk_mac_J63, 0x100000},
        {tesk_mac_J63_vf, 0x40000},
    };
    for (uint32_t i = 0; i < tesk_device_id_count; i++) {
        const KEP_FAMILY_DEVICE_ID_ROW &row = tesk_device_id_table[i];
        char trace[32];
        std::snprintf(trace, sizeof trace, "device 0x%04X", row.DeviceId);
        SCOPED_TRACE(trace);
        uint32_t macType = SimFw10MacType(row.DeviceId);
        EXPECT_EQ(macType, row.MacType);
        uint32_t expected = 0;
        for (const auto &w : windows) {
            expected = w.macType == macType ? w.window : expected;
        }
        EXPECT_NE(expected, 0u);
        EXPECT_EQ(SimFw10Window(macType), expected);
    }
    EXPECT_EQ(SimFw10MacType(0x1509), tesk_mac_unknown); // inside the ID range, not listed
    EXPECT_EQ(SimFw10Window(tesk_mac_unknown), 0u);
}

TEST_F(SimFw10Test, AccessesPastTheGenerationsWindowAreRefused)
{
    Start(AllGenerations());
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.name);
        SimDevice *device = Device(g.name);
        ASSERT_NE(device, nullptr);
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceWriteRegister(device, g.window - 4, 0x5A5A1234));
        EXPECT_TRUE(SimDeviceReadRegister(device, g.window - 4, &value));
        EXPECT_EQ(value, 0x5A5A1234u);
        EXPECT_FALSE(SimDeviceReadRegister(device, g.window, &value));
        EXPECT_FALSE(SimDeviceWriteRegister(device, g.window, 1));
        EXPECT_FALSE(SimDeviceReadRegister(device, 0xFFFFFFFCu, &value));
    }
}

TEST_F(SimFw10Test, RegistersTheModelDoesNotDecodeKeepTheirStoredValues)
{
    Start(AllGenerations());
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.name);
        SimDevice *device = Device(g.name);
        for (uint32_t offset : {0x5A00u, 0x10FFCu, 0x1013Cu, 0x15F4Cu}) {
            Write(device, offset, 0x0BADF00D ^ offset);
            EXPECT_EQ(Read(device, offset), 0x0BADF00D ^ offset) << std::hex << offset;
            EXPECT_EQ(SimDeviceStoredRegister(device, offset), 0x0BADF00D ^ offset);
        }
    }
    // The oldest generation has no host interface: HICR is a plain register.
    SimDevice *j21 = Device("j21");
    Write(j21, SIM_FW10_HICR, SIM_FW10_HICR_COMMAND);
    EXPECT_EQ(Read(j21, SIM_FW10_HICR), SIM_FW10_HICR_COMMAND);
}

// ---- What initialization reads -------------------------------------------------------

TEST_F(SimFw10Test, StatusShowsTheLanIdAndTheLinkAndNeverAllOnes)
{
    std::string text = "[host]\nvirtual_clock = yes\n";
    text += AdapterLines("port0", 0x1563, 0x20, 0);
    text += AdapterLines("port1", 0x1563, 0x20, 1, "link = Down\n");
    Start(text);
    const struct {
        const char *name;
        uint32_t status;
    } rows[] = {
        {"port0", SIM_FW10_STATUS_LINK_UP | SIM_FW10_STATUS_PCIE_PRIMARY_ENABLE},
        {"port1", (1u << SIM_FW10_STATUS_LAN_ID_SHIFT) | SIM_FW10_STATUS_PCIE_PRIMARY_ENABLE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.name);
        EXPECT_EQ(Read(device, SIM_FW10_STATUS), row.status);
        Write(device, SIM_FW10_STATUS, 0xFFFFFFFF); // read-only
        EXPECT_EQ(Read(device, SIM_FW10_STATUS), row.status);
        // Disabling the PCIe primary clears its enable status.
        Write(device, SIM_FW10_CTRL, 0x4);
        EXPECT_EQ(Read(device, SIM_FW10_STATUS), row.status & ~SIM_FW10_STATUS_PCIE_PRIMARY_ENABLE);
    }
}

TEST_F(SimFw10Test, ResetBitsOfDeviceControlClearThemselves)
{
    Start(AllGenerations());
    for (const Generation &g : kGenerations) {
        if (g.swsm == 0) {
            continue; // a virtual function: the parent's registers are not here
        }
        SCOPED_TRACE(g.name);
        SimDevice *device = Device(g.name);
        Write(device, SIM_FW10_CTRL, SIM_FW10_CTRL_RESET | SIM_FW10_CTRL_LINK_RESET | 0x4);
        EXPECT_EQ(Read(device, SIM_FW10_CTRL), 0x4u);
    }
}

TEST_F(SimFw10Test, EepromControlShowsAPresentEepromOfTheGenerationsSize)
{
    Start(AllGenerations());
    const struct {
        const char *name;
        uint32_t eec; // the register's value after power-on
    } rows[] = {
        {"j21", SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE | 0x400u | (8u << 11) | SIM_FW10_EEC_FLASH_UPDATE_DONE},
        {"j23", SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE | 0x400u | (8u << 11) | SIM_FW10_EEC_FLASH_UPDATE_DONE},
        {"j46", SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE | (5u << 11) | SIM_FW10_EEC_FLASH_UPDATE_DONE},
        {"j47", SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE | (7u << 11) | SIM_FW10_EEC_FLASH_UPDATE_DONE},
        {"j47ema", SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE | (7u << 11) | SIM_FW10_EEC_FLASH_UPDATE_DONE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.name);
        uint32_t eec = 0;
        for (const Generation &g : kGenerations) {
            eec = std::string(g.name) == row.name ? g.eec : eec;
        }
        EXPECT_EQ(Read(device, eec), row.eec);
        // The host's bits stay; the firmware's do not move; the grant
        // follows the request; a flash update is over at once. The serial
        // EEPROM's data line (bit 3) reads high, not driven, while the host
        // holds the lines of J21 and J23.
        const bool serial = std::string(row.name) == "j21" || std::string(row.name) == "j23";
        Write(device, eec, SIM_FW10_EEC_REQUEST | 0x30u | SIM_FW10_EEC_FLASH_UPDATE);
        EXPECT_EQ(Read(device, eec), row.eec | SIM_FW10_EEC_REQUEST | SIM_FW10_EEC_GRANT | 0x30u |
                                         (serial ? SIM_FW10_EEC_DO : 0u));
        Write(device, eec, 0);
        EXPECT_EQ(Read(device, eec), row.eec);
    }
}

TEST_F(SimFw10Test, FirmwareStatusAndFlashPresenceFollowTheAdapter)
{
    std::string text = "[host]\nvirtual_clock = yes\n";
    text += AdapterLines("j23", 0x10FB, 0x30);
    text += AdapterLines("j23flash", 0x10FB, 0x31, 0, "nvm_size = 0x60000\n");       // 256 KiB flash
    text += AdapterLines("j46flash", 0x1528, 0x32, 0, "nvm_size = 0x30000\n");       // 64 KiB
    text += AdapterLines("j47", 0x1563, 0x33);
    text += AdapterLines("j47flash", 0x1563, 0x34, 0, "nvm_size = 0xA0000\n");       // 512 KiB
    text += AdapterLines("j63", 0x57AE, 0x35);
    text += AdapterLines("j63flash", 0x57AE, 0x36, 0, "nvm_size = 0x200000\n");      // 2 MiB
    text += AdapterLines("j63large", 0x57AE, 0x37, 0, "nvm_size = 0x800000\n");      // 8 MiB
    Start(text);
    const struct {
        const char *name;
        uint32_t offset;
        uint32_t value;
    } rows[] = {
        {"j23", 0x110F4, 0},                      // no flash behind the EEPROM
        {"j23flash", 0x110F4, (2u << 8) | 0x2000}, // 0x10000 << 2, nothing taken off
        {"j46flash", 0x110F4, 0x2000},
        {"j47", 0x11048, 0},
        {"j47flash", 0x11048, (3u << 6) | 0x4},
        {"j63", 0x11048, 0},                       // protected flash mode
        {"j63flash", 0x11048, (5u << 6) | 0x8 | 0x4},
        {"j63large", 0x11048, 0},                  // too large for the window: protected
        {"j23", 0x10148, SIM_FW10_FWSM_VALID},
        {"j47", 0x10148, SIM_FW10_FWSM_VALID},
        {"j63", 0x15F74, SIM_FW10_FWSM_VALID},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " register " + std::to_string(row.offset));
        SimDevice *device = Device(row.name);
        EXPECT_EQ(Read(device, row.offset), row.value);
        Write(device, row.offset, ~row.value); // the firmware's: the host cannot change it
        EXPECT_EQ(Read(device, row.offset), row.value);
    }
    // A state that holds its own value of a firmware register (an earlier
    // firmware, a test) is what the firmware reports.
    SimDevice *j47 = Device("j47");
    ASSERT_TRUE(SimDeviceStoreRegister(j47, 0x10148, 0x20));
    EXPECT_EQ(Read(j47, 0x10148), 0x20u);
}

TEST_F(SimFw10Test, J63NvmFactsTellABlankFlashFromAValidBank)
{
    std::string text = "[host]\nvirtual_clock = yes\n";
    text += AdapterLines("j63", 0x57AE, 0x40, 0, "nvm_size = 0x20000\n");
    Start(text);
    SimDevice *device = Device("j63");
    const uint32_t facts = SIM_FW10_J63_NVM_PRESENT | SIM_FW10_J63_SR_READY | (6u << SIM_FW10_J63_SR_SIZE_SHIFT);
    // A blank flash: no bank valid, no NVM access.
    EXPECT_EQ(Read(device, SIM_FW10_J63_FLASH_STATUS), facts);
    EXPECT_EQ(Read(device, SIM_FW10_J63_FLASH_ACCESS) & SIM_FW10_J63_NVM_ACCESS, 0u);
    const struct {
        const char *name;
        uint32_t offset;
        uint8_t controlByte;
        uint32_t status;
        bool access;
    } rows[] = {
        {"first bank valid", 0, 0x40, facts, true},
        {"second bank valid too", 0x10000, 0x7F, facts | SIM_FW10_J63_BANK1_VALID, true},
        {"first bank invalid again", 0, 0x80, facts | SIM_FW10_J63_BANK1_VALID, true},
        {"no bank valid", 0x10000, 0xC0, facts, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(SimDeviceWriteNvm(device, row.offset, &row.controlByte, 1));
        EXPECT_EQ(Read(device, SIM_FW10_J63_FLASH_STATUS), row.status);
        EXPECT_EQ((Read(device, SIM_FW10_J63_FLASH_ACCESS) & SIM_FW10_J63_NVM_ACCESS) != 0, row.access);
    }
}

// ---- EEPROM words ------------------------------------------------------------------------

TEST_F(SimFw10Test, EerdAndEewrReachTheNvmWordsAndPersist)
{
    Start(AllGenerations());
    for (const char *name : {"j21", "j23", "j46", "j47", "j47ema"}) {
        SCOPED_TRACE(name);
        SimDevice *device = Device(name);
        const uint8_t bytes[] = {0x34, 0x12};
        ASSERT_TRUE(SimDeviceWriteNvm(device, 2 * 0x2A, bytes, 2));
        Write(device, SIM_FW10_EERD, (0x2Au << 2) | SIM_FW10_EERD_START);
        uint32_t eerd = Read(device, SIM_FW10_EERD);
        EXPECT_EQ(eerd & SIM_FW10_EERD_DONE, SIM_FW10_EERD_DONE);
        EXPECT_EQ(eerd >> 16, 0x1234u);
        EXPECT_EQ((eerd >> 2) & 0x3FFF, 0x2Au);

        Write(device, SIM_FW10_EEWR, (0x3Fu << 2) | (0xBEEFu << 16) | SIM_FW10_EERD_START);
        EXPECT_EQ(Read(device, SIM_FW10_EEWR) & SIM_FW10_EERD_DONE, SIM_FW10_EERD_DONE);
        uint8_t back[2] = {};
        ASSERT_TRUE(SimDeviceReadNvm(device, 2 * 0x3F, back, 2));
        EXPECT_EQ(KepGetLe16(back), 0xBEEF);
    }
    m_host->Reload();
    for (const char *name : {"j21", "j23", "j46", "j47", "j47ema"}) {
        SCOPED_TRACE(std::string(name) + " after the reload");
        SimDevice *device = Device(name);
        Write(device, SIM_FW10_EERD, (0x3Fu << 2) | SIM_FW10_EERD_START);
        EXPECT_EQ(Read(device, SIM_FW10_EERD) >> 16, 0xBEEFu);
    }
}

// ---- Semaphores ----------------------------------------------------------------------------

// The software semaphore and SW_FW_SYNC taken the way the shared code takes
// them, on the virtual clock: the generic form of the older generations and
// the register-semaphore form of J46 and later.
struct Driver {
    SimDevice *device;
    const Generation &g;
    bool registerSemaphore;
    uint32_t reads = 0;

    uint32_t Get(uint32_t offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(device, offset, &value));
        reads++;
        return value;
    }
    void Put(uint32_t offset, uint32_t value) { EXPECT_TRUE(SimDeviceWriteRegister(device, offset, value)); }
    void ReleaseSemaphore()
    {
        if (registerSemaphore) {
            Put(g.swFwSync, Get(g.swFwSync) & ~SIM_FW10_SWFW_REGSMP);
        }
        Put(g.swsm, Get(g.swsm) & ~(SIM_FW10_SWSM_SMBI | SIM_FW10_SWSM_SWESMBI));
    }
    bool TakeSemaphore()
    {
        bool smbi = false;
        for (int i = 0; i < 2000 && !smbi; i++) {
            smbi = (Get(g.swsm) & SIM_FW10_SWSM_SMBI) == 0;
            if (!smbi) {
                AdvanceUs(50);
            }
        }
        if (!smbi) {
            return false;
        }
        for (int i = 0; i < 2000; i++) {
            if (registerSemaphore) {
                if ((Get(g.swFwSync) & SIM_FW10_SWFW_REGSMP) == 0) {
                    return true;
                }
            } else {
                Put(g.swsm, Get(g.swsm) | SIM_FW10_SWSM_SWESMBI);
                if ((Get(g.swsm) & SIM_FW10_SWSM_SWESMBI) != 0) {
                    return true;
                }
            }
            AdvanceUs(50);
        }
        ReleaseSemaphore();
        return false;
    }
    uint32_t FirmwareBits(uint32_t mask) const
    {
        return registerSemaphore ? ((mask & 0xF) << 5) | ((mask & 0x1800) << 2) | ((mask & 1) ? 0x10 : 0) : mask << 5;
    }
    // 0 or -16.
    int Acquire(uint32_t mask)
    {
        const uint32_t busy = mask | FirmwareBits(mask);
        uint32_t last = 0;
        for (int attempt = 0; attempt < 200; attempt++) {
            if (!TakeSemaphore()) {
                return -16;
            }
            last = Get(g.swFwSync);
            if ((last & busy) == 0) {
                Put(g.swFwSync, last | mask);
                ReleaseSemaphore();
                return 0;
            }
            ReleaseSemaphore();
            AdvanceUs(5000);
        }
        // The bits the last read showed set are released, whoever holds them.
        if (TakeSemaphore()) {
            Put(g.swFwSync, Get(g.swFwSync) & ~(last & busy));
            ReleaseSemaphore();
        }
        AdvanceUs(5000);
        return -16;
    }
    void Release(uint32_t mask)
    {
        (void)TakeSemaphore();
        Put(g.swFwSync, Get(g.swFwSync) & ~mask);
        ReleaseSemaphore();
    }
};

const Generation &GenerationNamed(const char *name)
{
    for (const Generation &g : kGenerations) {
        if (std::string(g.name) == name) {
            return g;
        }
    }
    return kGenerations[0];
}

TEST_F(SimFw10Test, AReadThatFindsTheSemaphoreClearTakesIt)
{
    Start(AllGenerations());
    for (const char *name : {"j21", "j23", "j46", "j47", "j47emx", "j47ema", "j63"}) {
        SCOPED_TRACE(name);
        const Generation &g = GenerationNamed(name);
        SimDevice *device = Device(name);
        EXPECT_EQ(Read(device, g.swsm) & SIM_FW10_SWSM_SMBI, 0u); // this read took it
        EXPECT_EQ(Read(device, g.swsm) & SIM_FW10_SWSM_SMBI, SIM_FW10_SWSM_SMBI);
        Write(device, g.swsm, SIM_FW10_SWSM_SMBI | SIM_FW10_SWSM_SWESMBI);
        EXPECT_EQ(Read(device, g.swsm), SIM_FW10_SWSM_SMBI | SIM_FW10_SWSM_SWESMBI);
        Write(device, g.swsm, 0);
        EXPECT_EQ(Read(device, g.swsm) & SIM_FW10_SWSM_SMBI, 0u);
        Write(device, g.swsm, 0);
        // SW_FW_SYNC bit 31 is the register semaphore from J46 on, a plain
        // bit before.
        const bool registerSemaphore = std::string(name) != "j21" && std::string(name) != "j23";
        EXPECT_EQ(Read(device, g.swFwSync) & SIM_FW10_SWFW_REGSMP, 0u);
        EXPECT_EQ(Read(device, g.swFwSync) & SIM_FW10_SWFW_REGSMP, registerSemaphore ? SIM_FW10_SWFW_REGSMP : 0u);
        Write(device, g.swFwSync, 0);
        EXPECT_EQ(Read(device, g.swFwSync) & SIM_FW10_SWFW_REGSMP, 0u);
        Write(device, g.swFwSync, 0);
    }
}

TEST_F(SimFw10Test, FirmwareHeldResourceIsGrantedOnceTheFirmwareLetsGo)
{
    struct Row {
        const char *name;
        const char *generation;
        const char *faults;
        uint32_t mask;
        int result;
        uint64_t minimumMs, maximumMs; // virtual time the acquire took
        uint32_t leftAfter;            // SW_FW_SYNC after the acquire (and a release on success)
    };
    const Row rows[] = {
        {"free resource", "j23", "", 0x1, 0, 0, 0, 0},
        {"firmware lets go after 100 ms", "j23", "swfw_held = 100\n", 0x1, 0, 100, 110, 0},
        {"held longer than 200 tries", "j23", "swfw_held = always\n", 0x1, -16, 1000, 1020, 0},
        {"another resource held", "j23", "swfw_held = always\nswfw_held_mask = 0x2\n", 0x1, 0, 0, 0, 0x2u << 5},
        {"j46: firmware lets go after 100 ms", "j46", "swfw_held = 100\n", 0x1, 0, 100, 110, 0},
        {"j46: I2C bits", "j46", "swfw_held = 40\nswfw_held_mask = 0x1800\n", 0x800, 0, 40, 50, 0},
        {"j47ema: moved registers", "j47ema", "swfw_held = 25\n", 0x1, 0, 25, 35, 0},
        {"smbi held by another driver for 20 ms", "j47", "smbi_held = 20\n", 0x1, 0, 20, 21, 0},
        {"smbi never granted", "j23", "smbi_held = always\n", 0x1, -16, 100, 101, 0},
        {"swesmbi never granted", "j23", "swesmbi_held = always\n", 0x1, -16, 100, 101, 0},
        {"regsmp never granted", "j46", "regsmp_held = always\n", 0x1, -16, 100, 101, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start(AllGenerations(ForAdapter(row.generation, row.faults)));
        const Generation &g = GenerationNamed(row.generation);
        Driver driver{Device(row.generation), g, std::string(row.generation) != "j23"};
        const uint64_t start = NowUs();
        EXPECT_EQ(driver.Acquire(row.mask), row.result);
        const uint64_t tookMs = (NowUs() - start) / 1000u;
        EXPECT_GE(tookMs, row.minimumMs);
        EXPECT_LE(tookMs, row.maximumMs);
        if (row.result == 0) {
            EXPECT_EQ(Read(driver.device, g.swFwSync) & row.mask, row.mask);
            driver.Release(row.mask);
        }
        // Ownership is always given back: no software bit and no semaphore
        // bit stay set (the firmware keeps only what it still holds).
        EXPECT_EQ(SimFw10Peek(driver.device, g.swFwSync), 0u);
        EXPECT_EQ(SimFw10Peek(driver.device, g.swsm), 0u);
        EXPECT_EQ(Read(driver.device, g.swFwSync) & ~SIM_FW10_SWFW_REGSMP, row.leftAfter);
        Write(driver.device, g.swFwSync, 0);
        m_host.reset();
    }
}

TEST_F(SimFw10Test, ForcedReleaseTakesTheResourceFromTheFirmwareForGood)
{
    Start(AllGenerations("j23.swfw_held = always\n"));
    Driver driver{Device("j23"), GenerationNamed("j23"), false};
    EXPECT_EQ(driver.Acquire(0x1), -16);
    EXPECT_EQ(Read(driver.device, 0x10160), 0u); // the firmware's bit was cleared
    const uint64_t start = NowUs();
    EXPECT_EQ(driver.Acquire(0x1), 0);
    EXPECT_EQ(NowUs(), start); // at the first try
    driver.Release(0x1);
    EXPECT_EQ(Read(driver.device, 0x10160), 0u);
}

TEST_F(SimFw10Test, TakenSemaphoresStayTakenForTheNextRun)
{
    Start(AllGenerations());
    Driver driver{Device("j46"), GenerationNamed("j46"), true};
    ASSERT_EQ(driver.Acquire(0x8), 0);
    m_host->Reload(); // the process that took it is gone
    SimDevice *device = Device("j46");
    EXPECT_EQ(SimDeviceStoredRegister(device, 0x10160), 0x8u);
    EXPECT_EQ(Read(device, 0x10160) & ~SIM_FW10_SWFW_REGSMP, 0x8u);
    Write(device, 0x10160, 0x8); // give back the register semaphore that read took
    Driver next{device, GenerationNamed("j46"), true};
    EXPECT_EQ(next.Acquire(0x8), -16); // 200 tries, then the bits are taken back
    EXPECT_EQ(next.Acquire(0x8), 0);
    next.Release(0x8);
    EXPECT_EQ(SimFw10Peek(device, 0x10160), 0u);
    m_host->Reload();
    EXPECT_EQ(SimDeviceStoredRegister(Device("j46"), 0x10160), 0u); // given back for good
}

// ---- Host interface ------------------------------------------------------------------------

struct HostAnswer {
    bool completed = false;
    bool statusValid = false;
    uint32_t polls = 0;
    std::vector<uint8_t> reply; // the mailbox's first 16 bytes
};

std::vector<uint8_t> Command(std::vector<uint8_t> bytes, bool checksum)
{
    bytes[3] = 0;
    if (checksum) {
        uint8_t sum = 0;
        for (uint8_t b : bytes) {
            sum = static_cast<uint8_t>(sum + b);
        }
        bytes[3] = static_cast<uint8_t>(0u - sum);
    } else {
        bytes[3] = 0xFF;
    }
    return bytes;
}

HostAnswer SendCommand(SimDevice *device, const std::vector<uint8_t> &bytes, uint32_t timeoutPolls = 500)
{
    HostAnswer answer;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        EXPECT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_HI_RAM + static_cast<uint32_t>(i), KepGetLe32(&bytes[i])));
    }
    uint32_t hicr = 0;
    EXPECT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
    EXPECT_EQ(hicr & SIM_FW10_HICR_ENABLE, SIM_FW10_HICR_ENABLE);
    EXPECT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_HICR, hicr | SIM_FW10_HICR_COMMAND));
    for (answer.polls = 0; answer.polls < timeoutPolls; answer.polls++) {
        EXPECT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
        if ((hicr & SIM_FW10_HICR_COMMAND) == 0) {
            answer.completed = true;
            break;
        }
        AdvanceUs(1000);
    }
    answer.statusValid = (hicr & SIM_FW10_HICR_STATUS_VALID) != 0;
    for (uint32_t i = 0; i < 4; i++) {
        uint32_t dword = 0;
        EXPECT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HI_RAM + 4 * i, &dword));
        uint8_t b[4];
        KepPutLe32(b, dword);
        answer.reply.insert(answer.reply.end(), b, b + 4);
    }
    return answer;
}

TEST_F(SimFw10Test, HostInterfaceCommandsAreAnsweredWithTheirChecksums)
{
    const std::vector<uint8_t> tokenGet = {0x0A, 2, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> tokenPut = {0x0A, 2, 0, 0, 0, 1, 0, 0};
    const std::vector<uint8_t> driverInfo = {0xDD, 5, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0};
    const std::vector<uint8_t> unknown = {0x99, 0, 0, 0};
    struct Row {
        const char *name;
        const char *generation;
        const char *fault; // "<switch> = <value>" of the generation's adapter
        std::vector<uint8_t> command;
        bool checksum;
        bool corrupt; // one data byte changed after the checksum
        bool completed;
        uint8_t status;
        uint8_t replyLength;
        uint32_t minimumPolls;
    };
    const Row rows[] = {
        {"PHY token granted", "j47ema", "", tokenGet, false, false, true, SIM_FW10_HI_STATUS_OK, 2, 0},
        {"PHY token put back", "j47ema", "", tokenPut, false, false, true, SIM_FW10_HI_STATUS_OK, 2, 0},
        {"PHY token held elsewhere", "j47ema", "phy_token_held = always", tokenGet, false, false, true,
         SIM_FW10_HI_STATUS_TOKEN_RETRY, 2, 0},
        {"no PHY token on J47", "j47", "", tokenGet, false, false, true, SIM_FW10_HI_STATUS_FAILED, 0, 0},
        {"driver information, checksummed", "j23", "", driverInfo, true, false, true, SIM_FW10_HI_STATUS_OK, 0, 0},
        {"driver information on J47", "j47", "", driverInfo, true, false, true, SIM_FW10_HI_STATUS_OK, 0, 0},
        {"bad checksum", "j46", "", driverInfo, true, true, true, SIM_FW10_HI_STATUS_BAD_CHECKSUM, 0, 0},
        {"unknown command", "j47emx", "", unknown, true, false, true, SIM_FW10_HI_STATUS_FAILED, 0, 0},
        {"busy for three looks", "j47", "hi_busy = 3", driverInfo, true, false, true, SIM_FW10_HI_STATUS_OK, 0, 2},
        {"no answer", "j47", "hi_no_answer = 1", driverInfo, true, false, false, 0, 0, 500},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start(AllGenerations(ForAdapter(row.generation, row.fault)));
        SimDevice *device = Device(row.generation);
        std::vector<uint8_t> command = Command(row.command, row.checksum);
        if (row.corrupt) {
            command[4] ^= 0x10;
        }
        HostAnswer answer = SendCommand(device, command);
        EXPECT_EQ(answer.completed, row.completed);
        EXPECT_EQ(answer.statusValid, row.completed);
        EXPECT_GE(answer.polls, row.minimumPolls);
        EXPECT_EQ(SimFwCommandCount(device, row.command[0]), row.fault == std::string("hi_no_answer = 1") ? 0u : 1u);
        if (row.completed) {
            EXPECT_EQ(answer.reply[0], row.command[0]);
            EXPECT_EQ(answer.reply[1], row.replyLength);
            EXPECT_EQ(answer.reply[2], row.status);
            uint8_t sum = 0;
            for (uint32_t i = 0; i < 4u + row.replyLength; i++) {
                sum = static_cast<uint8_t>(sum + answer.reply[i]);
            }
            EXPECT_EQ(sum, 0) << "the reply's checksum";
            if (row.replyLength == 2) {
                EXPECT_EQ(answer.reply[4], row.command[4]);
                EXPECT_EQ(answer.reply[5], row.command[5]);
            }
        }
        m_host.reset();
    }
}

TEST_F(SimFw10Test, AnUnansweredCommandGivesWayToTheNextOne)
{
    Start(AllGenerations("j46.hi_no_answer = 1\n"));
    SimDevice *device = Device("j46");
    const std::vector<uint8_t> driverInfo = Command({0xDD, 5, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0}, true);
    HostAnswer lost = SendCommand(device, driverInfo, 50);
    EXPECT_FALSE(lost.completed);
    EXPECT_FALSE(lost.statusValid);
    HostAnswer next = SendCommand(device, driverInfo);
    EXPECT_TRUE(next.completed);
    EXPECT_TRUE(next.statusValid);
    EXPECT_EQ(next.reply[2], SIM_FW10_HI_STATUS_OK);
    // The other bits of HICR are the host's.
    uint32_t hicr = 0;
    ASSERT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_HICR, 0x40));
    ASSERT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
    EXPECT_EQ(hicr, 0x40u | SIM_FW10_HICR_ENABLE | SIM_FW10_HICR_STATUS_VALID);
}

TEST_F(SimFw10Test, AFirmwareThatIsNotValidAnswersNoCommand)
{
    Start(AllGenerations());
    SimDevice *device = Device("j47");
    ASSERT_TRUE(SimDeviceStoreRegister(device, 0x10148, 0)); // FWSM: no valid firmware
    uint32_t hicr = 0;
    ASSERT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
    EXPECT_EQ(hicr & SIM_FW10_HICR_ENABLE, 0u);
    ASSERT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_HICR, SIM_FW10_HICR_COMMAND));
    ASSERT_TRUE(SimDeviceReadRegister(device, SIM_FW10_HICR, &hicr));
    EXPECT_EQ(hicr & (SIM_FW10_HICR_COMMAND | SIM_FW10_HICR_STATUS_VALID), SIM_FW10_HICR_COMMAND);
}

TEST(SimFw10Faults, SwitchesOfA10gAdapterAreChecked)
{
    SimHost host;
    std::string error;
    const std::string other = "[adapter other]\nlocation = 0000:70:00.0\ndevice = 0x1572\ndriver = dorvn\nfamily = 40g\n";
    ASSERT_TRUE(SimHostParseDescription(AllGenerations() + other, &host, &error)) << error;
    struct Row {
        const char *name;
        const char *value;
        bool good;
    };
    const Row rows[] = {
        {"j47.hi_busy", "3", true},
        {"j47.hi_no_answer", "always", true},
        {"j47.hi_busy", "0", false},
        {"j23.smbi_held", "20", true},
        {"j23.swesmbi_held", "always", true},
        {"j46.regsmp_held", "never", false},
        {"j46.swfw_held", "100", true},
        {"j46.swfw_held_mask", "0x1800", true},
        {"j46.swfw_held_mask", "0", false},
        {"j47ema.phy_token_held", "always", true},
        {"j21.eeprom_silent", "high", true},
        {"j47.eeprom_silent", "low", true},
        {"j46.eeprom_silent", "always", false},
        {"j46.eeprom_silent", "2", false},
        {"j46.eeprom_no_answer", "always", false}, // folded into eeprom_silent
        {"other.eeprom_silent", "high", false},    // the 40-gigabit NVM has switches of its own
        {"other.smbi_held", "always", false}, // a 40-gigabit adapter has no such semaphore
        {"j47.fw_busy", "2", false},          // the admin-queue switches are not the host interface's
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.value);
        EXPECT_EQ(SimHostCheckFault(host, row.name, row.value, &error), row.good) << error;
    }
}
} // namespace
