// The protocol-engine switches of a simulated 40-gigabit adapter: the
// engine's enable bit, and the per-VSI engine and loopback bits, each set
// and cleared without touching the register's other bits.
#include <gtest/gtest.h>

#include "dorv_d_pe.h"
#include "dorv_sim_adapter.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kPeEnabled = 0xB81A0;
constexpr uint32_t kVsiPe = 0x20D800;
constexpr uint32_t kVsiLoopback = 0x209800;

// The first write sets all bits but bit 0, so a check for a merely nonzero register would fail
// here. The last call leaves bit 0 set and passes false, which shows that the argument alone can
// turn the answer to false.
TEST(DorvPeSwitch, TheEngineIsEnabledOnlyWhenAskedAndBit0IsSet)
{
    DorvSimAdapter a;
    ASSERT_TRUE(a.Ok()) << a.Error();
    KEP_ADAPTER_HANDLE h = a.Hw().back;
    a.WriteRegister(kPeEnabled, 0xFFFFFFFE);
    EXPECT_FALSE(_KepDorvIsProtocolEngineEnabled(h, true));
    a.WriteRegister(kPeEnabled, 1);
    EXPECT_TRUE(_KepDorvIsProtocolEngineEnabled(h, true));
    EXPECT_FALSE(_KepDorvIsProtocolEngineEnabled(h, false));
}

TEST(DorvPeSwitch, VsiBitsAreSetAndClearedAndOtherBitsKept)
{
    struct Case {
        bool rdma, uda;
        uint32_t from, to;
    };
    // The rows show bit 1 following rdma and bits 2, 3 and 5 (0x2C) following uda. Each seed also
    // carries bits outside the switches or bits that must go: in the last row 0xFFFFFFFF loses
    // 0x2E and gives 0xFFFFFFD1, so bits 0 and 4 stay.
    const Case cases[] = {
        {true, true, 0x80000001, 0x8000002F},
        {true, false, 0x8000002F, 0x80000003},
        {false, true, 0x00000002, 0x0000002C},
        {false, false, 0xFFFFFFFF, 0xFFFFFFD1},
    };
    DorvSimAdapter a;
    ASSERT_TRUE(a.Ok()) << a.Error();
    KEP_ADAPTER_HANDLE h = a.Hw().back;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.rdma << k.uda << std::hex << k.from);
        a.WriteRegister(kVsiPe + 4 * 7, k.from);
        ASSERT_EQ(KEP_SUCCESS, _KepDorvEnableProtocolEngineForVsi(h, 7, k.rdma, k.uda));
        EXPECT_EQ(k.to, a.Register(kVsiPe + 4 * 7));
    }
    // Loopback is bit 20 of the VSI's dword: 0x1 becomes 0x100001 and goes back to 0x1, with the
    // seeded bit 0 kept both times.
    a.WriteRegister(kVsiLoopback + 4 * 383, 0x1);
    ASSERT_EQ(KEP_SUCCESS, _KepDorvEnableVsiLoopback(h, 383, true));
    EXPECT_EQ(0x100001u, a.Register(kVsiLoopback + 4 * 383));
    ASSERT_EQ(KEP_SUCCESS, _KepDorvEnableVsiLoopback(h, 383, false));
    EXPECT_EQ(0x1u, a.Register(kVsiLoopback + 4 * 383));
}

TEST(DorvPeSwitch, AVsiBeyondTheTableIsRefusedAndTouchesNothing)
{
    DorvSimAdapter a;
    ASSERT_TRUE(a.Ok()) << a.Error();
    KEP_ADAPTER_HANDLE h = a.Hw().back;
    // DORV_PE_VSI_COUNT itself is already out of range. If a call wrote before checking, the seed
    // 0x5 at that index would turn into 0x2F or 0x100005.
    a.WriteRegister(kVsiPe + 4 * DORV_PE_VSI_COUNT, 0x5);
    a.WriteRegister(kVsiLoopback + 4 * DORV_PE_VSI_COUNT, 0x5);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvEnableProtocolEngineForVsi(h, DORV_PE_VSI_COUNT, true, true));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvEnableVsiLoopback(h, DORV_PE_VSI_COUNT, true));
    EXPECT_EQ(0x5u, a.Register(kVsiPe + 4 * DORV_PE_VSI_COUNT));
    EXPECT_EQ(0x5u, a.Register(kVsiLoopback + 4 * DORV_PE_VSI_COUNT));
}
} // namespace
