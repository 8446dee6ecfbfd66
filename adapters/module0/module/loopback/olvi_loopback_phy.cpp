// The PHY loopback: the dispatch by MAC id and PHY type, and the register
// script of each PHY generation.
#include "kepdebugcategories.h"
#include "olvi_loopback.h"

#include "fumo_api.h"
#include "kepos_debug.h"
#include "olvi_link.h"
#include "olvi_loopback_i.h"
#include "olvi_phy.h"

using namespace olvi_loopback;

namespace {

constexpr uint32_t kMorvaghPolls = 500u;
constexpr uint32_t kMorvaghPollMs = 10u;
constexpr uint32_t kQ19Tries = 10u;
// Register 20 bits 6-4, which the assert step sets.
constexpr uint16_t kQ19AssertedClock = 0x70u;

void InvalidSpeed(uint32_t Speed)
{
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Invalid speed value loopback mode \"%d\"\n", Speed);
}

void AutonegOff(KEP_ADAPTER_STRUCTURE *A) { _KepOlviInterface(A)->Hw.mac.autoneg = 0; }

uint32_t PhyType(KEP_ADAPTER_STRUCTURE *A) { return _KepOlviInterface(A)->Hw.phy.type; }
uint32_t PhyId(KEP_ADAPTER_STRUCTURE *A) { return _KepOlviInterface(A)->Hw.phy.id; }

// The five Marvell PHYs that need only the page register cleared.
bool IsNewerMarvell(uint32_t Id)
{
    return Id == OLVI_PHY_ID_M88_DF0 || Id == OLVI_PHY_ID_M88_C00 || Id == OLVI_PHY_ID_M88_EA0 ||
           Id == OLVI_PHY_ID_M88_DC0 || Id == OLVI_PHY_ID_M88_DD0;
}

void MarvellPreparation(KEP_ADAPTER_STRUCTURE *A, uint16_t Reg20, uint16_t Reg0)
{
    if (IsNewerMarvell(PhyId(A))) {
        (void)Phy(A, 22, 0);
        return;
    }
    (void)Phy(A, 16, 0x808);
    (void)Phy(A, 0, 0x9140);
    (void)Phy(A, 0, 0x8140);
    (void)Phy(A, 0, 0x8100);
    (void)Phy(A, 20, Reg20);
    (void)Phy(A, 0, Reg0);
}

void SgmiiPcs(KEP_ADAPTER_STRUCTURE *A, uint32_t Low)
{
    if (KepGetLinkMode(A) == OLVI_LINK_MODE_SGMII) {
        MacModify(A, kPcsConfig, Low, 0x3Fu);
    }
}

bool LinkBit0(KEP_ADAPTER_STRUCTURE *A) { return (MacRead(A, kStatus) & Bit(0)) != 0; }

void AssertStep(KEP_ADAPTER_STRUCTURE *A)
{
    PhyModify(A, 20, 0x70, 0);
    PhyModify(A, 16, 0x800, 0);
}

// The dispatch row of a MAC id.
bool Dispatch(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    const uint64_t macId = A->MacType;
    const uint32_t type = PhyType(A);
    switch (macId) {
    case KEP_MAC_TYPE_1G_3:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Q19-{GC,PC} PHYloopback workaround\n");
        if (!IsCopper(A)) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "fumo_set_phy_loopback called on non-supported adapter.  No action.\n");
            return false;
        }
        for (uint32_t i = 0; i < kQ19Tries; i++) {
            if (_KepOlviLoopbackQ19(A)) {
                return true;
            }
        }
        return false;
    case KEP_MAC_TYPE_1G_6:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling M88E1000 loopback mode.\n");
        if (!IsCopper(A)) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "fumo_set_phy_loopback called on non-supported adapter.  No action.\n");
            return false;
        }
        return _KepOlviLoopbackM88(A, Speed);
    case KEP_MAC_TYPE_1G_7:
    case KEP_MAC_TYPE_1G_8:
    case KEP_MAC_TYPE_1G_30:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling M88E1000 loopback mode.\n");
        return _KepOlviLoopbackM88(A, Speed);
    case KEP_MAC_TYPE_1G_11:
    case KEP_MAC_TYPE_1G_13:
    case KEP_MAC_TYPE_1G_20:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Q76 loopback mode.\n");
        return _KepOlviLoopbackQ76(A, Speed);
    case KEP_MAC_TYPE_1G_40:
        if (type == OLVI_PHY_TYPE_Q76) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Q76 loopback mode.\n");
            return _KepOlviLoopbackQ76(A, Speed);
        }
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling M88E1000 loopback mode.\n");
        return _KepOlviLoopbackBrakkel(A, Speed);
    case KEP_MAC_TYPE_1G_31:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Strevan for Wendrith loopback mode.\n");
        return _KepOlviLoopbackStrevan(A, Speed);
    case KEP_MAC_TYPE_1G_63:
    case KEP_MAC_TYPE_1G_64:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Yelbrin/Voskeld/FennickDowns/Morvagh loopback mode.\n");
        return _KepOlviLoopbackMorvagh(A, Speed);
    case KEP_MAC_TYPE_1G_70:
    case KEP_MAC_TYPE_1G_71:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Dunsgate/Quarnby loopback mode.\n");
        return _KepOlviLoopbackQ70(A, Speed);
    case KEP_MAC_TYPE_1G_72:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Marrowick loopback mode.\n");
        return _KepOlviLoopbackQ71(A, Speed);
    default: break;
    }
    if (macId >= KEP_MAC_TYPE_1G_50 && macId <= KEP_MAC_TYPE_1G_62) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Kelvash loopback mode for phy %d.\n", type);
        if (type == OLVI_PHY_TYPE_STREVAN) {
            return _KepOlviLoopbackStrevan(A, Speed);
        }
        if (type == OLVI_PHY_TYPE_ATH) {
            return _KepOlviLoopbackAth(A, Speed);
        }
        if (type >= OLVI_PHY_TYPE_BRENNOCH && type <= OLVI_PHY_TYPE_BRENNOCH_LAST) {
            return _KepOlviLoopbackBrennoch(A, Speed);
        }
        return _KepOlviLoopbackKelvash(A, Speed);
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Falling to DEFAULT PHY LB enable\n");
    if (type == OLVI_PHY_TYPE_MARVELL) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling M88E1000 loopback mode.\n");
        return _KepOlviLoopbackM88(A, Speed);
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Q76 loopback mode.\n");
    return _KepOlviLoopbackQ76(A, Speed);
}

} // namespace

bool _KepOlviSetPhyLoopback(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return false;
    }
    const uint8_t stopped = interface->AdapterStopped;
    interface->AdapterStopped = 0;
    const bool ok = Dispatch(Adapter, Speed);
    interface->AdapterStopped = stopped;
    if (ok) {
        interface->LoopbackMode = OLVI_LOOPBACK_PHY;
    }
    return ok;
}

bool _KepOlviLoopbackBrakkel(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    AutonegOff(A);
    (void)Phy(A, 0x1830, 0x1CC);
    switch (Speed) {
    case 10:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Brakkel PHY into loopback at 10 Mbps\n");
        (void)Phy(A, 0x55, 0x1044);
        (void)Phy(A, 0, 0x8100);
        (void)Phy(A, 0, 0x4100);
        break;
    case 100:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Brakkel PHY into loopback at 100 Mbps\n");
        (void)Phy(A, 0x55, 0x1045);
        (void)Phy(A, 0, 0xA100);
        (void)Phy(A, 0, 0x6100);
        break;
    case 1000:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Brakkel PHY into loopback at 1000 Mbps\n");
        (void)Phy(A, 0x55, 0x1046);
        (void)Phy(A, 0, 0x4140);
        break;
    default: InvalidSpeed(Speed); return false;
    }
    (void)PhyRead(A, 0);
    return true;
}

bool _KepOlviLoopbackQ76(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    AutonegOff(A);
    uint32_t ctrl = 0;
    switch (Speed) {
    case 10:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q76 PHY into loopback at 10 Mbps\n");
        (void)Phy(A, 0, 0x4100);
        PhyModify(A, 16, 0x4000, 0);
        ctrl = 0x1801;
        break;
    case 100:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q76 PHY into loopback at 100 Mbps\n");
        (void)Phy(A, 0, 0x6100);
        ctrl = 0x1901;
        break;
    case 1000:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q76 PHY into loopback at 1000 Mbps\n");
        (void)Phy(A, 0, 0x4140);
        WaitMs(250);
        ctrl = 0x1A01;
        break;
    default: InvalidSpeed(Speed); WaitUs(500); return false;
    }
    if (OlviIsLom(A->MacType)) {
        ctrl += 0x40;
    }
    if (!IsCopper(A) && !LinkBit0(A)) {
        ctrl |= Bit(6) | Bit(7);
    }
    CtrlSpeed(A, ctrl);
    WaitUs(500);
    return true;
}

bool _KepOlviLoopbackZav(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    AutonegOff(A);
    if (Speed == 10) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting ZAV PHY into loopback at 10 Mbps\n");
        (void)Phy(A, 0, 0x4100);
        CtrlSpeed(A, 0x1841);
    } else if (Speed == 100 || Speed == 1000) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting ZAV PHY into loopback at 100 Mbps\n");
        (void)Phy(A, 0, 0x6100);
        CtrlSpeed(A, 0x1941);
    } else {
        InvalidSpeed(Speed);
        WaitUs(500);
        return false;
    }
    WaitUs(500);
    return true;
}

bool _KepOlviLoopbackM88(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    AutonegOff(A);
    switch (Speed) {
    case 10:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting M88E1000 PHY into loopback at 10 Mbps\n");
        SgmiiPcs(A, 0x39);
        MarvellPreparation(A, 0xC04, 0x8100);
        (void)Phy(A, 0, 0x4100);
        CtrlSpeed(A, 0x18C1);
        break;
    case 100:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting M88E1000 PHY into loopback at 100 Mbps\n");
        SgmiiPcs(A, 0x3B);
        MarvellPreparation(A, 0xC14, 0xE100);
        (void)Phy(A, 0, 0x6100);
        CtrlSpeed(A, 0x19C1);
        break;
    case 1000: {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting M88E1000 PHY into loopback at 1000 Mbps\n");
        SgmiiPcs(A, 0x3D);
        if (IsNewerMarvell(PhyId(A))) {
            (void)Phy(A, 22, 0);
        } else {
            (void)Phy(A, 16, 0x808);
            (void)Phy(A, 0, 0x9140);
            (void)Phy(A, 0, 0x8140);
        }
        (void)Phy(A, 0, 0x4140);
        uint32_t ctrl = (MacRead(A, kCtrl) & ~kCtrlSpeedBits) | 0x1A01u;
        if (KepGetMediaType(A) == KEP_MEDIA_SERDES) {
            MacWrite(A, kCtrl, ctrl);
            WaitMs(100);
            ctrl = MacRead(A, kCtrl);
        }
        if (!IsCopper(A)) {
            if (!LinkBit0(A)) {
                KepDebugPrint(KEP_DEBUG_LINK_RESET, "Link seems unstable in PHY Loopback setup\n");
                ctrl |= Bit(6) | Bit(7);
            }
        } else if (PhyType(A) == OLVI_PHY_TYPE_MARVELL) {
            ctrl = (ctrl & ~kCtrlSpeedBits) | 0x1A81u;
        }
        MacWrite(A, kCtrl, ctrl);
        break;
    }
    default: InvalidSpeed(Speed); return false;
    }
    (void)PhyRead(A, 0);
    (void)_KepOlviMarvellDebugWrite(A);
    WaitUs(500);
    (void)PhyRead(A, 16);
    (void)PhyRead(A, 20);
    return true;
}

bool _KepOlviLoopbackMorvagh(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    if (Speed == 1000) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Morvagh PHY into loopback at 1000 Mbps\n");
        (void)Phy(A, 0, 0x4140);
    } else if (Speed == 100) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Morvagh PHY into loopback at 100 Mbps\n");
        (void)Phy(A, 0, 0x6100);
    }
    const bool result = _KepOlviLoopbackQ76(A, Speed);
    if (Speed == 10) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Morvagh 10mbit loopback link detected after %d iterations\n", 0);
        return result;
    }
    bool linkSeen = false;
    for (uint32_t i = 0; i < kMorvaghPolls; i++) {
        const uint32_t status = MacRead(A, kStatus);
        if (!linkSeen && (status & (Bit(0) | Bit(1))) == (Bit(0) | Bit(1))) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Morvagh link up indication after %d iterations\n", i * kMorvaghPollMs);
            linkSeen = true;
        }
        if (Speed == 1000 && (status & Bit(7)) != 0) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Morvagh 1gb loopback link detected after %d iterations\n", i);
            break;
        }
        if (Speed == 100 && (status & Bit(6)) != 0) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Morvagh 100mbit loopback link detected after %d iterations\n", i);
            break;
        }
        WaitMs(kMorvaghPollMs);
    }
    return result;
}

bool _KepOlviLoopbackStrevan(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    uint16_t code = 4;
    if (Speed == 100) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Strevan PHY into loopback at 100 Mbps\n");
        code = 5;
    } else if (Speed == 1000) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Strevan PHY into loopback at 1000 Mbps\n");
        code = 6;
    } else {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Strevan PHY into loopback at 10 Mbps\n");
        Speed = 10;
    }
    if (A->MacType == KEP_MAC_TYPE_1G_31) {
        MacModify(A, kCtrl, Bit(7), 0);
    }
    PagedModify(A, 2, 21, code, 0x7);
    PhyModify(A, 0, 0x8000, 0);
    WaitMs(1);
    if (A->MacType != KEP_MAC_TYPE_1G_31) {
        PagedModify(A, 769, 16, 0xC, 0);
        PagedModify(A, 776, 16, 0x40, 0);
        PagedModify(A, 769, 16, 0x40, 0);
        PagedModify(A, 769, 20, 0x400, 0);
    }
    return _KepOlviLoopbackQ76(A, Speed);
}

bool _KepOlviLoopbackBrennoch(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    if (PhyType(A) == OLVI_PHY_TYPE_BRENNOCH_SPECIAL) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Entering Brennoch special PHY setup\n");
        PhyModify(A, 21, 0, 0x8);
        PagedModify(A, 776, 18, 0x1, 0);
        (void)Paged(A, 0, 19, 0x8001);
    }
    (void)Phy(A, 0, Speed == 10 ? 0x4100 : Speed == 100 ? 0x6100 : 0x4140);
    WaitMs(500);
    return true;
}

bool _KepOlviLoopbackAth(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Ath PHY Loopback\n");
    if (Speed == 10) {
        (void)Phy(A, 0, 0x4100);
    } else if (Speed == 100) {
        (void)Phy(A, 0, 0x6100);
    } else {
        (void)Phy(A, 0x14, 0x2C);
        (void)Phy(A, 0, 0x4140);
    }
    constexpr uint16_t kDebug[][2] = {{0x29, 0}, {0x11, 0}, {0xB, 0}, {3, 0x3FF}};
    for (const auto &pair : kDebug) {
        (void)Phy(A, 0x1D, pair[0]);
        (void)Phy(A, 0x1E, pair[1]);
    }
    WaitMs(250);
    (void)Paged(A, 769, 16, 0x21C0);
    (void)Paged(A, 776, 16, 0x440);
    (void)Paged(A, 776, 18, 0x101);
    WaitMs(500);
    return true;
}

bool _KepOlviLoopbackKelvash(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    const uint32_t type = PhyType(A);
    if (type == OLVI_PHY_TYPE_TRALLOW) {
        return _KepOlviLoopbackZav(A, Speed);
    }
    if (type != OLVI_PHY_TYPE_Q76 && type != OLVI_PHY_TYPE_STREVAN) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Enabling Kelvash Trallow phy loopback mode.\n");
    if (Speed == 10) {
        Trallow(A, 31, 0x2190);
    } else if (Speed == 100) {
        Trallow(A, 31, 0x2390);
    } else if (Speed == 1000) {
        Trallow(A, 31, 0x2590);
    }
    TrallowModify(A, 2, 0, 0x2);
    TrallowModify(A, 3, 0, 0x1000);
    if (Speed < 1000) {
        PhyModify(A, 16, 0x4000, 0);
    }
    const bool ok = _KepOlviLoopbackMorvagh(A, Speed);
    if (ok) {
        MacModify(A, OLVI_REGISTER_EXTENDED_CONTROL, Bit(15), Bit(19));
    }
    return ok;
}

bool _KepOlviLoopbackQ70(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    uint16_t code = 0;
    uint16_t value = 0;
    uint32_t extra = 0;
    switch (Speed) {
    case 10:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q70 PHY into loopback at 10 Mbps\n");
        code = 4;
        value = 0x4100;
        extra = 0;
        break;
    case 100:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q70 PHY into loopback at 100 Mbps\n");
        code = 5;
        value = 0x6100;
        extra = 0x100;
        break;
    case 1000:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q70 PHY into loopback at 1000 Mbps\n");
        code = 6;
        value = 0x4140;
        extra = 0x200;
        break;
    default: WaitUs(500); return false;
    }
    MacModify(A, OLVI_REGISTER_EXTENDED_CONTROL, 0, Bit(22) | Bit(23));
    CtrlSpeed(A, extra | 0x1801u);
    PagedModify(A, 2, 21, static_cast<uint16_t>(0x4000u | code), 0x7);
    (void)Paged(A, 0, 0, static_cast<uint16_t>(value | 0x8000u));
    WaitMs(250);
    (void)Paged(A, 0, 0, value);
    WaitMs(250);
    WaitUs(500);
    return true;
}

bool _KepOlviLoopbackQ71(KEP_ADAPTER_STRUCTURE *A, uint32_t Speed)
{
    uint16_t value = 0;
    switch (Speed) {
    case 10:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q71 PHY into loopback at 10 Mbps\n");
        value = 0x4100;
        break;
    case 100:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q71 PHY into loopback at 100 Mbps\n");
        value = 0x6100;
        break;
    case 1000:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q71 PHY into loopback at 1000 Mbps\n");
        value = 0x4140;
        break;
    case 2500:
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Setting Q71 PHY into loopback at 2500 Mbps\n");
        value = 0x6140;
        break;
    default: return false;
    }
    MacModify(A, kCtrl, 0, Bit(11));
    MacModify(A, kRctl, 0, Bit(6) | Bit(7));
    (void)fumo_write_phy_reg_mdic(&_KepOlviInterface(A)->Hw, 0, value);
    WaitUs(50);
    return true;
}

bool _KepOlviLoopbackQ19(KEP_ADAPTER_STRUCTURE *A)
{
    MacModify(A, kCtrl, 0x1A81, 0);
    PhyModify(A, 16, 0, 0x60);
    (void)fumo_phy_sw_reset(&_KepOlviInterface(A)->Hw);
    AssertStep(A);
    (void)Phy(A, 0, 0x8100);
    WaitUs(500);
    AssertStep(A);
    (void)_KepOlviMarvellDebugWrite(A);
    PhyModify(A, 0, 0x4000, 0);
    AssertStep(A);
    // The copper link set-up leaves its downshift bits (11-8) in register
    // 20 beside the clock bits the assert step sets: the loop is in place
    // when those clock bits read back, whatever the downshift setting.
    return PhyRead(A, 0) == 0x4100 && (PhyRead(A, 20) & kQ19AssertedClock) == kQ19AssertedClock &&
           PhyRead(A, 29) == 0x1A;
}

KEP_STATUS _KepOlviMarvellDebugWrite(KEP_ADAPTER_STRUCTURE *A)
{
    (void)Phy(A, 0x1D, 0x1F);
    (void)Phy(A, 0x1E, 0x8FFC);
    (void)Phy(A, 0x1D, 0x1A);
    return Phy(A, 0x1E, 0x8FF0);
}

KEP_STATUS _KepOlviMarvellDebugClear(KEP_ADAPTER_STRUCTURE *A)
{
    (void)Phy(A, 0x1D, 0x1F);
    (void)Phy(A, 0x1E, 0);
    (void)Phy(A, 0x1D, 0x1A);
    return Phy(A, 0x1E, 0);
}
