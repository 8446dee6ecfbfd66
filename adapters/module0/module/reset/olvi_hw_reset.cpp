// ResetAdapter, ResetPhy, the one-time hardware initialization and the
// hardware reset of a 1-gigabit adapter (with the EEPROM reload through the
// extended control register), and the taken mark.
#include "kepdebugcategories.h"
#include "olvi_reset.h"

#include <initializer_list>

#include "fumo_api.h"
#include "fumo_lom_mac.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_eeprom.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_link.h"
#include "olvi_phy.h"
#include "olvi_pktbuf.h"
#include "olvi_txrx.h"

namespace {

constexpr uint32_t kResetDelayMs = 80u;
constexpr uint32_t kInitResetWaitMs = 5u;
constexpr uint32_t kReloadWaitMs = 10u;
constexpr uint32_t kNvmReload = 1u << 13;
constexpr uint32_t kLomPhyDetectTries = 1000u;
constexpr uint32_t kSerdesControl = 0x24u;
constexpr uint32_t kSerdesReset = 0x400u;
constexpr uint32_t kWamFifoFirst = 0x10000u;
constexpr uint32_t kWamFifoLast = 0x17FFCu;
constexpr uint32_t kPcsConfig = 0x4208u;
constexpr uint32_t kPcsBit16 = 1u << 16;
constexpr uint32_t kPcsBit18 = 1u << 18;
constexpr uint32_t kExtendedBit23 = 1u << 23;
constexpr uint32_t kDngtRegister = 0x1514u;
constexpr uint32_t kDngtBit4 = 1u << 4;
constexpr uint32_t kIvar0 = 0x1700u;
constexpr uint32_t kIvar1 = 0x1704u;
constexpr uint32_t kIvarMisc = 0x1740u;
constexpr uint32_t kTxQueueControl = 0xE028u;
constexpr uint32_t kRxQueueControl = 0xC028u;
constexpr uint32_t kQueueControlField = 0x1F0000u;   // bits 16..20
constexpr uint32_t kQueueControlValue = 0x20000u;    // the value 2
constexpr uint32_t kPhyIdPowerUp = OLVI_PHY_ID_M88_DC0;
constexpr uint32_t kPhyResetNotSupported = 14u;

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}
void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value) { (void)KepWriteMacRegister32(Handle, Offset, Value); }

bool IsVogLom(uint64_t MacId)
{
    return (MacId >= KEP_MAC_TYPE_1G_53 && MacId <= KEP_MAC_TYPE_1G_55) ||
           (MacId >= KEP_MAC_TYPE_1G_57 && MacId <= KEP_MAC_TYPE_1G_62);
}

// What ResetAdapter does per MAC id once the adapter runs again.
void AfterReset(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OLVI_ADAPTER_INTERFACE *Interface)
{
    const uint64_t macId = Adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_40) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Zeroing WAM-2 FIFO by writing zeroes through all of it\n");
        for (uint32_t offset = kWamFifoFirst; offset <= kWamFifoLast; offset += 4) {
            Write(Adapter, offset, 0);
        }
    } else if (macId == KEP_MAC_TYPE_1G_66 && (Read(Adapter, OLVI_REGISTER_EXTENDED_CONTROL) & kExtendedBit23) != 0) {
        Write(Adapter, kPcsConfig, (Read(Adapter, kPcsConfig) & ~kPcsBit18) | kPcsBit16);
    }
    if (macId == KEP_MAC_TYPE_1G_53 || macId == KEP_MAC_TYPE_1G_54) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "ResetAdapter: Disabling K1\n");
        (void)fumo_configure_k1_rux8lan(&Interface->Hw, false);
    }
    if (macId == KEP_MAC_TYPE_1G_54 || macId == KEP_MAC_TYPE_1G_55 ||
        (macId >= KEP_MAC_TYPE_1G_57 && macId <= KEP_MAC_TYPE_1G_62)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "ResetAdapter: VOG2 disabling Quellbind\n");
        (void)_KepOlviSetJumboFrameWorkaround(Adapter, true);
    }
    if ((macId == KEP_MAC_TYPE_1G_70 || macId == KEP_MAC_TYPE_1G_71) && Adapter->RevisionId == 0) {
        Write(Adapter, kDngtRegister, Read(Adapter, kDngtRegister) | kDngtBit4);
        if (Read(Adapter, kIvar0) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "[DNGT WO]  IVAR0 not set to 0\n");
        }
        if (Read(Adapter, kIvar1) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "[DNGT WO]  IVAR1 not set to 0\n");
        }
        if (Read(Adapter, kIvarMisc) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "[DNGT WO]  MISC IVAR_MISC not set to 0\n");
        }
        for (uint32_t offset : {kTxQueueControl, kRxQueueControl}) {
            Write(Adapter, offset, (Read(Adapter, offset) & ~kQueueControlField) | kQueueControlValue);
        }
    }
}

} // namespace

void _KepOlviResetLinkSettings(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface != nullptr && _KepOlviSetDefaultLinkSettings(Adapter, &Adapter->LinkSettings) == KEP_SUCCESS) {
        _KepOlviApplyLinkSettings(&Adapter->LinkSettings, interface);
    }
}

KEP_STATUS _KepOlviResetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)_KepOlviStopAdapter(Handle);
    if (interface->Hw.phy.id != 0) {
        KepDebugPrint(KEP_DEBUG_RESET, "Calling into shared code to reset the PHY\n");
        OlviDebugScope scope(KEP_DEBUG_RESET, KEP_DEBUG_SHARED_CODE);
        (void)fumo_phy_hw_reset(&interface->Hw);
    } else if (adapter->MacType == KEP_MAC_TYPE_1G_20 && KepGetMediaType(Handle) != KEP_MEDIA_COPPER) {
        Write(Handle, kSerdesControl, kSerdesReset);
    }
    adapter->PostResetWait = kResetDelayMs;
    (void)KepSetCurrentTxQueue(Handle, 0);
    (void)KepSetCurrentRxQueue(Handle, 0);
    _KepOlviResetLinkSettings(adapter);
    interface->Hw.mac.get_link_status = 0;
    interface->HardwareInitialized = 0;
    interface->LoopbackMode = OLVI_LOOPBACK_NONE;
    const KEP_STATUS status = KepStartAdapter(Handle);
    AfterReset(adapter, interface);
    return status;
}

KEP_STATUS _KepOlviResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || interface->Hw.phy.id == 0) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_RESET, "Calling into shared code to reset the PHY\n");
    int32_t ret = FUMO_SUCCESS;
    {
        OlviDebugScope scope(KEP_DEBUG_RESET, KEP_DEBUG_SHARED_CODE);
        ret = fumo_phy_hw_reset(&interface->Hw);
    }
    if (ret == FUMO_SUCCESS) {
        return KEP_SUCCESS;
    }
    // The shared code's "not supported" answer, by its magnitude.
    if (ret == static_cast<int32_t>(kPhyResetNotSupported) || ret == FUMO_NOT_IMPLEMENTED) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return KEP_STATUS_ADAPTER_RESET_FAILED;
}

bool _KepOlviInitHardware(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviInitHardware\n");
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return false;
    }
    if (interface->HardwareInitialized != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Initialization skipped because NIC is already initialized.\n");
        return true;
    }
    fumo_hw *hw = &interface->Hw;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Reading MAC Address from shared code\n");
    (void)_KepOlviReadAdapterMacAddress(Adapter, hw->mac.perm_addr);
    if ((Adapter->InitFlags & OLVI_INIT_ENABLE_COMMAND) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Enabling PCI command register (PCI writes)\n");
        (void)KepEnablePciCommandRegister(&Adapter->DeviceLocation, Adapter->MacType > 5);
    }
    (void)_KepOlviReadBusInfo(Adapter, 0);
    (void)_KepOlviPerformHardwareReset(Adapter, false);
    KepDelayMilliseconds(kInitResetWaitMs);
    {
        OlviDebugScope scope(KEP_DEBUG_RESET, KEP_DEBUG_SHARED_CODE);
        (void)fumo_init_hw(hw);
        if (hw->phy.id == kPhyIdPowerUp) {
            (void)fumo_power_up_phy(hw);
        }
        (void)KepSetReceiveUnit(Adapter, false);
        _KepOlviPhyInitScript(Adapter);
        if (hw->phy.media_type == FUMO_MEDIA_TYPE_FIBER && Adapter->MacType > KEP_MAC_TYPE_1G_7) {
            (void)_KepOlviInitPhyParamsIfNeeded(Adapter);
        }
    }
    interface->HardwareInitialized = 1;
    return true;
}

KEP_STATUS _KepOlviPerformHardwareReset(KEP_ADAPTER_STRUCTURE *Adapter, bool Reload)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviPerformHardwareReset\n");
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    const uint64_t macId = Adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_40) {
        if (hw->phy.type == 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Entering wam2-morvagh PHY detection.\n");
            OlviDebugScope scope(KEP_DEBUG_RESET, KEP_DEBUG_SHARED_CODE);
            (void)_KepOlviInitPhyParamsIfNeeded(Adapter);
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Ending wam2-morvagh PHY detection, phy type = %d.\n", hw->phy.type);
    }
    if (IsVogLom(macId)) {
        for (uint32_t attempt = 1; hw->phy.type == 0 && attempt <= kLomPhyDetectTries; attempt++) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "VOG Phy not detected, detect try #%d\n", attempt);
            (void)_KepOlviInitPhyParamsIfNeeded(Adapter);
            KepDelayMilliseconds(1);
        }
    }
    {
        OlviDebugScope scope(KEP_DEBUG_RESET, KEP_DEBUG_SHARED_CODE);
        (void)fumo_reset_hw(hw);
        // The device forgot its rings: no transmit buffer is in flight.
        (void)_KepOlviResetTransmitBuffers(Adapter);
        if (interface->KeepPacketBuffer == 0) {
            (void)_KepOlviSetPacketBufferAllocation(Adapter, OLVI_PBA_MODE_DEFAULT);
        }
        if ((Adapter->InitFlags & OLVI_INIT_TXRX) != 0) {
            (void)_KepOlviMarkAdapterTaken(Adapter, true);
        }
    }
    if ((Reload || interface->HardwareInitialized == 0) && macId != KEP_MAC_TYPE_1G_63) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Performing EEPROM reload using extended ctrl register\n");
        Write(Adapter, OLVI_REGISTER_EXTENDED_CONTROL, Read(Adapter, OLVI_REGISTER_EXTENDED_CONTROL) | kNvmReload);
        KepDelayMilliseconds(kReloadWaitMs);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Updating the EECD register for EEPROM type after the reset\n");
    _KepOlviSyncEecdAddressSize(Adapter);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviMarkAdapterTaken(KEP_ADAPTER_HANDLE Handle, bool Taken)
{
    constexpr uint32_t kQ16Register = 0x5820u;
    constexpr uint32_t kQ16Bit = 1u << 27;
    constexpr uint32_t kQ66Register = 0x5B50u;
    constexpr uint32_t kQ66Bit = 1u << 3;
    constexpr uint32_t kExtendedBit = 1u << 28;
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t offset = OLVI_REGISTER_EXTENDED_CONTROL;
    uint32_t bit = kExtendedBit;
    switch (adapter->MacType) {
    case KEP_MAC_TYPE_1G_1:
    case KEP_MAC_TYPE_1G_3:
    case KEP_MAC_TYPE_1G_6:
    case KEP_MAC_TYPE_1G_7:
    case KEP_MAC_TYPE_1G_8: return KEP_SUCCESS;
    case KEP_MAC_TYPE_1G_11:
    case KEP_MAC_TYPE_1G_13:
        offset = kQ16Register;
        bit = kQ16Bit;
        break;
    case KEP_MAC_TYPE_1G_30:
    case KEP_MAC_TYPE_1G_31:
        offset = kQ66Register;
        bit = kQ66Bit;
        break;
    default: break;
    }
    const uint32_t value = Read(Handle, offset);
    Write(Handle, offset, Taken ? value | bit : value & ~bit);
    return KEP_SUCCESS;
}
