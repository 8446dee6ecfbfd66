// The flash of the simulated J46 and J47-family adapters: the generated
// flash (both Shadow RAM banks, the modules where their pointer words say,
// the signature headers), the generator's images for updates, J46's FLA
// sector and device erases with the busy bit, the fault switches that count
// every road's erases and writes, the power cut that silences the flash,
// the flash window behind the register map and the FLA lines of each
// generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_nvm_layout.h"
#include "sim_fw10_test_host.h"
#include "sim_spi_flash.h"

namespace {
constexpr uint32_t kFlashBase = 0x20000;
constexpr uint32_t kSector = 4096;
constexpr uint32_t kFla = 0x1001C;

std::string AdapterText(const char *name, uint16_t deviceId, unsigned bus, const std::string &extra)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter %s]\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = teskn\nfamily = 10g\n", name, bus,
                  deviceId);
    return text + extra;
}

uint16_t Le16(const std::vector<uint8_t> &bytes, uint32_t at) { return KepGetLe16(bytes.data() + at); }
uint32_t Le32(const std::vector<uint8_t> &bytes, uint32_t at) { return KepGetLe32(bytes.data() + at); }

bool AllErased(const std::vector<uint8_t> &bytes, uint32_t at, uint32_t length)
{
    return std::all_of(bytes.begin() + at, bytes.begin() + at + length, [](uint8_t b) { return b == 0xFF; });
}

// The chip's lines through a FLA register, bit-banged as the access layer does.
class Lines {
public:
    Lines(SimDevice *device, uint32_t reg) : m_device(device), m_reg(reg) {}
    uint32_t Read() const
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(m_device, m_reg, &value));
        return value;
    }
    void Write(uint32_t value) const { EXPECT_TRUE(SimDeviceWriteRegister(m_device, m_reg, value)); }
    void Clock() const
    {
        Write(Read() | SIM_FLASH_PIN_CLOCK);
        Write(Read() & ~SIM_FLASH_PIN_CLOCK);
    }
    void Out(uint8_t byte) const
    {
        for (int bit = 7; bit >= 0; bit--) {
            Write((Read() & ~SIM_FLASH_PIN_DATA_IN) | (((byte >> bit) & 1) != 0 ? SIM_FLASH_PIN_DATA_IN : 0));
            Clock();
        }
    }
    bool In() const { return (Read() & SIM_FLASH_PIN_DATA_OUT) != 0; }
    std::vector<uint8_t> Transfer(const std::vector<uint8_t> &out, size_t count) const
    {
        Write(Read() & ~SIM_FLASH_PIN_SELECT);
        for (uint8_t b : out) {
            Out(b);
        }
        std::vector<uint8_t> in;
        for (size_t i = 0; i < count; i++) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; bit++) {
                if (i != 0 || bit != 0) {
                    Clock();
                }
                byte = static_cast<uint8_t>(byte << 1 | (In() ? 1 : 0));
            }
            in.push_back(byte);
        }
        Write(Read() | SIM_FLASH_PIN_SELECT);
        return in;
    }
    void Command(const std::vector<uint8_t> &bytes) const { (void)Transfer(bytes, 0); }
    std::vector<uint8_t> Jedec() const { return Transfer({0x9F}, 3); }

private:
    SimDevice *m_device;
    uint32_t m_reg;
};

class SimFw10FlashTest : public SimFw10HostTest {
protected:
    void Start(const std::string &adapters) { StartHost("[host]\nvirtual_clock = yes\n" + adapters); }
    static uint32_t NvmSize(const std::string &name)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.name == name) {
                return adapter.nvmSize;
            }
        }
        return 0;
    }
    static std::vector<uint8_t> Nvm(SimDevice *device, uint32_t offset, uint32_t length)
    {
        std::vector<uint8_t> bytes(length, 0);
        EXPECT_TRUE(SimDeviceReadNvm(device, offset, bytes.data(), length));
        return bytes;
    }
    static std::vector<uint8_t> Flash(SimDevice *device, uint32_t length)
    {
        return Nvm(device, kFlashBase, length);
    }
    // Known bytes in the first sectors of the flash, so that an erase shows.
    static void Paint(SimDevice *device, uint32_t sectors)
    {
        std::vector<uint8_t> bytes(sectors * kSector);
        for (size_t i = 0; i < bytes.size(); i++) {
            bytes[i] = static_cast<uint8_t>(0x11 + i / kSector);
        }
        ASSERT_TRUE(SimDeviceWriteNvm(device, kFlashBase, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    // FLA reads showing busy after a command, up to a limit.
    static uint32_t BusyReads(SimDevice *device, uint32_t limit)
    {
        uint32_t busy = 0;
        while (busy < limit && (Read(device, kFla) & SIM_FW10_FLA_BUSY) != 0) {
            busy++;
        }
        return busy;
    }
    static void FlaErase(SimDevice *device, int32_t sector)
    {
        const uint32_t kept = Read(device, kFla) & 0xE00FFFFFu;
        Write(device, kFla,
              sector < 0 ? kept | SIM_FW10_FLA_DEVICE_ERASE
                         : kept | static_cast<uint32_t>(sector) << SIM_FW10_FLA_SECTOR_SHIFT |
                               SIM_FW10_FLA_SECTOR_ERASE);
    }
};

// ---- The generated flash -----------------------------------------------------------------

struct ModuleRow {
    uint32_t module;
    uint32_t pointerWord;
    bool isSigned;
};

struct LayoutRow {
    const char *name;
    uint16_t deviceId;
    std::string extra;
    uint32_t nvmSize;   // what the host makes of the description
    uint32_t bankBytes; // 0: no flash layout
    std::vector<ModuleRow> modules;
    std::vector<uint32_t> absentPointers; // pointer words a flash too small leaves 0xFFFF
};

// The J46 sizes (the option ROM cut at the flash end); the J47 family's
// come from word 65.
uint32_t J46Size(uint32_t module, uint32_t offset, uint32_t flashBytes)
{
    return module == SIM_FW10_MODULE_OPTION_ROM ? std::min(0x80000u, flashBytes - offset) : 0x40000u;
}

TEST_F(SimFw10FlashTest, GeneratedFlashHoldsBothBanksAndTheModulesWhereThePointerWordsSay)
{
    const std::string chip = "flash_jedec = 0xEF4014\nmin_srev = 3\n";
    const std::vector<ModuleRow> j46 = {{7, 5, false}, {9, 4, false}, {21, 15, false}, {30, 62, false}};
    const std::vector<ModuleRow> j47 = {{7, 5, true}, {9, 4, true}, {21, 58, true}, {30, 64, false}};
    const std::vector<ModuleRow> j47em = {{7, 5, true}, {21, 58, true}, {30, 64, false}};
    const LayoutRow rows[] = {
        {"J46, default 1 MiB flash", 0x1528, chip, 0x120000, 0x1000, j46, {}},
        {"J46, 512 KiB flash: no room for the free area and the PHY", 0x1528, chip + "nvm_size = 0xA0000\n",
         0xA0000, 0x1000, {{21, 15, false}, {7, 5, false}}, {4, 62}},
        {"J47, default 2 MiB flash", 0x1563, chip, 0x220000, 0x4000, j47, {}},
        {"J47EM_x, default flash", 0x15AD, chip, 0x220000, 0x4000, j47em, {4}},
        {"J47EM_a, 1 MiB flash", 0x15C2, chip + "nvm_size = 0x120000\n", 0x120000, 0x4000, j47em, {4}},
        {"J46 without a flash chip keeps the small NVM", 0x1528, "", 0x10000, 0, {}, {}},
    };
    for (const LayoutRow &row : rows) {
        SCOPED_TRACE(row.name);
        Start(AdapterText("a", row.deviceId, 0x12, row.extra));
        SimDevice *device = Device("a");
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(NvmSize("a"), row.nvmSize);
        if (row.bankBytes == 0) {
            continue;
        }
        const uint32_t flashBytes = row.nvmSize - kFlashBase;
        const std::vector<uint8_t> flash = Flash(device, flashBytes);
        // Bank 0 valid and the running Shadow RAM's copy; bank 1 erased.
        EXPECT_EQ(flash[0] & 0xC0, 0x40);
        EXPECT_EQ(flash[row.bankBytes], 0xFF);
        const std::vector<uint8_t> running = Nvm(device, 0, row.bankBytes);
        EXPECT_TRUE(std::equal(running.begin(), running.end(), flash.begin()));
        auto word = [&](uint32_t w) { return Le16(flash, 2 * w); };
        for (uint32_t absent : row.absentPointers) {
            EXPECT_EQ(word(absent), 0xFFFF) << "word " << absent;
        }
        std::vector<std::pair<uint32_t, uint32_t>> areas = {{0, 2 * row.bankBytes}};
        for (const ModuleRow &m : row.modules) {
            SCOPED_TRACE("module " + std::to_string(m.module));
            const uint16_t pointer = word(m.pointerWord);
            ASSERT_NE(pointer & SIM_FW10_POINTER_SECTORS, 0u);
            const uint32_t offset = (pointer & 0x7FFFu) * kSector;
            const uint32_t size = row.bankBytes == 0x1000 ? J46Size(m.module, offset, flashBytes)
                                                          : word(SIM_FW10_WORD_J47_FPA_SIZE) * kSector;
            ASSERT_GT(size, 0u);
            ASSERT_LE(offset + size, flashBytes);
            areas.emplace_back(offset, offset + size);
            if (m.module == SIM_FW10_MODULE_FPA) {
                EXPECT_TRUE(AllErased(flash, offset, size));
                continue;
            }
            EXPECT_FALSE(AllErased(flash, offset + 0x300, 0x100)) << "a body";
            if (m.module == SIM_FW10_MODULE_OPTION_ROM) {
                EXPECT_EQ(Le16(flash, offset), 0xAA55);
                // The boot words describe it: PXE, iSCSI and UEFI x64 offered,
                // its PXE and iSCSI images 2.1 with the NVM version's build.
                EXPECT_EQ(word(SIM_FW10_WORD_BOOT_CAPABILITIES), 0x401B);
                EXPECT_EQ(word(SIM_FW10_WORD_PXE_VERSION), 0x2100 | word(24) % 100);
                EXPECT_EQ(word(SIM_FW10_WORD_ISCSI_VERSION), word(SIM_FW10_WORD_PXE_VERSION));
            }
            if (m.module == SIM_FW10_MODULE_FIRMWARE && row.bankBytes == 0x1000) {
                const uint32_t n = Le16(flash, offset + 2 * 4);
                EXPECT_EQ(Le16(flash, offset + 2 * (5 + n)), 0x1507);
                EXPECT_EQ(Le16(flash, offset + 2 * (6 + n)), 0x0011);
                EXPECT_EQ(Le16(flash, offset + 2 * (7 + n)), 0x0203);
            }
            if (m.module == SIM_FW10_MODULE_FIRMWARE && row.bankBytes == 0x4000) {
                EXPECT_EQ(Le16(flash, offset + SIM_FW10_J47_FIRMWARE_VERSION), 0x0105);
            }
            const uint32_t header = m.module == SIM_FW10_MODULE_OPTION_ROM ? offset + size - 660 : offset;
            if (!m.isSigned) {
                continue;
            }
            EXPECT_EQ(Le32(flash, header + 24), size);
            EXPECT_EQ(Le32(flash, header + 40), 3u);
            EXPECT_EQ(Le32(flash, header + 60), 0x100u * m.module);
            EXPECT_EQ(Le16(flash, header + 644), row.deviceId);
            const auto key = flash.begin() + header + 128;
            EXPECT_NE(std::count(key, key + 260, key[0]), 260) << "a key block";
        }
        std::sort(areas.begin(), areas.end());
        for (size_t i = 1; i < areas.size(); i++) {
            EXPECT_LE(areas[i - 1].second, areas[i].first) << "areas overlap at " << std::hex << areas[i].first;
        }
    }
}

TEST(SimFw10FlashImage, UpdateImagesKeepTheLayoutAndCarryTheChosenFields)
{
    for (uint16_t deviceId : {0x1528, 0x1563, 0x15C2}) {
        SCOPED_TRACE(deviceId);
        SimFw10FlashImageSpec factory;
        factory.deviceId = deviceId;
        factory.bus = 0x12;
        std::string old;
        std::string error;
        ASSERT_TRUE(SimFw10BuildFlashImage(factory, &old, &error)) << error;
        SimFw10FlashImageSpec spec = factory;
        spec.nvmVersion = 0x2410;
        spec.etrack = 0x8000ABCD;
        spec.securityRevision = 7;
        spec.fillIdentity = false;
        std::string image;
        ASSERT_TRUE(SimFw10BuildFlashImage(spec, &image, &error)) << error;
        ASSERT_EQ(image.size(), old.size());
        ASSERT_EQ(image.size(), SimFw10DefaultFlashBytes(deviceId));
        const std::vector<uint8_t> a(old.begin(), old.end());
        const std::vector<uint8_t> b(image.begin(), image.end());
        EXPECT_EQ(Le16(b, 2 * 24), 0x2410);
        EXPECT_EQ(Le16(b, 2 * 45), 0xABCD);
        EXPECT_EQ(Le16(b, 2 * 46), 0x8000);
        // No identity: the LAN blocks' addresses are erased, their blocks kept.
        const uint16_t lan0 = Le16(b, 2 * 9);
        EXPECT_EQ(lan0, Le16(a, 2 * 9));
        EXPECT_EQ(Le16(b, 2 * (lan0 + 1)), 0xFFFF);
        EXPECT_NE(Le16(a, 2 * (lan0 + 1)), 0xFFFF);
        // The same modules at the same places, with new bodies and headers.
        const std::vector<SimFw10FlashModule> modules = SimFw10FlashModules(deviceId, static_cast<uint32_t>(b.size()));
        ASSERT_FALSE(modules.empty());
        for (const SimFw10FlashModule &m : modules) {
            SCOPED_TRACE("module " + std::to_string(m.module));
            EXPECT_EQ(Le16(b, 2 * m.pointerWord), Le16(a, 2 * m.pointerWord));
            EXPECT_EQ(Le16(b, 2 * m.pointerWord), SIM_FW10_POINTER_SECTORS | m.offset / kSector);
            if (m.module == SIM_FW10_MODULE_FPA) {
                continue;
            }
            // The option ROM is a chain of images whose version bytes differ.
            const uint32_t from = m.module == SIM_FW10_MODULE_OPTION_ROM ? 0 : 0x300;
            const uint32_t to = m.module == SIM_FW10_MODULE_OPTION_ROM ? m.size : 0x400;
            EXPECT_FALSE(std::equal(a.begin() + m.offset + from, a.begin() + m.offset + to, b.begin() + m.offset + from));
            if (m.isSigned) {
                EXPECT_EQ(Le32(b, m.headerOffset + SIM_FW10_SIGNED_SECURITY_REVISION), 7u);
                EXPECT_EQ(Le32(a, m.headerOffset + SIM_FW10_SIGNED_SECURITY_REVISION), 1u);
                EXPECT_TRUE(std::equal(a.begin() + m.headerOffset + 128, a.begin() + m.headerOffset + 388,
                                       b.begin() + m.headerOffset + 128))
                    << "the maker's key";
            }
        }
    }
    struct Bad {
        const char *name;
        uint16_t deviceId;
        uint32_t flashBytes;
    };
    for (const Bad &bad : {Bad{"J23 has no such layout", 0x10FB, 0}, Bad{"no room for both banks", 0x1563, 0x4000}}) {
        SCOPED_TRACE(bad.name);
        SimFw10FlashImageSpec spec;
        spec.deviceId = bad.deviceId;
        spec.flashBytes = bad.flashBytes;
        std::string image;
        std::string error;
        EXPECT_FALSE(SimFw10BuildFlashImage(spec, &image, &error));
        EXPECT_FALSE(error.empty());
    }
}

// ---- J46 FLA erases --------------------------------------------------------------------

TEST_F(SimFw10FlashTest, FlaErasesBlankTheirRangeWhileTheBusyBitShows)
{
    struct Row {
        const char *name;
        const char *fault;
        const char *value;
        int32_t sector;        // -1: device erase
        uint32_t busyReads;    // 100: never clears
        uint32_t blankFrom;    // flash bytes erased
        uint32_t blankTo;
    };
    const Row rows[] = {
        {"sector erase", "", "", 3, 0, 3 * kSector, 4 * kSector},
        {"sector erase, busy three reads", "flash_busy", "3", 3, 3, 3 * kSector, 4 * kSector},
        {"device erase", "", "", -1, 0, 0, 0x100000},
        {"busy for ever erases nothing", "flash_busy", "always", 3, 100, 0, 0},
        {"a refused erase erases nothing", "erase_fail", "1", 3, 0, 0, 0},
        {"a power cut leaves the sector's first half blank", "power_cut_erase", "1", 3, 100, 3 * kSector,
         3 * kSector + kSector / 2},
        {"a power cut leaves the device's first half blank", "power_cut_erase", "1", -1, 100, 0, 0x80000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start(AdapterText("j46", 0x1528, 0x12, "flash_jedec = 0xEF4014\n"));
        if (row.fault[0] != '\0') {
            ASSERT_TRUE(m_host->SetFault(std::string("j46.") + row.fault, row.value));
        }
        SimDevice *device = Device("j46");
        Paint(device, 6);
        const std::vector<uint8_t> before = Flash(device, 0x100000);
        FlaErase(device, row.sector);
        EXPECT_EQ(BusyReads(device, 100), row.busyReads);
        const std::vector<uint8_t> after = Flash(device, 0x100000);
        for (uint32_t at = 0; at < after.size(); at += 256) {
            const bool blank = at >= row.blankFrom && at < row.blankTo;
            ASSERT_EQ(after[at], blank ? 0xFF : before[at]) << std::hex << "flash byte " << at;
        }
        // The erase bits do not stay; the lines' bits read as written.
        EXPECT_EQ(Read(device, kFla) & (SIM_FW10_FLA_SECTOR_ERASE | SIM_FW10_FLA_DEVICE_ERASE), 0u);
    }
}

// ---- Fault switches across the roads ------------------------------------------------------

enum class Op { FlaSector, ChipSector, ChipBlock, Program };
struct Step {
    Op op;
    uint32_t address; // flash byte (sector number for FlaSector)
    bool lands;
};

void RunStep(SimDevice *device, const Step &step)
{
    Lines lines(device, kFla);
    switch (step.op) {
    case Op::FlaSector: {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(device, kFla, &value));
        EXPECT_TRUE(SimDeviceWriteRegister(device, kFla,
                                           (value & 0xE00FFFFFu) | step.address << SIM_FW10_FLA_SECTOR_SHIFT |
                                               SIM_FW10_FLA_SECTOR_ERASE));
        return;
    }
    case Op::ChipSector:
    case Op::ChipBlock:
        lines.Command({0x06});
        lines.Command({static_cast<uint8_t>(step.op == Op::ChipSector ? 0x20 : 0xD8),
                       static_cast<uint8_t>(step.address >> 16), static_cast<uint8_t>(step.address >> 8),
                       static_cast<uint8_t>(step.address)});
        return;
    case Op::Program:
        lines.Command({0x06});
        lines.Command({0x02, static_cast<uint8_t>(step.address >> 16), static_cast<uint8_t>(step.address >> 8),
                       static_cast<uint8_t>(step.address), 0x5A, 0xA5});
        return;
    }
}

// Whether the step's effect is in the flash: an erased start, or the
// programmed bytes.
bool Landed(SimDevice *device, const Step &step)
{
    const uint32_t at = step.op == Op::FlaSector ? step.address * kSector : step.address;
    uint8_t bytes[2] = {};
    EXPECT_TRUE(SimDeviceReadNvm(device, kFlashBase + at, bytes, 2));
    return step.op == Op::Program ? bytes[0] == 0x5A && bytes[1] == 0xA5 : bytes[0] == 0xFF && bytes[1] == 0xFF;
}

TEST_F(SimFw10FlashTest, EraseAndWriteFaultsCountEveryRoadOfTheFlash)
{
    struct Row {
        const char *name;
        const char *fault;
        const char *value;
        std::vector<Step> steps;
        bool powerCut; // the flash answers nothing afterwards
    };
    const Row rows[] = {
        {"erase_fail counts FLA and chip erases alike",
         "erase_fail",
         "2",
         {{Op::FlaSector, 1, true}, {Op::ChipSector, 2 * kSector, false}, {Op::ChipBlock, 0x10000, true}},
         false},
        {"write_fail counts page programs",
         "write_fail",
         "2",
         {{Op::ChipSector, 0, true}, {Op::Program, 0x100, true}, {Op::Program, 0x200, false}, {Op::Program, 0x300, true}},
         false},
        {"power_cut_write lands the write, then nothing answers",
         "power_cut_write",
         "1",
         {{Op::FlaSector, 0, true}, {Op::Program, 0x100, true}, {Op::Program, 0x200, false}, {Op::FlaSector, 4, false}},
         true},
        {"power_cut_erase on the chip leaves the block's first half of sectors blank",
         "power_cut_erase",
         "2",
         {{Op::FlaSector, 0, true}, {Op::ChipBlock, 0x10000, true}, {Op::ChipSector, 0x10000 + 9 * kSector, false}},
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start(AdapterText("j46", 0x1528, 0x12, "flash_jedec = 0xEF4014\n"));
        ASSERT_TRUE(m_host->SetFault(std::string("j46.") + row.fault, row.value));
        SimDevice *device = Device("j46");
        Paint(device, 32);
        for (size_t i = 0; i < row.steps.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i));
            RunStep(device, row.steps[i]);
            EXPECT_EQ(Landed(device, row.steps[i]), row.steps[i].lands);
        }
        Lines lines(device, kFla);
        const std::vector<uint8_t> id = {0xEF, 0x40, 0x14};
        const std::vector<uint8_t> silent = {0xFF, 0xFF, 0xFF};
        EXPECT_EQ(lines.Jedec(), row.powerCut ? silent : id);
        EXPECT_EQ((Read(device, kFla) & SIM_FW10_FLA_BUSY) != 0, row.powerCut);
        EXPECT_EQ(Read(device, kFlashBase + 5 * kSector) == 0xFFFFFFFFu, row.powerCut) << "the window";
        Write(device, SIM_FW10_EERD, (3u << SIM_FW10_EERD_ADDRESS_SHIFT) | SIM_FW10_EERD_START);
        EXPECT_EQ((Read(device, SIM_FW10_EERD) & SIM_FW10_EERD_DONE) == 0, row.powerCut) << "the Shadow RAM";
        if (row.fault == std::string("power_cut_erase")) {
            const std::vector<uint8_t> block = Flash(device, 0x20000);
            EXPECT_TRUE(AllErased(block, 0x10000, 8 * kSector));
            EXPECT_FALSE(AllErased(block, 0x10000 + 8 * kSector, 8 * kSector));
        }
        // A new load of the host brings the power back.
        m_host->Reload();
        Lines again(Device("j46"), kFla);
        EXPECT_EQ(again.Jedec(), id);
    }
}

// ---- The flash window and the FLA lines ---------------------------------------------------

TEST_F(SimFw10FlashTest, TheFlashWindowFollowsTheRegisterMapAndTakesNoWrites)
{
    struct Row {
        const char *name;
        uint16_t deviceId;
        std::string extra;
        uint32_t window;      // register offset of flash byte 0 (0: none)
        uint32_t windowBytes; // what the presence register shows
        uint32_t fla;         // the register the chip's lines answer at
    };
    const std::string chip = "flash_jedec = 0xEF4015\n";
    const Row rows[] = {
        {"J46", 0x1528, chip, 0x20000, 0x100000, 0x1001C},
        {"J47", 0x1563, chip, 0x40000, 0x200000, 0x1001C},
        {"J47EM_a, its moved FLA", 0x15C2, chip + "nvm_size = 0x120000\n", 0x40000, 0x100000, 0x15F68},
        {"J46 without a flash", 0x1528, "", 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start(AdapterText("a", row.deviceId, 0x13, row.extra));
        SimDevice *device = Device("a");
        uint32_t value = 0;
        if (row.window == 0) {
            EXPECT_FALSE(SimDeviceReadRegister(device, 0x20000, &value));
            continue;
        }
        const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
        ASSERT_TRUE(SimDeviceWriteNvm(device, kFlashBase + 0x8001, bytes, sizeof bytes));
        EXPECT_EQ(Read(device, row.window + 0x8000), 0x563412FFu);
        EXPECT_EQ(Read(device, row.window + 0x8004), 0xFFFF9A78u);
        // A write of the host changes nothing; the file's next bytes show.
        Write(device, row.window + 0x8000, 0);
        EXPECT_EQ(Read(device, row.window + 0x8000), 0x563412FFu);
        const uint8_t more[] = {0x00};
        ASSERT_TRUE(SimDeviceWriteNvm(device, kFlashBase + 0x8000, more, 1));
        EXPECT_EQ(Read(device, row.window + 0x8000), 0x56341200u);
        EXPECT_TRUE(SimDeviceReadRegister(device, row.window + row.windowBytes - 4, &value));
        EXPECT_FALSE(SimDeviceReadRegister(device, row.window + row.windowBytes, &value));
        EXPECT_EQ(Lines(device, row.fla).Jedec(), (std::vector<uint8_t>{0xEF, 0x40, 0x15}));
    }
}
} // namespace
