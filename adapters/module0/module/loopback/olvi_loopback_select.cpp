// The loopback selection from the link settings, the MAC loopback, the
// transceiver (SerDes) loopback and the line loopback.
#include "kepdebugcategories.h"
#include "olvi_loopback.h"

#include <cstring>

#include "fumo_api.h"
#include "keplinkstate.h"
#include "kepos_debug.h"
#include "olvi_link.h"
#include "olvi_loopback_i.h"
#include "olvi_phy.h"

using namespace olvi_loopback;

namespace {

constexpr uint32_t kRctlLoopbackBits = Bit(6) | Bit(7);
constexpr uint32_t kSerdesLoopbackOff = 0x400u;
constexpr uint32_t kSerdesLoopbackOn = 0x410u;
constexpr uint16_t kPhyLoopback = 0x4000u;
constexpr uint32_t kQ71PhyControl2 = 0x10004u;
constexpr uint16_t kQ71PhyControl2Bit13 = 0x2000u;
constexpr uint32_t kTrallowCtrl = 0x1F0582u;

bool IsFpga(KEP_ADAPTER_STRUCTURE *A) { return _KepOlviInterface(A)->Hw.mac.pre_silicon != 0; }

// Mode 0: every loopback off.
bool ClearLoopback(KEP_ADAPTER_STRUCTURE *A)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(A);
    fumo_hw *hw = &interface->Hw;
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Ensuring loopback mode is not set.\n");
    interface->LoopbackMode = OLVI_LOOPBACK_NONE;
    MacModify(A, kRctl, 0, kRctlLoopbackBits);
    if (!IsCopper(A)) {
        if (A->MacType == KEP_MAC_TYPE_1G_20 || A->MacType > KEP_MAC_TYPE_1G_62) {
            MacWrite(A, kSerdesControl, kSerdesLoopbackOff);
        }
        if (A->MacType == KEP_MAC_TYPE_1G_40 && interface->SavedExtendedControl != nullptr) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Writing 0x%08x to CTRL_EXT\n", interface->SavedExtendedControl[0]);
            MacWrite(A, OLVI_REGISTER_EXTENDED_CONTROL, interface->SavedExtendedControl[0]);
        }
        return true;
    }
    if (hw->phy.id == OLVI_PHY_ID_M88_C90) {
        PagedModify(A, 6, 16, 0, 0x20);
    } else if (hw->phy.id == OLVI_PHY_ID_M88_DC0 || hw->phy.id == OLVI_PHY_ID_M88_DD0 ||
               hw->phy.id == OLVI_PHY_ID_M88_DF0 || hw->phy.id == OLVI_PHY_ID_M88_EA0) {
        PagedModify(A, 6, 18, 0, 0x8);
    }
    const uint16_t control = PhyRead(A, 0);
    if ((control & kPhyLoopback) != 0) {
        (void)Phy(A, 0, static_cast<uint16_t>(control & ~kPhyLoopback));
        if (A->MacType == KEP_MAC_TYPE_1G_72) {
            uint16_t value = 0;
            (void)fumo_read_phy_reg_gpy(hw, kQ71PhyControl2, &value);
            (void)fumo_write_phy_reg_gpy(hw, kQ71PhyControl2, static_cast<uint16_t>(value | kQ71PhyControl2Bit13));
        }
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Resetting PHY via shared code\n");
        (void)fumo_phy_hw_reset(hw);
    }
    return true;
}

bool PhyLoopbackFromSettings(KEP_ADAPTER_STRUCTURE *A, KEP_LINK_SETTINGS *Settings)
{
    if (IsFpga(A)) {
        // The FPGA platforms loop through an external plug instead.
        Settings->AutoNegEnabled = 0;
        Settings->LoopbackMode = OLVI_LOOPBACK_EXTERNAL;
        Settings->ForcedSpeedDuplex = OLVI_SPEED_10_FULL;
        return _KepOlviSetExternalLoopback(A, Settings);
    }
    uint32_t speed = 1000;
    switch (Settings->ForcedSpeedDuplex) {
    case OLVI_SPEED_10_FULL:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting PHY loopback mode at 10mbit.\n");
        speed = 10;
        break;
    case OLVI_SPEED_100_FULL:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting PHY loopback mode at 100mbit.\n");
        speed = 100;
        break;
    case OLVI_SPEED_2500_FULL:
        if (A->MacType == KEP_MAC_TYPE_1G_72) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting PHY loopback mode at 2.5gb.\n");
            speed = 2500;
            break;
        }
        [[fallthrough]];
    default: KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting PHY loopback mode at 1gb.\n"); break;
    }
    return _KepOlviSetPhyLoopback(A, speed);
}

bool MphyLoopback(KEP_ADAPTER_STRUCTURE *A)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(A);
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting mPHY loopback mode.\n");
    CtrlSpeed(A, 0x1A41);
    MacModify(A, kPcsConfig, 0x39, Bit(16));
    if (_KepOlviSetMphyLoopbackMode(A) != KEP_SUCCESS) {
        interface->LoopbackMode = OLVI_LOOPBACK_NONE;
        return false;
    }
    interface->LoopbackMode = OLVI_LOOPBACK_MPHY;
    return true;
}

} // namespace

bool _KepOlviSetLoopbackMode(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr || Settings == nullptr) {
        return false;
    }
    OlviDebugScope scope(KEP_DEBUG_LINK_RESET, KEP_DEBUG_MAC_WRITE);
    if (Adapter->MacType == KEP_MAC_TYPE_1G_69 && Settings->LoopbackMode != OLVI_LOOPBACK_MPHY) {
        (void)_KepOlviSetMphyGbeMode(Adapter);
    }
    switch (Settings->LoopbackMode) {
    case OLVI_LOOPBACK_NONE: return ClearLoopback(Adapter);
    case OLVI_LOOPBACK_MAC:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting MAC loopback mode.\n");
        return _KepOlviSetMacLoopback(Adapter);
    case OLVI_LOOPBACK_PHY: return PhyLoopbackFromSettings(Adapter, Settings);
    case OLVI_LOOPBACK_TRANSCEIVER:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting transceiver loopback mode.\n");
        if (Adapter->MacType == KEP_MAC_TYPE_1G_6 || Adapter->MacType == KEP_MAC_TYPE_1G_7 ||
            Adapter->MacType == KEP_MAC_TYPE_1G_8) {
            Settings->LoopbackMode = OLVI_LOOPBACK_PHY;
            return PhyLoopbackFromSettings(Adapter, Settings);
        }
        return !IsCopper(Adapter) && _KepOlviSetSerdesLoopback(Adapter);
    case OLVI_LOOPBACK_EXTERNAL:
        return Adapter->MacType == KEP_MAC_TYPE_1G_72 ? _KepOlviSetExternalLoopbackQ71(Adapter, Settings)
                                                       : _KepOlviSetExternalLoopback(Adapter, Settings);
    case OLVI_LOOPBACK_MPHY: return MphyLoopback(Adapter);
    default:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Invalid Loopback Mode %x specified - not setting loopback.\n",
                      Settings->LoopbackMode);
        interface->LoopbackMode = OLVI_LOOPBACK_NONE;
        Settings->LoopbackMode = OLVI_LOOPBACK_NONE;
        return false;
    }
}

bool _KepOlviSetMacLoopback(KEP_ADAPTER_STRUCTURE *A)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(A);
    if (interface == nullptr) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviSetMacLoopback\n");
    const uint64_t macId = A->MacType;
    const bool lom = OlviIsLom(macId);
    if (macId == KEP_MAC_TYPE_1G_54 || macId == KEP_MAC_TYPE_1G_55 ||
        (macId >= KEP_MAC_TYPE_1G_57 && macId <= KEP_MAC_TYPE_1G_62)) {
        (void)_KepOlviSetJumboFrameWorkaround(A, false);
    }
    if (lom) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Starting Trallow loopback script.\n");
        Trallow(A, 2, 0x5CC);
        Trallow(A, 3, 0x1000);
        if (IsFpga(A)) {
            Trallow(A, 31, 0x2110);
            Trallow(A, 31, 0x2190);
        } else {
            Trallow(A, 31, 0x2590);
        }
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Ending Trallow loopback script.\n");
        WaitMs(500);
    }
    uint32_t ctrl = MacRead(A, kCtrl);
    const bool copper = IsCopper(A);
    if (!copper) {
        if (macId == KEP_MAC_TYPE_1G_40) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET,
                          "WAM2 Fiber/SerDes MAC Loopback - clearing bits 22 & 23 of EXT CTRL\n");
            MacModify(A, OLVI_REGISTER_EXTENDED_CONTROL, 0, Bit(22) | Bit(23));
        }
        if (!lom) {
            ctrl &= ~kCtrlSpeedBits;
        }
    } else {
        (void)PhyRead(A, 1);
        const bool link = (PhyRead(A, 1) & 0x4u) != 0;
        if (!lom) {
            ctrl &= ~kCtrlSpeedBits;
            if (!link) {
                KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting I_LOS because link is down.\n");
                ctrl |= Bit(7);
            }
        }
    }
    ctrl |= interface->Hw.phy.type == OLVI_PHY_TYPE_TRALLOW ? 0x1941u : 0x1A41u;
    if (IsFpga(A) && interface->Hw.mac.type == fumo_Q73) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "FPGA detected, using 10mb speed\n");
        ctrl &= ~kCtrlSpeedBits;
    }
    MacWrite(A, kCtrl, ctrl);
    if (!lom) {
        MacModify(A, kRctl, Bit(6), 0);
    }
    if (!copper && macId == KEP_MAC_TYPE_1G_40) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Writing 0x1F0582 to TRW CTRL\n");
        MacWrite(A, kI2cParams, kTrallowCtrl);
    }
    if (macId == KEP_MAC_TYPE_1G_31) {
        (void)Phy(A, 0, 0x2140);
        (void)Phy(A, 0, 0xA140);
    }
    if (macId == KEP_MAC_TYPE_1G_64) {
        PhyModify(A, 0, 0, 0x1000);
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "MAC Loop Back Set\n");
    interface->LoopbackMode = OLVI_LOOPBACK_MAC;
    return true;
}

bool _KepOlviSetSerdesLoopback(KEP_ADAPTER_STRUCTURE *A)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(A);
    if (interface == nullptr) {
        return false;
    }
    interface->LoopbackMode = OLVI_LOOPBACK_TRANSCEIVER;
    const uint64_t macId = A->MacType;
    bool linkCheck = false;
    if (macId == KEP_MAC_TYPE_1G_20) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Fiber/SerDes Quendral script running.\n");
        MacModify(A, kCtrl, 0x40, 0);
        MacModify(A, 0x178, 0, Bit(31));
        if ((MacRead(A, kStatus) & Bit(1)) == 0) {
            MacModify(A, kCtrl, 0x80, 0);
        }
    } else if (macId == KEP_MAC_TYPE_1G_64) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Fiber/SerDes Voskeld script running.\n");
        MacModify(A, kRctl, 0xC0, 0);
        MacWrite(A, kSerdesControl, kSerdesLoopbackOn);
        MacModify(A, kCtrl, Bit(0) | Bit(6), Bit(3) | Bit(27) | Bit(28));
        MacModify(A, kI2cParams, 0, Bit(2));
        MacModify(A, kPcsConfig, 0x3D, Bit(16));
        return true;
    } else if (macId == KEP_MAC_TYPE_1G_63) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Fiber/SerDes Yelbrin script running.\n");
        MacModify(A, kCtrl, 0, Bit(7));
        linkCheck = true;
    } else if (macId >= KEP_MAC_TYPE_1G_66) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Fiber/SerDes Fennick Downs script running.\n");
        MacModify(A, kCtrl, Bit(0) | Bit(6), Bit(7) | Bit(27) | Bit(28));
        MacModify(A, kRctl, 0xC0, 0);
        MacModify(A, kI2cParams, 0, Bit(2));
        if (macId < KEP_MAC_TYPE_1G_70) {
            MacModify(A, 0x4200, 1, 0);
        }
        linkCheck = true;
    } else {
        MacModify(A, kRctl, 0xC0, 0);
        return true;
    }
    if (linkCheck) {
        const uint32_t status = MacRead(A, kPcsStatus);
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviSetSerdesLoopback: FUMO_PCS_LSTAT reads 0x%08x\n", status);
        if ((status & Bit(4)) != 0) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviSetSerdesLoopback: Link is up\n");
        } else {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviSetSerdesLoopback: Link is down\n");
            MacModify(A, kPcsConfig, 0x3D, macId >= KEP_MAC_TYPE_1G_66 ? Bit(16) : 0);
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviSetSerdesLoopback: setting ILOS\n");
            MacModify(A, kCtrl, 0x80, 0);
        }
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviSetSerdesLoopback: setting SerDes loopback mode\n");
    }
    MacWrite(A, kSerdesControl, kSerdesLoopbackOn);
    WaitMs(10);
    return true;
}

KEP_STATUS _KepOlviSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!IsCopper(adapter)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t page = 0;
    uint32_t reg = 0;
    const uint32_t type = interface->Hw.phy.type;
    if (type == OLVI_PHY_TYPE_MARVELL && adapter->MacType == KEP_MAC_TYPE_1G_30) {
        page = 0;
        reg = 20;
    } else if (type == OLVI_PHY_TYPE_BRAKKEL_EXT || type == OLVI_PHY_TYPE_STREVAN) {
        page = 2;
        reg = 21;
    } else {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Enable) {
        KEP_LINK_STATE state = {};
        if (_KepOlviGetLinkState(Handle, &state) == KEP_SUCCESS) {
            uint32_t loopback = 0;
            std::memcpy(&loopback, state.Bytes + KEP_LINK_STATE_OFFSET_LOOPBACK, sizeof(loopback));
            if (loopback != OLVI_LOOPBACK_NONE && loopback != OLVI_LOOPBACK_UNCHANGED) {
                return KEP_STATUS_NOT_IMPLEMENTED;
            }
        }
    }
    const uint16_t value = PagedRead(adapter, page, reg);
    const uint16_t next = Enable ? static_cast<uint16_t>(value | 0x4000u) : static_cast<uint16_t>(value & ~0x4000u);
    return Paged(adapter, page, reg, next);
}
