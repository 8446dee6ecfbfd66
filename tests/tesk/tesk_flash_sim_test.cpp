// The flash mapping, identification and layout of J46 and J47 adapters on
// a simulated host: each adapter opened the way the tools open it, its
// flash queries answered from the simulated flash part, the flash facts
// registers and the NVM the host generated.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepregister.h"
#include "kepflash.h"
#include "kepflashparts.h"
#include "sim_control.h"
#include "tesk_flash.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"

namespace {

constexpr uint32_t kFlashFlags = 0x60000000u;

// BAR0 of the n-th adapter section: 0xF0000000 + 16 MiB x n.
constexpr uint64_t Bar0(uint32_t Index) { return 0xF0000000ull + 0x1000000ull * Index; }

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:12:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n"
                         "\n[adapter j46big]\nfamily = 10g\nlocation = 0000:14:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "nvm_size = 0x120000\nflash_jedec = 0xEF4015\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:13:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "nvm_size = 0x220000\nflash_jedec = 0xEF4015\n"
                         "\n[adapter j46slow]\nfamily = 10g\nlocation = 0000:15:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n"
                         "\n[adapter j46stuck]\nfamily = 10g\nlocation = 0000:16:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n"
                         "\n[faults]\nj46big.swfw_held = always\nj46slow.flash_busy = 3\nj46stuck.flash_busy = always\n";

class TeskFlashOnSim : public TeskOnSimHost {
protected:
    TeskFlashOnSim() : TeskOnSimHost(kHost) {}
};

TEST_F(TeskFlashOnSim, OpeningWithFlashAccessMapsAndIdentifiesTheFlash)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint64_t Physical;
        uint32_t Usable;   // what the flash-size query answers
        uint32_t Chip;     // the part's own size
        bool StaysMapped;  // J46 keeps its window; the J47 family reaches the flash through the firmware
        bool SizeCut;      // the NVM declares less than the part holds
    } rows[] = {
        {"J46, 1 MB part", 0x12, Bar0(0) + 0x20000, 0x100000, 0x100000, true, false},
        {"J46, 2 MB part behind a 1 MB NVM", 0x14, Bar0(1) + 0x20000, 0x100000, 0x200000, true, true},
        {"J47, 2 MB part", 0x13, Bar0(2) + 0x40000, 0x200000, 0x200000, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        DebugCapture log(0xFFFFFFFFu);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(row.Bus), nullptr, &handle, kFlashFlags));
        const std::string opened = log.Text();
        EXPECT_NE(std::string::npos, opened.find("Mapping the flash\n"));
        char line[96];
        std::snprintf(line, sizeof(line), "Flash Address: %08X'%08X\n", static_cast<uint32_t>(row.Physical >> 32),
                      static_cast<uint32_t>(row.Physical));
        EXPECT_NE(std::string::npos, opened.find(line)) << opened;
        EXPECT_EQ(row.SizeCut,
                  opened.find("Physical flash size is larger than EEPROM setting - setting flash size to 1048576\n") !=
                      std::string::npos);
        std::snprintf(line, sizeof(line), "Flash ID: 0x%04X Size: 0x%08X.\n", 0xEF40u, row.Usable);
        EXPECT_NE(std::string::npos, opened.find(line)) << opened;

        uint32_t size = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashSize(handle, &size));
        EXPECT_EQ(row.Usable, size);
        EXPECT_EQ(row.Usable, KepGetEepromFlashSize(handle));
        uint16_t id = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashId(handle, &id));
        EXPECT_EQ(0xEF40u, id);
        KEP_FLASH_INFO info = {};
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashInfo(handle, &info));
        EXPECT_EQ(row.Chip, info.FlashSize);
        EXPECT_EQ(row.StaysMapped, info.WindowBase != nullptr);
        EXPECT_EQ(nullptr, info.PartName);
        // The bit-banged lines are the FLA register's.
        EXPECT_EQ(0x1001Cu, info.BitBangControlRegister);
        EXPECT_EQ(0x8u, info.DataInMask);
        void *window = nullptr;
        uint64_t physical = 0;
        EXPECT_EQ(row.StaysMapped ? KEP_SUCCESS : KEP_STATUS_FLASH_DOES_NOT_EXIST,
                  KepGetFlashAddress(handle, &window, &physical));
        if (row.StaysMapped) {
            EXPECT_EQ(row.Physical, physical);
            EXPECT_EQ(info.WindowBase, window);
        }
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
    }
}

TEST_F(TeskFlashOnSim, TheLayoutReadsTheGeneratedNvm)
{
    // The host's flash: the shadow RAM in the first bank; on J46 the
    // firmware in the third sector, then the FPA, the PHY firmware and the
    // option ROM, cut at the end of the 1 MB flash; on J47 from 64 KB on the
    // firmware, PHY firmware, option ROM and FPA, each of the 64 sectors
    // word 65 gives; J47's module 12 pointer is erased.
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Module;
        bool Supported;
        bool Signed;
        KEP_STATUS OffsetStatus;
        uint32_t Offset;
        KEP_STATUS SizeStatus;
        uint32_t Size;
    } rows[] = {
        {"J46 shadow RAM", 0x12, 0, true, false, KEP_SUCCESS, 0, KEP_SUCCESS, 0x1000},
        {"J46 firmware", 0x12, 21, true, false, KEP_SUCCESS, 0x2000, KEP_SUCCESS, 0x40000},
        {"J46 FPA", 0x12, 30, true, false, KEP_SUCCESS, 0x42000, KEP_SUCCESS, 0x40000},
        {"J46 PHY", 0x12, 9, true, false, KEP_SUCCESS, 0x82000, KEP_SUCCESS, 0x40000},
        {"J46 option ROM", 0x12, 7, true, false, KEP_SUCCESS, 0xC2000, KEP_SUCCESS, 0x3E000},
        {"J46 module 12", 0x12, 12, false, false, KEP_INVALID_PARAMETER, 0, KEP_INVALID_PARAMETER, 0},
        {"J47 shadow RAM", 0x13, 0, true, false, KEP_SUCCESS, 0, KEP_SUCCESS, 0x4000},
        {"J47 firmware", 0x13, 21, true, true, KEP_SUCCESS, 0x10000, KEP_SUCCESS, 0x40000},
        {"J47 PHY", 0x13, 9, true, true, KEP_SUCCESS, 0x50000, KEP_SUCCESS, 0x40000},
        {"J47 option ROM", 0x13, 7, true, true, KEP_SUCCESS, 0x90000, KEP_SUCCESS, 0x40000},
        {"J47 FPA", 0x13, 30, true, false, KEP_SUCCESS, 0xD0000, KEP_SUCCESS, 0x40000},
        {"J47 module 12", 0x13, 12, true, false, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0, KEP_SUCCESS, 2048},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(row.Bus), nullptr, &handle, kFlashFlags));
        EXPECT_EQ(row.Supported, KepIsFlashModuleSupported(handle, row.Module));
        EXPECT_EQ(row.Signed, KepIsFlashModuleSigned(handle, row.Module));
        uint32_t offset = 0xFFFFFFFFu;
        EXPECT_EQ(row.OffsetStatus, KepGetFlashModuleOffset(handle, row.Module, &offset));
        if (row.OffsetStatus == KEP_SUCCESS) {
            EXPECT_EQ(row.Offset, offset);
        }
        DebugCapture log(0xFFFFFFFFu);
        uint32_t size = 0;
        EXPECT_EQ(row.SizeStatus, KepGetFlashModuleSize(handle, row.Module, &size));
        if (row.Size != 0) {
            EXPECT_EQ(row.Size, size);
        }
        EXPECT_EQ(row.Offset == 0xC2000u, log.Text().find("Warning! OROM size decreased to 0x3e000") != std::string::npos);
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
    }
}

TEST_F(TeskFlashOnSim, J47FirmwareFactsComeFromTheFlashAndFwsm)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(OnBus(0x13), nullptr, &handle, kFlashFlags));
    // The host's firmware module keeps its revision word 0x0105 at byte 656.
    char text[64] = {};
    EXPECT_EQ(KEP_SUCCESS, KepGetFirmwareVersion(handle, text));
    EXPECT_STREQ("REV:1.5", text);
    uint32_t mode = 7;
    EXPECT_EQ(KEP_SUCCESS, KepGetFirmwareRecoveryMode(handle, &mode));
    EXPECT_EQ(0u, mode);
    // EEC shows the flash, FWSM a valid firmware, FLA the normal mode.
    EXPECT_EQ(TESK_J47_FLASH_MODE_NORMAL, KepGetFlashMode(handle));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(TeskFlashOnSim, OwnershipTakesTheSemaphoreOverFromAFirmwareThatKeepsIt)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint64_t MinMs;
        uint64_t MaxMs;
    } rows[] = {
        {"free", 0x12, 0, 100},
        // The shared code waits 200 x 5 ms for the firmware, then takes it.
        {"firmware holds it for ever", 0x14, 1000, 1100},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(row.Bus), nullptr, &handle, kFlashFlags));
        const uint64_t start = SimClockNow() / 1000000u;
        EXPECT_EQ(KEP_SUCCESS, KepAcquireFlashOwnership(handle, true));
        const uint64_t took = SimClockNow() / 1000000u - start;
        EXPECT_GE(took, row.MinMs);
        EXPECT_LE(took, row.MaxMs);
        uint32_t sync = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x10160, &sync));
        EXPECT_EQ(0x1u, sync & 0x1u);
        EXPECT_EQ(KEP_SUCCESS, KepReleaseFlashOwnership(handle));
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x10160, &sync));
        EXPECT_EQ(0u, sync & 0x1u);
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
    }
}

class TeskFlashOnSimState : public TeskFlashOnSim {
protected:
    // Bytes of an adapter's flash as its state file holds them (the flash
    // follows the 128 KB of the shadow RAM area).
    std::string FlashBytes(const char *Section, uint32_t From, uint32_t To)
    {
        std::ifstream in(host_->Directory() + "/state/" + Section + "/nvm.bin", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string all = bytes.str();
        return all.size() >= 0x20000u + To ? all.substr(0x20000u + From, To - From) : std::string();
    }
};

TEST_F(TeskFlashOnSimState, J46RegionEraseBlanksItsSectorsOnly)
{
    // Sectors 0x81 to 0x85: the end of the FPA and the start of the PHY
    // firmware module (0x82000), which holds data; around them sectors
    // 0x80 and 0x86.
    constexpr uint32_t kFrom = 0x80000;
    constexpr uint32_t kTo = 0x87000;
    constexpr uint32_t kStart = 0x81000;
    constexpr uint32_t kSize = 0x5000;
    const struct {
        const char *Name;
        const char *Section;
        uint8_t Bus;
        KEP_STATUS Status;
        bool Erased;
    } rows[] = {
        {"erases at once", "j46", 0x12, KEP_SUCCESS, true},
        {"each erase busy for 3 reads", "j46slow", 0x15, KEP_SUCCESS, true},
        {"an erase that never ends", "j46stuck", 0x16, KEP_STATUS_FLASH_WRITE_FAILED, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(row.Bus), nullptr, &handle, kFlashFlags));
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
        const std::string before = FlashBytes(row.Section, kFrom, kTo);
        ASSERT_EQ(kTo - kFrom, before.size());
        std::string expected = before;
        if (row.Erased) {
            expected.replace(kStart - kFrom, kSize, std::string(kSize, '\xFF'));
            ASSERT_NE(before, expected); // the sectors held data
        }
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(row.Bus), nullptr, &handle, kFlashFlags));
        EXPECT_EQ(row.Status, KepEraseFlashRegion(handle, kStart, kSize));
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
        EXPECT_EQ(expected, FlashBytes(row.Section, kFrom, kTo));
    }
}

TEST_F(TeskFlashOnSim, WithoutNvmAccessTheFlashQueriesFindNoFlash)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(OnBus(0x12), nullptr, &handle, 0));
    uint16_t id = 0;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashId(handle, &id));
    EXPECT_EQ(0xFFFFu, _KepGetAdapterStructure(handle)->FlashInfo.FlashId);
    uint32_t size = 7;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashSize(handle, &size));
    EXPECT_EQ(0u, _KepGetAdapterStructure(handle)->FlashInfo.WindowSize);
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

} // namespace
