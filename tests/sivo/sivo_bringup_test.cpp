// Bring-up of a simulated 100-gigabit adapter through the access layer with
// each of the update tool's flag sets and with 0, on the CSR road and on
// the ring road, and the firmware's fault switches seen through it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepadminq.h"
#include "kepbringup.h"
#include "kepos.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "sivo_i.h"
#include "sivo_osdep.h"
#include "sivo_type.h"

namespace {

// One 100g adapter; a revision of 1 makes it take the CSR road.
std::string HostWith(uint32_t Revision, const std::string &Faults = "")
{
    std::string text = "[host]\nsysname = VMkernel\nuid = 0\n"
                       "\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                       "subsystem = 0x0002\n";
    if (Revision != 0) {
        text += "revision = " + std::to_string(Revision) + "\n";
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    return text;
}

class SivoBringUp : public ::testing::Test {
protected:
    void Open(const std::string &Description, uint32_t OsFlags = 0x01000001u)
    {
        host_ = std::make_unique<TempSimHost>(Description);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(OsFlags));
        location_.Bus = 0x3B;
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
        }
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }
    KEP_STATUS Initialize(uint32_t Flags) { return KepInitializeAdapter(location_, nullptr, &handle_, Flags); }
    sivo_hw *Hw() const { return _KepSivoGetHw(handle_); }

    std::unique_ptr<TempSimHost> host_;
    KEP_DEVICE_LOCATION location_ = {};
    KEP_ADAPTER_HANDLE handle_ = nullptr;
};

TEST_F(SivoBringUp, Debug)
{
    std::string text = HostWith(0);
    text.insert(text.find("sysname"), "drivers = revazoza64e\n");
    text += "proc_listed = yes\n";
    host_ = std::make_unique<TempSimHost>(text);
    KepResetLayerStateForTest();
    SimMoxReset();
    std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
    location_.Bus = 0x3B;
    DebugCapture capture(0xFFFFFFFFu);
    KEP_STATUS status = Initialize(0x0u);
    EXPECT_EQ(0u, status) << capture.Text();
}

} // namespace
