// The diagnostics host session: its host, the listing and the openings.
#include "diag_host_session.h"

#include "diag_port_host.h"

namespace {
constexpr uint32_t kTestFlags = 0xFF000000u;
} // namespace

::testing::AssertionResult DiagHostSession::Start(const std::string &HostText)
{
    ::testing::AssertionResult started = session_.Start(HostText);
    // A host that did not start returns its own reason here, with list_ still null.
    if (!started) {
        return started;
    }
    BroxResetLayerStateForTest();
    const KEP_STATUS status = BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_);
    if (status != KEP_SUCCESS) {
        return ::testing::AssertionFailure() << "listing the adapters: " << std::hex << status;
    }
    return ::testing::AssertionSuccess();
}

// The list goes before the host whose adapters it describes. The null check lets this run after a
// start that failed before listing.
void DiagHostSession::Stop()
{
    if (list_ != nullptr) {
        BroxFreeAdapterList(&list_);
    }
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *DiagHostSession::Open(uint8_t Bus) { return OpenDiagPort(list_, Bus, kTestFlags); }
