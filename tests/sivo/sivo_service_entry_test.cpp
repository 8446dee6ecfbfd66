// The 100-gigabit service operations through the access layer's entry points
// on an adapter the module brought up, on the CSR road and on the ring road.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devicegen_i.h"
#include "kepadminq.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sivo_link_ops.h"

namespace {

// A host with one 100g adapter; revision 1 makes it take the CSR road.
std::string HostOf(uint32_t Revision)
{
    // The revision goes last because it is the only value that varies; the other keys are the same
    // on both roads.
    return "[host]\nsysname = VMkernel\nuid = 0\n\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\n"
           "device = 0x1592\ndriver = sivon\nsubsystem = 0x0002\nrevision = " +
           std::to_string(Revision) + "\n";
}

} // namespace

TEST(SivoServiceEntries, FirmwareAndLinkThroughTheAccessLayer)
{
    // The same expectations hold for both revisions, so a difference between the two roads shows
    // up as a failure under its trace name.
    for (uint32_t revision : {1u, 0u}) {
        SCOPED_TRACE(revision == 1 ? "CSR road" : "ring road");
        auto host = std::make_unique<TempSimHost>(HostOf(revision));
        ASSERT_TRUE(host->Ok()) << host->Error();
        // The layer keeps state between calls, so each round clears it and then initializes again
        // on the new host.
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        KEP_DEVICE_LOCATION location = {};
        // Bus 0x3B matches the host's location 0000:3b:00.0; the other fields stay zero.
        location.Bus = 0x3B;
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &handle, 0x68000020u));

        char text[64] = {};
        EXPECT_EQ(KEP_SUCCESS, KepGetFirmwareVersion(handle, text));
        EXPECT_STREQ("FW:7.3 API:1.7.9 ", text);
        EXPECT_EQ(KEP_SUCCESS, KepCheckFwApiSupport(handle));
        uint8_t state[SIVO_LINK_STATE_SIZE] = {};
        EXPECT_EQ(KEP_SUCCESS, KepGetLinkState(handle, state));
        EXPECT_EQ(128u, KepGetLe32(state + SIVO_LINK_STATE_OFFSET_SPEED));
        // This starts out false, so the true expected below has to be written by the call.
        bool lockdown = false;
        EXPECT_EQ(KEP_SUCCESS, KepGetFwLockdownSupport(handle, &lockdown));
        EXPECT_TRUE(lockdown);
        uint32_t size = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetEepromSize(handle, &size));
        EXPECT_EQ(0x8000u, size);

        // The adapter is released while the OS layer is still up. After that the OS state goes,
        // then the virtual clock, and the host itself last, at the end of the round.
        EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
        ExitOsStateForTest();
        SimClockUseVirtual(false);
    }
}
