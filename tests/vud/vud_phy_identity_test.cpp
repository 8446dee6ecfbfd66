// The PHY identifier of a function: not available while the PHY record's
// update is pending, read through the access layer otherwise.
#include <gtest/gtest.h>

#include "devicemodel_fixture.h"
#include "vud_device_list.h"
#include "vud_phy_identity.h"
#include "vud_status.h"
#include "vud_test_support.h"

namespace {

TEST(PhyIdentifier, NullArgumentsPendingUpdatesAndMissingHandles)
{
    vudtest::ResetLibraryState();
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1572);
    ASSERT_NE(function, nullptr);
    uint32_t identifier = 7;
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudGetPhyIdentifier(nullptr, &identifier));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudGetPhyIdentifier(function, nullptr));

    // A hand-made function has no open adapter: the identifier cannot be read.
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudGetPhyIdentifier(function, &identifier));
    EXPECT_EQ(0u, identifier);

    VUD_PHY phy = {};
    function->Phy = &phy;
    for (uint32_t pending : {VUD_UPDATE_PENDING, VUD_UPDATE_PENDING_LIMITED}) {
        phy.Action.Action = pending;
        identifier = 7;
        EXPECT_EQ(VUD_PHY_IDENTIFIER_UNAVAILABLE, _VudGetPhyIdentifier(function, &identifier)) << pending;
        EXPECT_EQ(0u, identifier);
    }
    phy.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudGetPhyIdentifier(function, &identifier));
    function->Phy = nullptr;
    vudtest::ResetLibraryState();
}

class PhyIdentifierHostTest : public DeviceHostTest {
protected:
    PhyIdentifierHostTest() : DeviceHostTest(kFamilyHost) {}
};

// The simulated families answer no PHY identifier yet: every device reports
// the read failure.
TEST_F(PhyIdentifierHostTest, AFamilyWithoutPhyIdentifierGivesADeviceError)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    for (uint32_t index = 0; index < 4; index++) {
        VUD_DEVICE *device = Device(index);
        VUD_FUNCTION *function = device->DefaultFunction;
        ASSERT_NE(function, nullptr) << index;
        uint32_t identifier = 7;
        vudtest::LogCapture log;
        EXPECT_EQ(VUD_DEVICE_ERROR, _VudGetPhyIdentifier(function, &identifier)) << index;
        EXPECT_EQ(0u, identifier) << index;
    }
}

}  // namespace
