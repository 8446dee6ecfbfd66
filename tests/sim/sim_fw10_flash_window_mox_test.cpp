// The 10-gigabit flash window as the access layer reaches it: mapped through
// the own kernel access driver at the flash address the module keeps (BAR0
// plus the register map) and read a byte or a word at a time through its
// register methods, each giving the flash bytes of the adapter's NVM.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "device_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint64_t kBar0 = 0xF0000000ull;
constexpr uint32_t kFlashBase = 0x20000;

struct Row {
    const char *name;
    uint16_t deviceId;
    uint32_t window; // flash byte 0, from BAR0
};

class SimFw10FlashWindowMox : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        char text[400];
        std::snprintf(text, sizeof text,
                      "[host]\nsysname = VMkernel\ndrivers = revazoza64e\n\n[adapter a]\nfamily = 10g\n"
                      "location = 0000:12:00.0\ndevice = 0x%04X\ndriver = teskn\nproc_listed = yes\n"
                      "bar0 = 0xF0000000\nflash_jedec = 0xEF4015\n",
                      GetParam().deviceId);
        host_ = std::make_unique<TempSimHost>(text);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = 0x12;
        KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
        ASSERT_EQ(0u, _KepMoxRequestMemoryRegions(&location, regions, &pointer_));
    }
    void TearDown() override
    {
        ExitOsStateForTest();
        SimMoxReset();
        host_.reset();
    }
    std::unique_ptr<TempSimHost> host_;
    uint64_t pointer_ = 0;
};

TEST_P(SimFw10FlashWindowMox, MappedWindowReadsGiveTheFlashBytes)
{
    const Row &row = GetParam();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    const uint8_t bytes[] = {0xC3, 0x5A, 0x0F, 0x96, 0x33};
    ASSERT_TRUE(SimDeviceWriteNvm(device, kFlashBase + 0x12345, bytes, sizeof bytes));
    uint64_t mapped = 0;
    ASSERT_EQ(0u, _KepMoxMapAddress(kBar0 + row.window, 0x5555, &mapped, nullptr));
    EXPECT_EQ(kBar0 + row.window, mapped);
    struct Access {
        uint32_t offset;
        uint32_t width;
        uint32_t value;
    };
    for (const Access &a : {Access{0x12345, 1, 0xC3}, Access{0x12346, 1, 0x5A}, Access{0x12346, 2, 0x0F5A},
                            Access{0x12348, 1, 0x96}, Access{0x12348, 4, 0xFFFF3396u}}) {
        SCOPED_TRACE(testing::Message() << std::hex << a.offset << "/" << a.width);
        EXPECT_EQ(a.value, _KepMoxReadRegister(pointer_, kBar0 + row.window + a.offset, a.width));
    }
    // Flash byte 0 is the first Shadow RAM bank's, marked valid.
    EXPECT_EQ(0x40u, _KepMoxReadRegister(pointer_, kBar0 + row.window, 1) & 0xC0u);
    // A write through the window changes nothing.
    EXPECT_EQ(1, _KepMoxWriteRegister(pointer_, kBar0 + row.window + 0x12344, 0, 4));
    EXPECT_EQ(0xC3u, _KepMoxReadRegister(pointer_, kBar0 + row.window + 0x12345, 1));
}

INSTANTIATE_TEST_SUITE_P(Generations, SimFw10FlashWindowMox,
                         ::testing::Values(Row{"J46", 0x1528, 0x20000}, Row{"J47", 0x1563, 0x40000},
                                           Row{"J47EMx", 0x15AD, 0x40000}),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });
} // namespace
