// The J47 host-interface flash routines on a simulated host: the adapter
// opened as the tools open it, its flash reached through the simulated
// firmware's flash commands and checked against the NVM file behind it,
// the whole-flash read split between the host interface and the serial
// lines, module authentication with the firmware apply, and the fault
// switches of the flash road named in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepflash.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_nvm_layout.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "tesk_flash.h"
#include "tesk_flash_hostif.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"

namespace {

constexpr uint32_t kFlashFlags = 0x60000000u;
constexpr uint32_t kLogMask = 0x90000u;
constexpr uint16_t kJ47 = 0x1563;
constexpr uint8_t kBusJ47 = 0x13;
constexpr uint8_t kBusJ47Small = 0x15;
constexpr uint32_t kFlashJ47 = 0x200000;
constexpr uint32_t kFlashJ47Small = 0x40000;
// A 128 KB host-interface window: 64 KB << 1, nothing taken off.
constexpr uint32_t kFacts128KbWindow = (1u << 6) | 0x4u;

const std::string kHostHead = "[host]\n"
                              "sysname = VMkernel\n"
                              "virtual_clock = yes\n";
const std::string kAdapters =
    "\n[adapter j47]\nfamily = 10g\nlocation = 0000:13:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "nvm_size = 0x220000\nflash_jedec = 0xEF4015\nupdate_behavior = 0x03\n"
    "\n[adapter j47small]\nfamily = 10g\nlocation = 0000:15:00.0\ndevice = 0x1563\n"
    "driver = teskn\nnvm_size = 0x60000\nflash_jedec = 0xEF4012\n";
const std::string kHost = kHostHead + kAdapters;

bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 13 + (i >> 9));
    }
    return bytes;
}

class HostIfFlashOnSim : public TeskOnSimHost {
protected:
    HostIfFlashOnSim() : TeskOnSimHost(kHost.c_str()) {}
    // The access layer started again on a new host.
    void Restart(const std::string &Text)
    {
        if (handle_ != nullptr) {
            EXPECT_EQ(0u, KepReleaseAdapter(handle_));
            handle_ = nullptr;
        }
        TeskOnSimHost::TearDown();
        text_ = Text;
        hostText_ = text_.c_str();
        TeskOnSimHost::SetUp();
    }
    std::string text_;
    void TearDown() override
    {
        if (handle_ != nullptr) {
            EXPECT_EQ(0u, KepReleaseAdapter(handle_));
        }
        TeskOnSimHost::TearDown();
    }
    static SimDevice *Device(uint8_t Bus)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == Bus) {
                return SimDeviceOf(adapter);
            }
        }
        ADD_FAILURE() << "no adapter on bus " << int{Bus};
        return nullptr;
    }
    void Open(uint8_t Bus)
    {
        if (handle_ != nullptr) {
            ASSERT_EQ(0u, KepReleaseAdapter(handle_));
            handle_ = nullptr;
        }
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(Bus), nullptr, &handle_, kFlashFlags));
        device_ = Device(Bus);
        ASSERT_NE(nullptr, device_);
        SimFwClearCommandLog(device_);
    }
    std::vector<uint8_t> Flash(uint32_t Offset, uint32_t Length)
    {
        std::vector<uint8_t> bytes(Length);
        EXPECT_TRUE(SimDeviceReadNvm(device_, SIM_FW10_FLASH_BASE + Offset, bytes.data(), Length));
        return bytes;
    }
    void SetFlash(uint32_t Offset, const std::vector<uint8_t> &Bytes)
    {
        ASSERT_TRUE(SimDeviceWriteNvm(device_, SIM_FW10_FLASH_BASE + Offset, Bytes.data(),
                                      static_cast<uint32_t>(Bytes.size())));
    }
    uint64_t Count(uint8_t Code) { return SimFwCommandCount(device_, Code); }

    KEP_ADAPTER_HANDLE handle_ = nullptr;
    SimDevice *device_ = nullptr;
};

TEST_F(HostIfFlashOnSim, RegionWriteReadAndValuesThroughTheFirmware)
{
    Open(kBusJ47);
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(handle_, &size));
    ASSERT_EQ(kFlashJ47, size);

    // 0x10000 bytes at 1 MB: five 12 KB erases and one 4 KB, then 64 writes.
    const uint32_t at = 0x100000;
    const std::vector<uint8_t> data = Pattern(0x10000, 0x21);
    const std::vector<uint8_t> before = Flash(0, kFlashJ47);
    EXPECT_EQ(KEP_SUCCESS, KepWriteFlashRegion(handle_, const_cast<uint8_t *>(data.data()), 0x10000, at, nullptr));
    EXPECT_EQ(6u, Count(TESK_HI_CMD_FLASH_ERASE));
    EXPECT_EQ(64u, Count(TESK_HI_CMD_FLASH_WRITE));
    std::vector<uint8_t> expected = before;
    std::copy(data.begin(), data.end(), expected.begin() + at);
    EXPECT_TRUE(expected == Flash(0, kFlashJ47));

    // 2048 bytes come back in two reads; 6 bytes are refused unsent.
    SimFwClearCommandLog(device_);
    std::vector<uint8_t> back(2048);
    EXPECT_EQ(KEP_SUCCESS, _KepTeskHostIfReadFlashData(handle_, at + 0x800, 2048, back.data(), nullptr, 100));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 0x800));
    EXPECT_EQ(2u, Count(TESK_HI_CMD_FLASH_READ));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskHostIfReadFlashData(handle_, at, 6, back.data(), nullptr, 100));
    EXPECT_EQ(2u, Count(TESK_HI_CMD_FLASH_READ));

    // The values (the word and dword through the access layer's entry points).
    uint8_t v8 = 0;
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepJ47ReadFlash8(handle_, at + 3, &v8));
    EXPECT_EQ(KEP_SUCCESS, KepReadFlash16(handle_, at + 5, &v16));
    EXPECT_EQ(KEP_SUCCESS, KepReadFlash32(handle_, at + 9, &v32));
    EXPECT_EQ(data[3], v8);
    EXPECT_EQ(data[5] | (data[6] << 8), v16);
    EXPECT_EQ(uint32_t{data[9]} | (uint32_t{data[10]} << 8) | (uint32_t{data[11]} << 16) |
                  (uint32_t{data[12]} << 24),
              v32);

    // A value write programs over an erased place (the flash only clears bits).
    ASSERT_EQ(KEP_SUCCESS, KepEraseFlashRegion(handle_, 0x180000, 0x1000));
    EXPECT_EQ(KEP_SUCCESS, _KepJ47WriteFlash8(handle_, 0x180001, 0xA1));
    EXPECT_EQ(KEP_SUCCESS, KepWriteFlash16(handle_, 0x180005, 0xB3B2));
    EXPECT_EQ(KEP_SUCCESS, KepWriteFlash32(handle_, 0x180009, 0xC7C6C5C4u));
    const std::vector<uint8_t> values = {0xFF, 0xA1, 0xFF, 0xFF, 0xFF, 0xB2, 0xB3, 0xFF,
                                         0xFF, 0xC4, 0xC5, 0xC6, 0xC7, 0xFF};
    EXPECT_EQ(values, Flash(0x180000, 14));
}

TEST_F(HostIfFlashOnSim, WholeFlashReadSplitsAtTheHostInterfaceWindow)
{
    struct Case {
        const char *Name;
        uint8_t Bus;
        uint32_t FlashSize;
        bool SetFacts;
        uint32_t HostIfBytes;
        const char *SerialLine;
    };
    const Case cases[] = {
        {"256 KB flash, 128 KB window", kBusJ47Small, kFlashJ47Small, true, 0x20000,
         "Setting data size to read via serial Flash IF to 0x20000\n"},
        {"2 MB flash in the window", kBusJ47, kFlashJ47, false, kFlashJ47, "All Flash is read\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Bus);
        if (c.SetFacts) {
            ASSERT_TRUE(SimDeviceStoreRegister(device_, TESK_REG_FLASH_FACTS_J47, kFacts128KbWindow));
        }
        uint32_t size = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(handle_, &size));
        ASSERT_EQ(c.FlashSize, size);
        // Something other than the generated content in both parts.
        SetFlash(c.HostIfBytes - 0x2000, Pattern(c.HostIfBytes < c.FlashSize ? 0x4000 : 0x2000, 3));
        DebugCapture capture(kLogMask);
        std::vector<uint8_t> out(c.FlashSize + 0x100, 0);
        uint32_t count = static_cast<uint32_t>(out.size());
        ASSERT_EQ(KEP_SUCCESS, KepReadFlashImage(handle_, out.data(), &count, nullptr));
        EXPECT_EQ(c.FlashSize, count);
        const std::vector<uint8_t> flash = Flash(0, c.FlashSize);
        EXPECT_TRUE(std::equal(flash.begin(), flash.end(), out.begin()));
        EXPECT_EQ(c.HostIfBytes / 1024, Count(TESK_HI_CMD_FLASH_READ));
        char line[80];
        std::snprintf(line, sizeof line, "Setting data size to read via Host IF to 0x%x\n", c.HostIfBytes);
        EXPECT_TRUE(Contains(capture.Text(), line)) << capture.Text();
        EXPECT_TRUE(Contains(capture.Text(), c.SerialLine)) << capture.Text();
    }
}

TEST_F(HostIfFlashOnSim, FaultsOfTheFlashRoadAreNamed)
{
    struct Case {
        const char *Name;
        const char *Fault;
        const char *Value;
        KEP_STATUS Expected;
        const char *Line;
        uint32_t WrittenBytes; // of the new data that landed; the rest of the region
        bool Erased;           // erased (true) or as it was (false)
    };
    const Case cases[] = {
        {"first erase refused", "erase_fail", "1", KEP_STATUS_FLASH_WRITE_FAILED,
         "Failed to erase region 0x120000, breaking!\n", 0, false},
        {"second write refused", "write_fail", "2", KEP_STATUS_FLASH_WRITE_FAILED,
         "Failed to write sector 0x120400, breaking!\n", 0x400, true},
        // The first write lands and is never answered.
        {"power cut at the first write", "power_cut_write", "1", KEP_STATUS_FLASH_WRITE_FAILED,
         "Failed to write sector 0x120000, breaking!\n", 0x400, true},
    };
    const uint32_t at = 0x120000;
    const std::vector<uint8_t> data = Pattern(0x2000, 0x77);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Restart(kHost + "\n[faults]\nj47." + c.Fault + " = " + c.Value + "\n");
        Open(kBusJ47);
        const std::vector<uint8_t> before = Flash(at, 0x2000);
        DebugCapture capture(kLogMask);
        EXPECT_EQ(c.Expected,
                  KepWriteFlashRegion(handle_, const_cast<uint8_t *>(data.data()), 0x2000, at, nullptr));
        EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        const std::vector<uint8_t> after = Flash(at, 0x2000);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + c.WrittenBytes, after.begin()));
        for (uint32_t i = c.WrittenBytes; i < 0x2000; i++) {
            ASSERT_EQ(c.Erased ? 0xFF : before[i], after[i]) << std::hex << i;
        }
    }
}

TEST_F(HostIfFlashOnSim, ModuleUpdateAuthenticatesTheFpaAndAppliesFirmware)
{
    const std::vector<SimFw10FlashModule> modules = SimFw10FlashModules(kJ47, kFlashJ47);
    auto moduleOf = [&](uint32_t Number) {
        for (const SimFw10FlashModule &m : modules) {
            if (m.module == Number) {
                return m;
            }
        }
        ADD_FAILURE() << "no module " << Number;
        return SimFw10FlashModule{};
    };
    const SimFw10FlashModule fpa = moduleOf(TESK_FLASH_MODULE_FPA);
    struct Case {
        const char *Name;
        uint32_t Module;
        bool ForeignDevice; // the header names another device
        KEP_STATUS Expected;
        uint64_t Applies;
        uint64_t ResetCountGrowth;
        const char *Line;
    };
    const Case cases[] = {
        {"PHY firmware", TESK_FLASH_MODULE_PHY, false, KEP_SUCCESS, 0, 0, nullptr},
        {"firmware", TESK_FLASH_MODULE_FIRMWARE, false, KEP_SUCCESS, 1, 1, "Succesfully applied FW update\n"},
        {"firmware of another device", TESK_FLASH_MODULE_FIRMWARE, true, KEP_STATUS_FLASH_AUTHENTICATION_FAILED, 0,
         0, "Error authenticating module 0x01\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(kBusJ47);
        const SimFw10FlashModule running = moduleOf(c.Module);
        ASSERT_NE(0u, running.size);
        const uint32_t length = std::min(running.size, fpa.size);
        // The new module: the running one with a changed body.
        std::vector<uint8_t> module = Flash(running.offset, length);
        const uint32_t changed = length - 0x100;
        module[changed] = static_cast<uint8_t>(~module[changed]);
        if (c.ForeignDevice) {
            module[running.headerOffset - running.offset + 644] ^= 0x01;
        }
        SetFlash(fpa.offset, module);
        const std::vector<uint8_t> before = Flash(running.offset, length);
        uint32_t resets = 0;
        ASSERT_TRUE(SimDeviceReadRegister(device_, TESK_FWRESETCNT, &resets));
        DebugCapture capture(kLogMask);
        EXPECT_EQ(c.Expected, _KepTeskHostIfFlashModuleUpdate(handle_, c.Module));
        EXPECT_EQ(1u, Count(TESK_HI_CMD_AUTHENTICATE_MODULE));
        EXPECT_EQ(c.Applies, Count(TESK_HI_CMD_APPLY_UPDATE));
        uint32_t after = 0;
        ASSERT_TRUE(SimDeviceReadRegister(device_, TESK_FWRESETCNT, &after));
        EXPECT_EQ(c.ResetCountGrowth, after - resets);
        EXPECT_TRUE((c.Expected == KEP_SUCCESS ? module : before) == Flash(running.offset, length));
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
    }
}

TEST_F(HostIfFlashOnSim, UpdateBehaviorComesFromTheFirmware)
{
    Open(kBusJ47);
    EXPECT_EQ(0x03, _KepTeskReadUpdateBehavior(handle_));
    EXPECT_EQ(1u, Count(TESK_HI_CMD_READ_UPDATE_BEHAVIOR));
}

} // namespace
