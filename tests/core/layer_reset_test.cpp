// The test reset of the whole access layer leaves nothing of a test behind:
// records in the handle table, registered link-mode names and statuses.
#include <gtest/gtest.h>

#include "device_priv_i.h"
#include "keplink.h"
#include "kepos_system.h"
#include "kepstatus.h"

TEST(AccessLayerReset, OneCallPutsEveryRegistryBack)
{
    KepResetLayerStateForTest();
    const uint32_t handles = _KepGetAdapterHandleCountForTest();
    KEP_DEVICE_LOCATION location = {};
    KEP_ADAPTER_STRUCTURE *record = nullptr;
    ASSERT_EQ(KEP_SUCCESS, _KepCreateAdapterHandle(&location, &record));
    KepRegisterLinkModeName(0x7E, "Layer reset test");
    KEP_STATUS status = KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_IMAGE_HELPERS, 0x0FFE, "Layer reset test status");
    ASSERT_NE(nullptr, KepGetStatusCodeText(status));

    KepResetLayerStateForTest();
    EXPECT_EQ(handles, _KepGetAdapterHandleCountForTest());
    EXPECT_FALSE(KepIsAdapterHandleValid(record));
    EXPECT_EQ(nullptr, KepGetLinkModeName(0x7E));
    EXPECT_EQ(nullptr, KepGetStatusCodeText(status));
}
