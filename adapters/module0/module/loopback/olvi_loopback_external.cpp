// The external loopback (a plug on the port): the PHY scripts by forced
// speed and PHY type, and MAC id 72's variant.
#include "kepdebugcategories.h"
#include "olvi_loopback.h"

#include <initializer_list>

#include "fumo_api.h"
#include "fumo_q71.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "olvi_link.h"
#include "olvi_loopback_i.h"
#include "olvi_phy.h"

using namespace olvi_loopback;

namespace {

constexpr uint32_t kMmd7Control = 0x70020u;   // device 7 register 0x20
constexpr uint32_t kMmd7Eee = 0x7003Eu;
constexpr uint16_t kMmd7Bits = 0xA0u;         // bits 5 and 7
constexpr uint32_t kEeeFieldLpi = 5u;

// A link reset with a fresh record: autonegotiation on, Advertised, wait for link.
void ResetLinkAdvertising(KEP_ADAPTER_STRUCTURE *A, uint32_t Advertised)
{
    KEP_LINK_SETTINGS settings = {};
    settings.Size = OLVI_LINK_SETTINGS_SIZE;
    settings.AutoNegEnabled = 1;
    settings.AutoNegAdvertisedSpeedDuplex = Advertised;
    OlviWaitForLink(settings) = 1;
    (void)KepResetLink(A, &settings, nullptr);
}

void Forced100(KEP_ADAPTER_STRUCTURE *A)
{
    (void)Phy(A, 0, 0xA100);
    WaitMs(10);
    (void)Phy(A, 0, 0x2100);
    WaitMs(10);
    CtrlSpeed(A, 0x1941);
}

bool IsGigabitPhyType(uint32_t Type)
{
    return Type == 2 || Type == 10 || Type == 11 || Type == 12 || Type == 13 || Type == 15;
}

bool Gigabit(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    fumo_hw *hw = &_KepOlviInterface(A)->Hw;
    const uint32_t type = hw->phy.type;
    const uint32_t id = hw->phy.id;
    if (type == OLVI_PHY_TYPE_M88_EXT3) {
        return _KepOlviExternalLoopbackPhy3(A);
    }
    if (type == OLVI_PHY_TYPE_M88_EXT4) {
        return _KepOlviExternalLoopbackPhy4(A);
    }
    if (IsGigabitPhyType(type)) {
        if (A->MacType < KEP_MAC_TYPE_1G_70) {
            ResetLinkAdvertising(A, OLVI_SPEED_1000_FULL);
            if (id == OLVI_PHY_ID_M88_C90) {
                PagedModify(A, 6, 16, 0x20, 0);
            } else if (id == OLVI_PHY_ID_M88_DC0 || id == OLVI_PHY_ID_M88_DD0 || id == OLVI_PHY_ID_M88_DF0 ||
                       id == OLVI_PHY_ID_M88_EA0) {
                PagedModify(A, 6, 18, 0x8, 0);
            }
            PagedModify(A, 0, 19, 0x80, 0);
        } else {
            (void)Paged(A, 6, 18, 8);
            MacModify(A, OLVI_REGISTER_EXTENDED_CONTROL, 0, Bit(22) | Bit(23));
            PagedModify(A, 0, 0, 0x1100, 0x4000);
            PagedModify(A, 0, 0, 0x200, 0);
            PagedModify(A, 0, 0, 0x8000, 0);
            if (fumo_phy_hw_reset(hw) != FUMO_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_LINK_RESET, "Error: PHY reset failed.\n");
                return false;
            }
            ResetLinkAdvertising(A, OLVI_SPEED_1000_FULL);
        }
        WaitMs(100);
        return true;
    }
    if (type == OLVI_PHY_TYPE_BRAKKEL_EXT || type == OLVI_PHY_TYPE_STREVAN || A->MacType == KEP_MAC_TYPE_1G_31) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting up BRAKKEL 1gb external loopback\n");
        PagedModify(A, 6, 16, 0x20, 0);
        ResetLinkAdvertising(A, OLVI_SPEED_1000_FULL);
        WaitMs(1000);
        return true;
    }
    if (type == OLVI_PHY_TYPE_ATH) {
        CtrlSpeed(A, 0x1A41);
        WaitMs(100);
        PagedModify(A, 0, 11, 0x8000, 0);
        PagedModify(A, 0, 17, 0x1, 0);
        for (uint32_t value : {0x45D000Bu, 0x45E3C00u, 0x45D0011u, 0x45E7553u}) {
            MacWrite(A, 0x20, value);
            WaitMs(100);
        }
        (void)Phy(A, 0, 0x8140);
        WaitMs(100);
        (void)Paged(A, 769, 16, 0x21C0);
        (void)Paged(A, 776, 16, 0x440);
        (void)Paged(A, 776, 18, 0x101);
        WaitMs(500);
        CtrlSpeed(A, 0x1A41);
        WaitMs(100);
        return true;
    }
    if (type == OLVI_PHY_TYPE_Q76) {
        (void)Phy(A, 0, 0x140);
        (void)Phy(A, 9, 0x1B00);
        (void)Phy(A, 18, 0x1610);
        (void)Phy(A, 0x1F37, 0x3F1C);
        return true;
    }
    if (A->MacType == KEP_MAC_TYPE_1G_30) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting up Ambrisk external loopback at 1gb\n");
        (void)Phy(A, 18, 0);
        (void)Phy(A, 9, 0x1B00);
        PhyModify(A, 0, 0x8000, 0);
        (void)Phy(A, 29, 7);
        PhyModify(A, 30, 0x8, 0);
        (void)Phy(A, 29, 0x10);
        PhyModify(A, 30, 0x2, 0);
        (void)Phy(A, 29, 0x12);
        PhyModify(A, 30, 0x1, 0);
        return true;
    }
    if (Speed == OLVI_SPEED_MAXIMUM) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET,
                      "Warning: No script provided for this PHY so defaulting to 'max' 100mbit extlb.\n");
        Forced100(A);
        return true;
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Error: 1gb or max external loopback specified but no PHY type programmed.\n");
    return false;
}

} // namespace

bool _KepOlviSetExternalLoopback(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings)
{
    if (Adapter == nullptr || Settings == nullptr) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Error: invalid parameter.\n");
        return false;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Adapter));
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Error: invalid handle.\n");
        return false;
    }
    const uint32_t type = interface->Hw.phy.type;
    const bool autonegPhy = type == OLVI_PHY_TYPE_ATH || type == OLVI_PHY_TYPE_BRENNOCH;
    bool ok = true;
    switch (Settings->ForcedSpeedDuplex) {
    case OLVI_SPEED_10_FULL:
        if (autonegPhy) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Using AutoNeg with only 10M FULL for external loopback\n");
            ResetLinkAdvertising(Adapter, OLVI_SPEED_10_FULL);
            (void)Paged(Adapter, 776, 18, 0x101);
            WaitMs(500);
        } else {
            (void)Phy(Adapter, 0, 0x8100);
            WaitMs(10);
            (void)Phy(Adapter, 0, 0x100);
            WaitMs(10);
            CtrlSpeed(Adapter, 0x1841);
        }
        break;
    case OLVI_SPEED_100_FULL:
        if (autonegPhy) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Using AutoNeg with only 100M FULL for external loopback\n");
            ResetLinkAdvertising(Adapter, OLVI_SPEED_100_FULL);
            (void)Paged(Adapter, 776, 18, 0x101);
            WaitMs(500);
        } else {
            Forced100(Adapter);
        }
        break;
    case OLVI_SPEED_1000_FULL:
    case OLVI_SPEED_MAXIMUM: ok = Gigabit(Adapter, Settings->ForcedSpeedDuplex); break;
    default: return false;
    }
    if (!ok) {
        return false;
    }
    if (Adapter->MacType == KEP_MAC_TYPE_1G_53 || Adapter->MacType == KEP_MAC_TYPE_1G_54) {
        (void)Phy(Adapter, 0x6051, 0x9004);
    }
    if (Adapter->MacType == KEP_MAC_TYPE_1G_69) {
        (void)Paged(Adapter, 6, 18, 8);
    }
    interface->LoopbackMode = OLVI_LOOPBACK_EXTERNAL;
    return true;
}

bool _KepOlviExternalLoopbackPhy3(KEP_ADAPTER_STRUCTURE *A)
{
    MacWrite(A, kCtrl, 0x40);
    MacWrite(A, kRctl, 0x803E);
    MacWrite(A, OLVI_REGISTER_EXTENDED_CONTROL, 0xDD0);
    (void)Phy(A, 0, 0x140);
    WaitMs(10);
    (void)Phy(A, 9, 0x1A00);
    (void)Phy(A, 18, 0xC10);
    (void)Phy(A, 18, 0x1C10);
    (void)Phy(A, 0x1F37, 0x76);
    (void)Phy(A, 0x1F33, 1);
    (void)Phy(A, 0x1F33, 0);
    WaitMs(50);
    return true;
}

bool _KepOlviExternalLoopbackPhy4(KEP_ADAPTER_STRUCTURE *A)
{
    (void)Phy(A, 0, 0x140);
    WaitMs(10);
    (void)Phy(A, 9, 0x1A00);
    (void)Phy(A, 18, 0xC10);
    (void)Phy(A, 18, 0x1C10);
    (void)Phy(A, 0x1F35, 0x65);
    (void)Phy(A, 0x1837, 0x3F7C);
    (void)Phy(A, 0x1437, 0x3FDC);
    (void)Phy(A, 0x1237, 0x3F7C);
    (void)Phy(A, 0x1137, 0x3FDC);
    WaitMs(50);
    return true;
}

bool _KepOlviSetExternalLoopbackQ71(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Adapter));
    if (interface == nullptr || Settings == nullptr) {
        return false;
    }
    fumo_hw *hw = &interface->Hw;
    auto mmd = [hw](uint16_t Set, uint16_t Clear) {
        uint16_t value = 0;
        if (hw->phy.ops.read_reg != nullptr && hw->phy.ops.write_reg != nullptr) {
            (void)hw->phy.ops.read_reg(hw, kMmd7Control, &value);
            (void)hw->phy.ops.write_reg(hw, kMmd7Control, static_cast<uint16_t>((value & ~Clear) | Set));
        }
    };
    auto eeeOff = [Adapter, hw]() {
        (void)KepSetEeeParameter(Adapter, kEeeFieldLpi, 0);
        (void)fumo_set_eee_q71(hw, false, false, false);
        if (hw->phy.ops.write_reg != nullptr) {
            (void)hw->phy.ops.write_reg(hw, kMmd7Eee, 0);
        }
    };
    const uint32_t speed = Settings->ForcedSpeedDuplex;
    if (speed == OLVI_SPEED_10_FULL || speed == OLVI_SPEED_100_FULL) {
        mmd(0, kMmd7Bits);
        eeeOff();
        (void)Phy(Adapter, 9, 0);
        WaitMs(10);
        if (speed == OLVI_SPEED_10_FULL) {
            (void)Phy(Adapter, 4, 0x61);
            WaitMs(10);
        }
        (void)Phy(Adapter, 19, 0x8000);
        WaitMs(10);
        (void)Phy(Adapter, 0, 0x1200);
    } else if (speed == OLVI_SPEED_1000_FULL || speed == OLVI_SPEED_MAXIMUM || speed == OLVI_SPEED_2500_FULL) {
        if (speed == OLVI_SPEED_1000_FULL) {
            mmd(0, kMmd7Bits);
        } else {
            mmd(kMmd7Bits, 0);
        }
        eeeOff();
        (void)Phy(Adapter, 19, 0x8000);
        WaitMs(10);
        (void)Phy(Adapter, 0, 0x1200);
        WaitMs(10);
    } else {
        return false;
    }
    interface->LoopbackMode = OLVI_LOOPBACK_EXTERNAL;
    return true;
}
