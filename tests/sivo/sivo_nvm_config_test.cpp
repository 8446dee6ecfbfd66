// NVM feature-configuration entries of the 100-gigabit module against a fake
// firmware: the command flags of immediate fields and of a read of every
// field, and the answers when flash ownership is held already.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepadminq.h"
#include "kepstatus.h"
#include "sivo_fake_csr.h"
#include "sivo_fwsvc.h"

namespace {

constexpr uint16_t kReadNvmConfig = 0x0704;
constexpr uint16_t kWriteNvmConfig = 0x0705;

// Stands in for the adapter's ownership hook and only sets the flag in sivo_hw. It succeeds even
// if the flag is already set, so a refusal seen in the tests comes from the function under test.
KEP_STATUS Acquire(KEP_ADAPTER_HANDLE Handle, bool)
{
    static_cast<sivo_hw *>(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->AdapterInterface)->flash_owned = 1;
    return KEP_SUCCESS;
}

// Clears the flag without checking who set it, so a release by a caller that never acquired would
// show up as a lost flag.
KEP_STATUS Release(KEP_ADAPTER_HANDLE Handle)
{
    static_cast<sivo_hw *>(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->AdapterInterface)->flash_owned = 0;
    return KEP_SUCCESS;
}

uint32_t Count(const FakeCsrDevice &Device, uint16_t Opcode)
{
    uint32_t count = 0;
    for (const FakeCommand &command : Device.Commands) {
        count += KepAdminQGetOpcode(&command.Desc) == Opcode ? 1 : 0;
    }
    return count;
}

// Searches from the newest command back and returns null if the opcode was never sent. The pointer
// refers into Device.Commands, so use it before sending more commands.
const FakeCommand *Last(const FakeCsrDevice &Device, uint16_t Opcode)
{
    for (auto it = Device.Commands.rbegin(); it != Device.Commands.rend(); ++it) {
        if (KepAdminQGetOpcode(&it->Desc) == Opcode) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace

TEST(SivoNvmConfig, ReadFlagsAndOwnership)
{
    struct Case {
        uint32_t FieldId;
        bool Immediate;
        bool Held;
        uint8_t Flags;
        KEP_STATUS Expected;
    };
    // The flags combine two bits: 0x1 for field 0, which reads every field, and 0x2 for immediate
    // fields. An immediate read of field 0 therefore sends 0x1 | 0x2 = 0x3.
    const Case cases[] = {
        {5, false, false, 0x0, KEP_SUCCESS},          {0, false, false, 0x1, KEP_SUCCESS},
        {5, true, false, 0x2, KEP_SUCCESS},           {0, true, false, 0x3, KEP_SUCCESS},
        {5, false, true, 0x0, KEP_INVALID_PARAMETER}, // held: read, then 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.FieldId) + (c.Immediate ? " immediate" : "") +
                     (c.Held ? " held" : ""));
        FakeCsrDevice device;
        device.Record()->FunctionTable.AcquireFlashOwnership = Acquire;
        device.Record()->FunctionTable.ReleaseFlashOwnership = Release;
        // The flag is set directly, not through the hook, to imitate an owner that took the flash
        // before this call.
        device.Hw()->flash_owned = c.Held ? 1 : 0;
        std::vector<uint8_t> entries(16);
        uint16_t length = 0;
        EXPECT_EQ(c.Expected, c.Immediate ? _KepSivoReadNvmImmediateField(device.Record(), c.FieldId, entries.data(),
                                                                          4, &length)
                                          : _KepSivoReadNvmFeatureConfig(device.Record(), c.FieldId, entries.data(),
                                                                         4, &length));
        // The command is looked up in the held case too: the read reaches the firmware even though
        // the call then returns KEP_INVALID_PARAMETER.
        const FakeCommand *read = Last(device, kReadNvmConfig);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.Flags, KepAdminQGetParameter8(&read->Desc, 0));
        EXPECT_EQ(c.FieldId, KepAdminQGetParameter16(&read->Desc, 4));
        // Ownership must end as it began. A call that acquired the flash gives it back, and one
        // that found it held leaves it with its holder.
        EXPECT_EQ(c.Held ? 1 : 0, device.Hw()->flash_owned);
    }
}

TEST(SivoNvmConfig, WriteIsRefusedWhileOwnershipIsHeld)
{
    FakeCsrDevice device;
    device.Record()->FunctionTable.AcquireFlashOwnership = Acquire;
    device.Record()->FunctionTable.ReleaseFlashOwnership = Release;
    std::vector<uint8_t> entries(16);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteNvmImmediateFields(device.Record(), entries.data(), 4, 1));
    const FakeCommand *write = Last(device, kWriteNvmConfig);
    ASSERT_NE(nullptr, write);
    // Writes mark immediate fields with the same 0x2 bit as reads.
    EXPECT_EQ(0x2, KepAdminQGetParameter8(&write->Desc, 0));
    EXPECT_EQ(0, device.Hw()->flash_owned);

    device.Hw()->flash_owned = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoWriteNvmFeatureConfig(device.Record(), entries.data(), 4, 1));
    // The count stays at 1, from the successful write above. Unlike a read, a write is refused
    // before any command is sent.
    EXPECT_EQ(1u, Count(device, kWriteNvmConfig));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoWriteNvmFeatureConfig(device.Record(), nullptr, 4, 1));
}
