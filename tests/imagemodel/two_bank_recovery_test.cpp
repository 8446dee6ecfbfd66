// The NVM inventory of a two-bank device in firmware recovery mode.
#include <gtest/gtest.h>

#include <cstring>

#include "two_bank_fixture.h"

namespace {

using twobanktest::TwoBankDevice;

TEST(TwoBankRecovery, InventoryActionsAndFacts)
{
    struct Case {
        const char *Name;
        bool Image, Pending, SerialFails;
        KEP_STATUS Signature;
        uint32_t Status, Action, Comment;
        const char *Serial;
    };
    const Case cases[] = {
        {"no image", false, false, false, 0, 0, VUD_ACTION_NONE, VUD_COMMENT_NO_IMAGE, "0011223344556677"},
        {"image recovers the device", true, false, false, 0, 0, VUD_ACTION_UPDATE_REQUIRED, 15, "0011223344556677"},
        {"pending update cannot be reverted", true, true, false, 0, 0, VUD_ACTION_SKIP,
         VUD_COMMENT_NO_REVERT_IN_RECOVERY, "0011223344556677"},
        {"lower security revision", true, false, false, 0xC86A205Au, 25, VUD_ACTION_SKIP,
         VUD_COMMENT_ROLLBACK_BLOCKED, "0011223344556677"},
        {"serial number unreadable", false, false, true, 0, 0, VUD_ACTION_NONE, VUD_COMMENT_NO_IMAGE, "N/A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        VUD_DEVICE *device = t.device;
        device->Flags |= VUD_FLAG_RECOVERY_MODE;
        device->Tdi.VudFuncValidateImageSignature = _VudDoubleBankDeviceValidateImageSignature;
        device->Tdi.VudFuncGetNvmVersion = _VudDoubleBankDeviceGetNvmVersion;
        KEP_ADAPTER_FUNCTION_TABLE &table = t.adapter.Record->FunctionTable;
        table.GetNvmVersionString = [](KEP_ADAPTER_HANDLE, char *Text) {
            std::strcpy(Text, "4.20");
            return KEP_STATUS(0);
        };
        t.adapter.SerialNumber = 0x0011223344556677ull;
        t.adapter.SerialAnswer = c.SerialFails ? 0xC86A2052u : 0;
        t.adapter.ValidateAnswer = c.Signature;
        if (c.Image) {
            t.UseImage(twobanktest::Bytes(twobanktest::Package()));
        } else {
            device->Nvm.ImagePath[0] = '\0';
        }
        device->Orom.UpdatePending = c.Pending;  // the NVM version of the other bank stays unread
        EXPECT_EQ(_VudDoubleBankDeviceRecoveryInventoryNvm(device, nullptr), c.Status);
        EXPECT_EQ(device->Nvm.Action.Action, c.Action);
        EXPECT_EQ(device->Nvm.Action.ActionComment, c.Comment);
        EXPECT_STREQ(device->Eeprom.SerialNumber, c.Serial);
        EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[0], 4u);
    }
}

}  // namespace
