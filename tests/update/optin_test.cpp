// The passes after the update loop, on the two adapters of the update
// fixture: the minimum-security-revision opt-in and the VPD rewrite from
// the VPD template. What a device is told, what its opt-in module records,
// and the pass's result, which keeps the first failure of any device.
#include "device_priv_i.h"
#include "update_fixture.h"
#include "vud_device_optin.h"
#include "vud_optin.h"

namespace {

using namespace updatetest;

uint64_t g_refusedMask = 0;
uint64_t g_acceptedMask = 0;

KEP_STATUS AcceptMinSrev(KEP_ADAPTER_HANDLE, void *Record)
{
    g_acceptedMask = *static_cast<uint64_t *>(Record);
    return KEP_SUCCESS;
}

KEP_STATUS RefuseMinSrev(KEP_ADAPTER_HANDLE, void *Record)
{
    g_refusedMask = *static_cast<uint64_t *>(Record);
    return KEP_STATUS_NOT_IMPLEMENTED;
}

bool OptInSupported(VUD_DEVICE *, uint64_t *) { return true; }

// Modules 1 and 5 carry a security revision.
uint64_t ModuleMask(VUD_DEVICE *, uint32_t Module) { return Module == 1 || Module == 5 ? 1ull << Module : 0; }

class OptInTest : public UpdateLoopTest {
protected:
    void SetUp() override
    {
        UpdateLoopTest::SetUp();
        g_refusedMask = 0;
        g_acceptedMask = 0;
    }

    // The device supports opt-in, the opt-in is possible and asked for by
    // its entry, and the adapter answers with Answer.
    void OptInWanted(uint32_t Index, KEP_STATUS (*Answer)(KEP_ADAPTER_HANDLE, void *))
    {
        VUD_DEVICE *device = Device(Index);
        device->Tdi.VudFuncIsOptInSupported = OptInSupported;
        device->Tdi.VudFuncGetMaskForExtendedSecurityModule = ModuleMask;
        device->Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED;
        device->Security.MinSrev[1] = 3;
        device->RaiseMinSrev = 1;
        _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device))->FunctionTable.UpdateMinimalSecurityRevision =
            Answer;
    }
};

TEST_F(OptInTest, RaisedOnTheDeviceThatAsks)
{
    OptInWanted(0, AcceptMinSrev);
    EXPECT_EQ(0u, VudOptIn(&devices_));
    EXPECT_EQ(std::string("Update security revisions\n") + kFirstLine +
                  "\tMinimum security revision update successful.\n" + kSecondLine +
                  "\tSkipping update minimum security revisions.\n",
              Log());
    EXPECT_EQ(0x22u, g_acceptedMask);
    EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Security.OptInAction);
    EXPECT_EQ(0u, Device(0)->Security.OptInResult);
    EXPECT_EQ(3u, Device(0)->Security.PreviousMinSrev[1]);
    EXPECT_EQ(1u, g_plans[Device(0)].Completions);
    EXPECT_EQ(VUD_REPORT_MODE_UPDATE, _VudGetReportMode());
}

// A refusal is recorded in the device's opt-in module; the second device,
// which did not ask, does not hide it from the pass's result.
TEST_F(OptInTest, FirstDeviceRefusedSecondNotAsked)
{
    OptInWanted(0, RefuseMinSrev);
    Device(1)->Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED;
    EXPECT_EQ(VUD_NVM_OPTIN_ERROR, VudOptIn(&devices_));
    EXPECT_EQ(std::string("Update security revisions\n") + kFirstLine +
                  "\tMinimum security revision update fail.\n" + kSecondLine +
                  "\tUser did not request to update minimum security revisions.\n",
              Log());
    EXPECT_EQ(0x22u, g_refusedMask);
    EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Security.OptInAction);
    EXPECT_EQ(VUD_NVM_OPTIN_ERROR, Device(0)->Security.OptInResult);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, Device(1)->Security.OptInAction);
    // The completion still runs after the refusal.
    EXPECT_EQ(1u, g_plans[Device(0)].Completions);
}

TEST_F(OptInTest, OnlyTheSecondDeviceRefused)
{
    OptInWanted(0, AcceptMinSrev);
    OptInWanted(1, RefuseMinSrev);
    EXPECT_EQ(VUD_NVM_OPTIN_ERROR, VudOptIn(&devices_));
    EXPECT_EQ(0u, Device(0)->Security.OptInResult);
    EXPECT_EQ(VUD_NVM_OPTIN_ERROR, Device(1)->Security.OptInResult);
}

// Devices the opt-in must not touch: the adapter is never asked and the
// opt-in module keeps its inventory state.
TEST_F(OptInTest, DevicesThatAreNotOptedIn)
{
    const struct {
        const char *Name;
        void (*Change)(VUD_DEVICE *);
        const char *Line;  // after the location line
    } rows[] = {
        {"a module update failed", [](VUD_DEVICE *D) { D->Nvm.Action = {VUD_ACTION_DONE, 0, VUD_UPDATE_ERROR}; }, ""},
        {"the RO module failed", [](VUD_DEVICE *D) { D->Ro.Action.Result = VUD_DEVICE_ERROR; }, ""},
        {"not asked", [](VUD_DEVICE *D) { D->RaiseMinSrev = 0; },
         "\tUser did not request to update minimum security revisions.\n"},
        {"no opt-in possible", [](VUD_DEVICE *D) { D->Security.OptInAction = VUD_ACTION_NONE; },
         "\tSkipping update minimum security revisions.\n"},
        {"recovery mode", [](VUD_DEVICE *D) { D->Flags |= VUD_FLAG_RECOVERY_MODE; },
         "\tSkipping update minimum security revisions.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        NewLog();
        OptInWanted(0, AcceptMinSrev);
        row.Change(Device(0));
        Device(1)->Flags &= ~VUD_FLAG_SELECTED;
        g_acceptedMask = 0;
        EXPECT_EQ(0u, VudOptIn(&devices_));
        EXPECT_EQ(std::string("Update security revisions\n") + kFirstLine + row.Line, Log());
        EXPECT_EQ(0u, g_acceptedMask);
        EXPECT_NE(VUD_ACTION_DONE, Device(0)->Security.OptInAction);
        Device(0)->Flags &= ~VUD_FLAG_RECOVERY_MODE;
        Device(0)->Nvm.Action = {};
        Device(0)->Ro.Action = {};
    }
}

// A recovered device whose NVM was written has its revisions read again;
// a failure of that read is the pass's result.
TEST_F(OptInTest, RecoveredDeviceRereadsItsRevisions)
{
    OptInWanted(0, AcceptMinSrev);
    Device(0)->Flags |= VUD_FLAG_RECOVERY_MODE;
    Device(0)->Security.ExtendedSupported = 1;
    Device(0)->Nvm.Action = {VUD_ACTION_DONE, 0, VUD_SUCCESS};
    // Slot 64 is empty: the revision of module 1 cannot be read.
    Device(0)->Tdi.VudFuncReadModuleSecRev = nullptr;
    EXPECT_EQ(VUD_DEVICE_ERROR, VudOptIn(&devices_));
    EXPECT_EQ(0u, g_acceptedMask);
    EXPECT_EQ(3u, Device(0)->Security.PreviousMinSrev[1]);
}

TEST_F(OptInTest, DeviceWithoutOptInSupportIsDoneWithSuccess)
{
    log_.reset();
    log_ = std::make_unique<vudtest::LogCapture>(0xFFFFFFFF);
    Device(0)->Tdi.VudFuncIsOptInSupported = nullptr;
    Device(0)->Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED;
    EXPECT_EQ(0u, _VudUpdateMinSrev(Device(0)));
    EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Security.OptInAction);
    EXPECT_EQ(0u, Device(0)->Security.OptInResult);
    EXPECT_NE(std::string::npos,
              Log().find("Adapter does not support extended security levels. Tool will not update security "
                         "revision.\n"));
    EXPECT_EQ(0u, g_plans[Device(0)].Completions);
}

TEST_F(OptInTest, ArgumentsAndLists)
{
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudUpdateMinSrev(nullptr));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudUpdateModuleMinSrev(nullptr, 1));
    EXPECT_EQ(VUD_INVENTORY_ERROR, VudOptIn(nullptr));
    EXPECT_EQ(VUD_INVENTORY_ERROR, VudUpdateVpd(nullptr));
    VUD_LIST empty;
    VudListInitialize(&empty);
    EXPECT_EQ(0u, VudOptIn(&empty));
    EXPECT_EQ(0u, VudUpdateVpd(&empty));
}

// The VPD rewrite runs where the VPD module waits. The devices are given no
// VPD offset operation, so the rewrite answers 100: that failure of the
// first device stays the pass's result although the second device has
// nothing to do.
TEST_F(OptInTest, VpdRewriteKeepsTheFirstFailure)
{
    Device(0)->Tdi.VudFuncGetVpdOffset = nullptr;
    Device(1)->Tdi.VudFuncGetVpdOffset = nullptr;
    const struct {
        bool First;
        bool Second;
        uint32_t Result;
    } rows[] = {{false, false, 0}, {true, false, VUD_NOT_SUPPORTED}, {false, true, VUD_NOT_SUPPORTED}};
    const std::string started = "\tVPD update with VPD template started.\nError:   \tVPD update with VPD template failed.\n";
    const std::string skipped = "\tSkipping VPD update with VPD template.\n";
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "first waits " << row.First << ", second waits " << row.Second);
        NewLog();
        Device(0)->Vpd.Action.Action = row.First ? VUD_ACTION_UPDATE_REQUIRED : VUD_ACTION_NONE;
        Device(1)->Vpd.Action.Action = row.Second ? VUD_ACTION_UPDATE_REQUIRED : VUD_ACTION_NONE;
        EXPECT_EQ(row.Result, VudUpdateVpd(&devices_));
        EXPECT_EQ(std::string("Update VPD with VPD template\n") + kFirstLine + (row.First ? started : skipped) +
                      kSecondLine + (row.Second ? started : skipped),
                  Log());
    }
}

}  // namespace
