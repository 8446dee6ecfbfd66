#include "sim_os_session.h"

#include <fstream>
#include <ios>

#include "kepbringup.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_moxdriver.h"

::testing::AssertionResult SimOsSession::Start(const std::string &HostText)
{
    host_ = std::make_unique<TempSimHost>(HostText);
    if (!host_->Ok()) {
        return ::testing::AssertionFailure() << host_->Error();
    }
    KepResetLayerStateForTest();
    SimMoxReset();
    SimClockUseVirtual(true);
    // The driver's module file, so that the driver counts as installed.
    std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
    const uint32_t status = KepInitializeOsEx(0x01000000u);
    if (status != 0) {
        return ::testing::AssertionFailure() << "the OS layer did not come up: 0x" << std::hex << status;
    }
    return ::testing::AssertionSuccess();
}

void SimOsSession::Stop()
{
    if (host_ == nullptr) {
        return;
    }
    ExitOsStateForTest();
    SimMoxReset();
    SimClockUseVirtual(false);
    host_.reset();
}
