// The flash size of a second-generation 40-gigabit adapter (the one with the
// SPI flash controller) on the base-driver road: in debug flash mode it is
// found once, by the halving search of 1-byte reads through the driver,
// with the driver's busy answers waited out; the flash window is mapped
// again with it.
#include "dorv_basedriver_fixture.h"

#include <cstdio>
#include <string>

#include "debug_capture.h"
#include "dorv_basedriver.h"
#include "dorv_type.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "sim_device.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint32_t kSearchProbes = 11;

class DorvBaseDriverYthFlashSize : public DorvBaseDriverTest {
protected:
    void SetUp() override {}
    // A second-generation adapter with a flash of Size bytes, opened by the
    // update tool with its flash in debug mode; busy answers of the driver's
    // NVM requests (Busy of them) start once the adapter is open.
    void OpenInDebugMode(uint32_t Size, uint32_t Busy = 0)
    {
        char adapter[96];
        std::snprintf(adapter, sizeof adapter, "device = 0x37D0\nnvm_size = 0x%X\n", Size);
        StartHost(Busy == 0 ? std::string() : "port0.nvm_busy = " + std::to_string(Busy) + "\n", adapter);
        SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        device->busyAnswers = Busy; // spent: the bring-up gets no busy answer
        ASSERT_EQ(0u, Open(kUpdateToolFlags));
        device->busyAnswers = 0;
        Hw()->flash_access_mode = 1;
    }
};

TEST_F(DorvBaseDriverYthFlashSize, DebugModeFindsTheSizeOnceByProbing)
{
    const struct {
        const char *Case;
        uint32_t Size;
        uint32_t Busy;
    } rows[] = {
        {"8 MB", 0x800000, 0},
        {"4 MB: the first probe finds no flash", 0x400000, 0},
        {"2 MB", 0x200000, 0},
        {"8 MB behind busy answers", 0x800000, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Case);
        OpenInDebugMode(row.Size, row.Busy);
        EXPECT_EQ(reinterpret_cast<void *>(&_KepYthBaseDriverGetFlashSize),
                  reinterpret_cast<void *>(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle())->FunctionTable.GetFlashSize));
        DebugCapture capture(0xFFFFFFFFu);
        const uint64_t before = NvmRequests();
        uint32_t size = 0;
        ASSERT_EQ(0u, KepGetFlashSize(Handle(), &size)) << capture.Text();
        EXPECT_EQ(row.Size, size);
        EXPECT_EQ(kSearchProbes + row.Busy, NvmRequests() - before);
        char line[64];
        std::snprintf(line, sizeof line, "Flash size updated to: 0x%X (debug mode ON).\n", row.Size);
        EXPECT_NE(std::string::npos, capture.Text().find(line)) << capture.Text();
        EXPECT_TRUE(Hw()->debug_flash_size_discovered);
        // Once: the next answer is the adapter's size without a probe.
        const uint64_t after = NvmRequests();
        size = 0;
        ASSERT_EQ(0u, KepGetFlashSize(Handle(), &size));
        EXPECT_EQ(row.Size, size);
        EXPECT_EQ(after, NvmRequests());
        Close();
    }
}

// The bring-up finds the flash size of this adapter by the same probing
// through the driver, so that outside debug mode the size the adapter
// record holds is the flash's own (the firmware's NVM locations and the
// option ROM area are checked against it).
TEST_F(DorvBaseDriverYthFlashSize, BringUpFindsTheSizeByProbing)
{
    const struct {
        const char *Case;
        uint32_t Size;
    } rows[] = {{"8 MB", 0x800000}, {"4 MB", 0x400000}, {"2 MB", 0x200000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Case);
        OpenInDebugMode(row.Size);
        Hw()->flash_access_mode = 0;
        const uint64_t before = NvmRequests();
        uint32_t size = 0;
        ASSERT_EQ(0u, KepGetFlashSize(Handle(), &size));
        EXPECT_EQ(row.Size, size);
        EXPECT_EQ(before, NvmRequests());
        Close();
    }
}

// Outside debug mode the size is the one the adapter record holds: no probe.
TEST_F(DorvBaseDriverYthFlashSize, NormalModeSendsNoProbe)
{
    OpenInDebugMode(0x800000);
    Hw()->flash_access_mode = 0;
    static_cast<KEP_ADAPTER_STRUCTURE *>(Handle())->FlashInfo.FlashSize = 0x400000;
    const uint64_t before = NvmRequests();
    uint32_t size = 0;
    ASSERT_EQ(0u, KepGetFlashSize(Handle(), &size));
    EXPECT_EQ(0x400000u, size);
    EXPECT_EQ(before, NvmRequests());
    EXPECT_FALSE(Hw()->debug_flash_size_discovered);
}
} // namespace
