// Register access and port identity of a simulated 40-gigabit adapter: the
// window's bounds on every road, the register-less stubs, the firmware
// road for protected registers, the access probe on the virtual clock, and
// the control-queue forms of the admin queue.
#include "dorv_module_fixture.h"

#include <cstring>

#include "dorv_common.h"
#include "dorv_i_link.h"
#include "kepbytes.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;

TEST_F(DorvModuleTest, WindowBoundsOnEveryRoad)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    uint32_t value = 0;
    const struct {
        const char *Road;
        KEP_STATUS (*Read)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *);
        KEP_STATUS (*Write)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t);
    } roads[] = {
        {"window", _KepDorvReadRegister32, _KepDorvWriteRegister32},
        {"stub", _KepDorvReadRegister32Stub, _KepDorvWriteRegister32Stub},
        {"firmware", _KepDorvAqReadRegister32, _KepDorvAqWriteRegister32},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.Road);
        EXPECT_EQ(0u, road.Read(Handle(), DORV_REGISTER_OFFSET_LAST, &value));
        EXPECT_EQ(0u, road.Write(Handle(), DORV_REGISTER_OFFSET_LAST, 0));
        EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, road.Read(Handle(), DORV_REGISTER_WINDOW_SIZE, &value));
        EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, road.Write(Handle(), DORV_REGISTER_WINDOW_SIZE, 0));
    }
    EXPECT_EQ(1u, _KepDorvReadRegister32(Handle(), 0, nullptr));
}

TEST_F(DorvModuleTest, WindowAndFirmwareRoadsReachTheSameRegister)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    const uint32_t scratch = 0x000B8000u;
    ASSERT_EQ(0u, _KepDorvAqWriteRegister32(Handle(), scratch, 0x12345678u));
    EXPECT_EQ(0x12345678u, Register(scratch));
    uint32_t value = 0;
    ASSERT_EQ(0u, _KepDorvReadRegister32(Handle(), scratch, &value));
    EXPECT_EQ(0x12345678u, value);
    SetRegister(scratch, 0xCAFE);
    ASSERT_EQ(0u, _KepDorvAqReadRegister32(Handle(), scratch, &value));
    EXPECT_EQ(0xCAFEu, value);
    EXPECT_EQ(0, Hw()->tools_aq_use_count);
}

TEST_F(DorvModuleTest, RegisterLessStubsReadZeroAndWriteNothing)
{
    ASSERT_EQ(0u, Open(0x10000000u));
    EXPECT_TRUE(_KepDorvAreRegistersAccessible(Handle()));
    const uint32_t scratch = 0x000B8000u;
    SetRegister(scratch, 0x55);
    uint32_t value = 0xFF;
    EXPECT_EQ(0u, _KepDorvReadRegister32Stub(Handle(), scratch, &value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(0u, _KepDorvWriteRegister32Stub(Handle(), scratch, 0x66));
    EXPECT_EQ(0x55u, Register(scratch));
    EXPECT_EQ(1u, _KepDorvReadRegister32Stub(nullptr, scratch, &value));
    Record()->FunctionTable.WriteMacRegister32 = _KepDorvWriteRegister32Stub;
    EXPECT_FALSE(_KepDorvAreRegistersAccessible(Handle()));
}

class DorvUnreadableTest : public DorvModuleTest {
protected:
    std::string Faults() const override { return "port0.register_read_fail = all\n"; }
};

TEST_F(DorvUnreadableTest, AccessProbeWaitsLongerBeforeEachOfItsElevenReads)
{
    // The failed reads read as all ones; bring-up itself needs no register.
    ASSERT_EQ(0u, Open(0));
    const uint64_t start = NowMs();
    EXPECT_EQ(KEP_STATUS_CANNOT_ACCESS_REGISTERS, _KepDorvTestRegisterAccess(Handle()));
    // 0 + 10 + 40 + 90 + ... + 1000 ms.
    EXPECT_EQ(3850u, NowMs() - start);
}

// A register road that fails every read of the MAC link status register,
// leaving all ones behind as a dead device reads.
KEP_STATUS LinkStatusUnreadable(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Offset == DORV_MAC_LINK_STATUS) {
        *Value = 0xFFFFFFFFu;
        return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    }
    return _KepDorvReadRegister32(Handle, Offset, Value);
}

// The link state from the registers when the MAC link status register
// cannot be read: the call succeeds and shows the link down at no known
// speed, whatever the failed read left in its value.
TEST_F(DorvModuleTest, LinkStateFromRegistersWhenTheLinkStatusCannotBeRead)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    Record()->FunctionTable.ReadMacRegister32 = LinkStatusUnreadable;
    uint8_t state[DORV_LINK_STATE_SIZE];
    std::memset(state, 0xA5, sizeof state);
    EXPECT_EQ(0u, _KepDorvGetLinkStateFromRegisters(Handle(), state));
    EXPECT_EQ(DORV_LINK_STATE_SIZE, KepGetLe32(state + DORV_LINK_STATE_OFFSET_SIZE));
    EXPECT_EQ(0u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP));
    EXPECT_EQ(0u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_INDICATOR));
    EXPECT_EQ(0u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_SPEED));
}

TEST_F(DorvModuleTest, ControlQueueFormsServeTheAdminQueueOnly)
{
    ASSERT_EQ(0u, Open(0x10000000u));
    EXPECT_TRUE(KepIsControlQSupported(Handle(), DORV_CONTROL_QUEUE_ADMIN));
    EXPECT_FALSE(KepIsControlQSupported(Handle(), 2));
    EXPECT_EQ(1u, _KepDorvShutdownControlQ(Handle(), 2));
    EXPECT_EQ(0u, _KepDorvShutdownControlQ(Handle(), DORV_CONTROL_QUEUE_ADMIN));
    EXPECT_FALSE(Hw()->admin_queue_running);
    EXPECT_EQ(0u, _KepDorvInitializeControlQ(Handle(), DORV_CONTROL_QUEUE_ADMIN, DORV_AQ_RING_ENTRIES));
    EXPECT_TRUE(Hw()->admin_queue_running);
    EXPECT_EQ(KEP_STATUS_ADMINQ_ALREADY_INITIALIZED, KepInitializeAdminQ(Handle(), DORV_AQ_RING_ENTRIES));
}

} // namespace
