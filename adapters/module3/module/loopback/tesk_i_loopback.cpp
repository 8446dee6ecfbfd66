// Loopback detection and the apply and clear sequences of the 10-gigabit
// module (tesk_i_loopback.h). Each sequence reads a register and writes it
// back changed; the module records the mode it applied.
#include "tesk_i_loopback.h"

#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_J23.h"
#include "tesk_i_basic.h"
#include "tesk_loopback_variants.h"

namespace {
constexpr uint32_t kMacCsrSemaphore = TESK_GSSR_MAC_CSR_SM;
constexpr uint32_t kAnalogPageRegister = 1;
constexpr uint32_t kLastAnalogPage = 14;

// Registers.
constexpr uint32_t kMacControl = 0x4240u;     // bit 15: MAC loopback
constexpr uint32_t kMacLoopbackBit = 0x8000u;
constexpr uint32_t kMacControl2 = 0x4330u;    // bit 0 above J23
constexpr uint32_t kAutoControl = 0x42A0u;    // link-mode select bits 15-13
constexpr uint32_t kLinkModeMask = 0xE000u;
constexpr uint32_t kLinkModeShift = 13;
constexpr uint32_t kAutoControlRestart = 0x1000u; // bit 12
constexpr uint32_t kAutoControlFlu = 0x1u;        // bit 0
constexpr uint32_t kOneGigabitSpeed = 32;
// J21 analog MAC-loopback bits.
constexpr uint32_t kAnalogLoopbackRegister = 0x24u;
constexpr uint8_t kAnalogMacLoopbackBit = 0x10u;
constexpr uint8_t kAnalogTransceiverBit = 0x01u;
constexpr uint32_t kAnalogMacRegisters[] = {11, 12, 13};

// PHY types and registers.
constexpr uint32_t kPhyType2 = 2, kPhyType3 = 3, kPhyType7 = 7, kPhyType8 = 8, kPhyType28 = 28;
constexpr uint32_t kMmdPma = 1, kMmdPcs = 3, kMmdVendor = 30;
constexpr uint32_t kPcsControl = 0;          // MMD 3 register 0 bit 14
constexpr uint16_t kPcsLoopbackBit = 0x4000u;
constexpr uint32_t kJ47SystemInterface = 0xC47Au;
constexpr uint16_t kJ47SystemLoopbackBits = 0x0803u;
constexpr uint16_t kJ47SystemLoopbackKeep = 0xF7FCu;
constexpr uint32_t kPhyType2WaitMs = 4000;

// Media.
constexpr uint32_t kMediaCopper = 0;

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value) { (void)KepWriteMacRegister32(Handle, Offset, Value); }

void Change(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    Write(Handle, Offset, (Read(Handle, Offset) & ~Clear) | Set);
}

uint64_t MacType(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->MacType; }
bool AboveJ23(KEP_ADAPTER_HANDLE Handle) { return MacType(Handle) > KEP_MAC_TYPE_10G_J23; }
bool J21OrJ23(KEP_ADAPTER_HANDLE Handle) { return !AboveJ23(Handle); }

KEP_STATUS PhyChange(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Device, uint16_t Keep, uint16_t Set)
{
    uint16_t value = 0;
    KEP_STATUS status = KepReadPhyRegister16Ex(Handle, Device, Register, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWritePhyRegister16Ex(Handle, Device, Register, static_cast<uint16_t>((value & Keep) | Set));
}

void Record(KEP_ADAPTER_HANDLE Handle, uint32_t Mode) { _KepTeskGetInterface(Handle)->LoopbackMode = Mode; }

void AnalogChange(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint8_t Keep, uint8_t Set)
{
    uint8_t value = 0;
    if (_KepTeskReadAnalogRegister(Handle, Register, &value) == KEP_SUCCESS) {
        (void)_KepTeskWriteAnalogRegister(Handle, Register, static_cast<uint8_t>((value & Keep) | Set));
    }
}

// ---- MAC loopback ---------------------------------------------------------------------

KEP_STATUS ApplyMacLoopback(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering MAC loopback\n");
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (AboveJ23(Handle)) {
        Change(Handle, kMacControl2, 0, 0x1u);
        Change(Handle, kMacControl, 0, kMacLoopbackBit);
    } else {
        const uint32_t autoc = Read(Handle, kAutoControl);
        interface->State.KeptAutoControl = autoc;
        const uint32_t speed = _KepTeskGetAdapter(Handle)->LinkSettings.ForcedSpeedDuplex;
        const uint32_t select = speed == kOneGigabitSpeed ? 0u : 1u << kLinkModeShift;
        Write(Handle, kAutoControl, (autoc & ~kLinkModeMask) | select | kAutoControlRestart | kAutoControlFlu);
        if (MacType(Handle) == KEP_MAC_TYPE_10G_J23) {
            (void)tesk_reset_pipeline_J23(&interface->Hw);
            Change(Handle, kMacControl, 0, kMacLoopbackBit);
        } else {
            Change(Handle, kMacControl, 0, kMacLoopbackBit);
            AnalogChange(Handle, kAnalogLoopbackRegister, 0xFF, kAnalogMacLoopbackBit);
            for (uint32_t analog : kAnalogMacRegisters) {
                AnalogChange(Handle, analog, 0xFF, 0xF0);
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Applied MAC loopback mode.\n");
    Record(Handle, KEP_LOOPBACK_MAC);
    return KEP_SUCCESS;
}

KEP_STATUS ClearMacLoopback(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    Change(Handle, kMacControl, kMacLoopbackBit, 0);
    if (J21OrJ23(Handle)) {
        const uint32_t kept = interface->State.KeptAutoControl & kLinkModeMask;
        Change(Handle, kAutoControl, kLinkModeMask | kAutoControlFlu, kept | kAutoControlRestart);
        if (MacType(Handle) == KEP_MAC_TYPE_10G_J23) {
            (void)tesk_reset_pipeline_J23(&interface->Hw);
        }
    } else {
        Change(Handle, kMacControl2, 0x1u, 0);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Cleared MAC loopback mode.\n");
    Record(Handle, KEP_LOOPBACK_NONE);
    return KEP_SUCCESS;
}

// ---- PHY loopback ---------------------------------------------------------------------

bool PhyLoopbackType(uint32_t Type)
{
    return Type == kPhyType2 || Type == kPhyType3 || Type == kPhyType7 || Type == kPhyType8 || Type == kPhyType28;
}

bool ClauseTwentyTwoPhy(uint32_t Type) { return Type == kPhyType8 || Type == kPhyType28; }

// The J47EM_a's sideband link-mode register of the port: bits 30-28 the
// mode, bit 31 starts its change.
constexpr uint32_t kSidebandLinkMode = 0x5054u;
constexpr uint32_t kSidebandPortStride = 0x4000u;
constexpr uint32_t kLinkModeFieldMask = 0x70000000u;
constexpr uint32_t kLinkMode1G = 0x20000000u;   // 010
constexpr uint32_t kLinkModeAuto = 0x40000000u; // 100
constexpr uint32_t kLinkModeStart = 0x80000000u;

KEP_STATUS SetPhyLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    const uint32_t offset = kSidebandLinkMode + (_KepTeskGetHw(Handle)->bus.lan_id == 1 ? kSidebandPortStride : 0);
    uint32_t value = 0;
    KEP_STATUS status = KepReadSidebandBusRegister(Handle, offset, 0, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWriteSidebandBusRegister(Handle, offset, 0, (value & ~kLinkModeFieldMask) | Mode | kLinkModeStart);
}

KEP_STATUS ApplyPhyLoopback(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t type = _KepTeskGetHw(Handle)->phy.type;
    if (!PhyLoopbackType(type)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (type == kPhyType2) {
        KepDelayMilliseconds(kPhyType2WaitMs);
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J63) {
        status = _KepJ63ApplyPhyLoopbackMode(Handle);
    } else if (MacType(Handle) == KEP_MAC_TYPE_10G_J47) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up PHY System Interface - System Loopback\n");
        status = PhyChange(Handle, kJ47SystemInterface, kMmdVendor, 0xFFFF, kJ47SystemLoopbackBits);
        Change(Handle, kMacControl2, 0, 0x1u);
    } else if (ClauseTwentyTwoPhy(type)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting M88E1500 PHY into loopback at 1000 Mbps\n");
        uint16_t value = 0;
        status = KepReadPhyRegister16(Handle, 0, &value);
        if (status == KEP_SUCCESS) {
            status = KepWritePhyRegister16(Handle, 0, static_cast<uint16_t>(value | kPcsLoopbackBit));
        }
        if (status == KEP_SUCCESS && MacType(Handle) == KEP_MAC_TYPE_10G_J47EM_A) {
            status = SetPhyLinkMode(Handle, kLinkMode1G);
        }
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up PHY 10G PCS DSQ System Loopback\n");
        status = PhyChange(Handle, kPcsControl, kMmdPcs, 0xFFFF, kPcsLoopbackBit);
        if (AboveJ23(Handle)) {
            Change(Handle, kMacControl2, 0, 0x1u);
        }
    }
    if (status == KEP_SUCCESS) {
        Record(Handle, KEP_LOOPBACK_PHY);
        KepDebugPrint(KEP_DEBUG_FLASH, "Applied PHY loopback mode.\n");
    }
    return status;
}

KEP_STATUS ClearPhyLoopback(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t type = _KepTeskGetHw(Handle)->phy.type;
    if (!PhyLoopbackType(type)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J63) {
        status = _KepJ63RevertPhyLoopbackMode(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else if (MacType(Handle) == KEP_MAC_TYPE_10G_J47) {
        Change(Handle, kMacControl2, 0x1u, 0);
        status = PhyChange(Handle, kJ47SystemInterface, kMmdVendor, kJ47SystemLoopbackKeep, 0);
    } else if (ClauseTwentyTwoPhy(type)) {
        uint16_t value = 0;
        status = KepReadPhyRegister16(Handle, 0, &value);
        if (status == KEP_SUCCESS) {
            status = KepWritePhyRegister16(Handle, 0, static_cast<uint16_t>(value & ~kPcsLoopbackBit));
        }
        if (status == KEP_SUCCESS && MacType(Handle) == KEP_MAC_TYPE_10G_J47EM_A) {
            status = SetPhyLinkMode(Handle, kLinkModeAuto);
        }
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "Undo PHY 10G PCS DSQ System Loopback\n");
        if (AboveJ23(Handle)) {
            Change(Handle, kMacControl2, 0x1u, 0);
        }
        status = PhyChange(Handle, kPcsControl, kMmdPcs, static_cast<uint16_t>(~kPcsLoopbackBit), 0);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Cleared PHY loopback mode.\n");
    Record(Handle, KEP_LOOPBACK_NONE);
    return status;
}

// ---- Transceiver loopback (J21 and J23) ----------------------------------------------------

constexpr uint32_t kJ23TransceiverPage = 4;
constexpr uint32_t kJ23TransceiverRegister = 0x86u;
constexpr uint8_t kJ23TransceiverBit = 0x02u;

KEP_STATUS ApplyTransceiverLoopback(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J21) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up Pirrow loopback\n");
        AnalogChange(Handle, kAnalogLoopbackRegister, 0xFF, kAnalogTransceiverBit);
        AnalogChange(Handle, 7, 0xFF, 0x10);
        Record(Handle, KEP_LOOPBACK_TRANSCEIVER);
        return KEP_SUCCESS;
    }
    if (MacType(Handle) != KEP_MAC_TYPE_10G_J23) {
        return _KepTeskApplyEmbeddedTransceiverLoopback(Handle);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Setting up Zethra loopback\n");
    Change(Handle, kAutoControl, kLinkModeMask, (3u << kLinkModeShift) | kAutoControlRestart);
    (void)tesk_reset_pipeline_J23(hw);
    const int32_t taken = tesk_acquire_swfw_semaphore(hw, kMacCsrSemaphore);
    if (taken == 0) {
        (void)_KepTeskWriteAnalogRegister(Handle, kAnalogPageRegister, kJ23TransceiverPage);
        AnalogChange(Handle, kJ23TransceiverRegister, 0xFF, kJ23TransceiverBit);
        AnalogChange(Handle, 0, 0xFF, 0x01);
        tesk_release_swfw_semaphore(hw, kMacCsrSemaphore);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Applied transceiver loopback mode.\n");
    Record(Handle, KEP_LOOPBACK_TRANSCEIVER);
    return taken == 0 ? KEP_SUCCESS : static_cast<KEP_STATUS>(taken);
}

KEP_STATUS ClearTransceiverLoopback(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J21) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Clearing Pirrow loopback\n");
        AnalogChange(Handle, kAnalogLoopbackRegister, 0xFE, 0);
        AnalogChange(Handle, 7, 0xEF, 0);
        Record(Handle, KEP_LOOPBACK_NONE);
        return KEP_SUCCESS;
    }
    if (MacType(Handle) != KEP_MAC_TYPE_10G_J23) {
        return _KepTeskClearEmbeddedTransceiverLoopback(Handle);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Clearing Zethra loopback\n");
    const int32_t taken = tesk_acquire_swfw_semaphore(hw, kMacCsrSemaphore);
    if (taken == 0) {
        (void)_KepTeskWriteAnalogRegister(Handle, kAnalogPageRegister, kJ23TransceiverPage);
        AnalogChange(Handle, kJ23TransceiverRegister, 0xFD, 0);
        AnalogChange(Handle, 0, 0xFE, 0);
        tesk_release_swfw_semaphore(hw, kMacCsrSemaphore);
    }
    const uint32_t kept = _KepTeskGetInterface(Handle)->State.KeptAutoControl & kLinkModeMask;
    Change(Handle, kAutoControl, kLinkModeMask, kept | kAutoControlRestart);
    (void)tesk_reset_pipeline_J23(hw);
    KepDebugPrint(KEP_DEBUG_FLASH, "Cleared transceiver loopback mode.\n");
    Record(Handle, KEP_LOOPBACK_NONE);
    return taken == 0 ? KEP_SUCCESS : static_cast<KEP_STATUS>(taken);
}

// ---- Detection --------------------------------------------------------------------------

KEP_STATUS DetectCopper(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    const uint32_t type = _KepTeskGetHw(Handle)->phy.type;
    if (_KepTeskGetHw(Handle)->mac.fpga_platform) {
        return KEP_SUCCESS;
    }
    uint16_t value = 0;
    if (type == kPhyType2 || type == kPhyType3 || type == kPhyType7) {
        if (AboveJ23(Handle) && KepReadPhyRegister16Ex(Handle, kMmdPma, 0xE400u, &value) == KEP_SUCCESS &&
            (value & 0x8000u) != 0) {
            *Mode = KEP_LOOPBACK_EXTERNAL;
        } else if (MacType(Handle) == KEP_MAC_TYPE_10G_J47 &&
                   KepReadPhyRegister16Ex(Handle, kMmdVendor, kJ47SystemInterface, &value) == KEP_SUCCESS &&
                   (value & 0x0800u) != 0) {
            *Mode = KEP_LOOPBACK_PHY;
        } else if (KepReadPhyRegister16Ex(Handle, kMmdPcs, kPcsControl, &value) == KEP_SUCCESS &&
                   (value & kPcsLoopbackBit) != 0) {
            *Mode = KEP_LOOPBACK_PHY;
        }
        return KEP_SUCCESS;
    }
    if (ClauseTwentyTwoPhy(type)) {
        KEP_STATUS status = KepReadPhyRegister16(Handle, 0, &value);
        if (status == KEP_SUCCESS && (value & kPcsLoopbackBit) != 0) {
            *Mode = KEP_LOOPBACK_PHY;
            return KEP_SUCCESS;
        }
        uint16_t page = 0, copper = 0;
        (void)KepReadPhyRegister16(Handle, 22, &page);
        (void)KepWritePhyRegister16(Handle, 22, 6);
        if (KepReadPhyRegister16(Handle, 18, &copper) == KEP_SUCCESS && (copper & 0x8u) != 0) {
            *Mode = KEP_LOOPBACK_EXTERNAL;
        }
        (void)KepWritePhyRegister16(Handle, 22, page);
        return status;
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS DetectOther(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw->mac.fpga_platform) {
        return KEP_SUCCESS;
    }
    uint8_t analog = 0;
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J21) {
        if (_KepTeskReadAnalogRegister(Handle, kAnalogLoopbackRegister, &analog) == KEP_SUCCESS &&
            (analog & kAnalogTransceiverBit) != 0) {
            *Mode = KEP_LOOPBACK_TRANSCEIVER;
        }
        return KEP_SUCCESS;
    }
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J23 &&
        _KepTeskReadAnalogRegister8(Handle, kJ23TransceiverPage, kJ23TransceiverRegister, &analog) == KEP_SUCCESS &&
        (analog & kJ23TransceiverBit) != 0) {
        *Mode = KEP_LOOPBACK_TRANSCEIVER;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskReadAnalogRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint8_t *Value)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepTeskSharedStatus(tesk_read_analog_reg8(hw, Register, Value), KEP_STATUS_HARDWARE_FAILURE);
}

KEP_STATUS _KepTeskWriteAnalogRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint8_t Value)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepTeskSharedStatus(tesk_write_analog_reg8(hw, Register, Value), KEP_STATUS_HARDWARE_FAILURE);
}

namespace {
// One paged access: the page is written to analog register 1 under the
// MAC-register semaphore, and the access follows while it is held.
template <typename Access>
KEP_STATUS PagedAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Page, Access &&Run)
{
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J21) {
        return Run();
    }
    if (Page > kLastAnalogPage) {
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const int32_t taken = tesk_acquire_swfw_semaphore(hw, kMacCsrSemaphore);
    if (taken != 0) {
        return static_cast<KEP_STATUS>(taken);
    }
    KEP_STATUS status = _KepTeskWriteAnalogRegister(Handle, kAnalogPageRegister, static_cast<uint8_t>(Page));
    if (status == KEP_SUCCESS) {
        status = Run();
    }
    tesk_release_swfw_semaphore(hw, kMacCsrSemaphore);
    return status;
}
} // namespace

KEP_STATUS _KepTeskReadAnalogRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint8_t *Value)
{
    if (_KepTeskGetHw(Handle) == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return PagedAccess(Handle, Page, [&] { return _KepTeskReadAnalogRegister(Handle, Register, Value); });
}

KEP_STATUS _KepTeskWriteAnalogRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint8_t Value)
{
    if (_KepTeskGetHw(Handle) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return PagedAccess(Handle, Page, [&] { return _KepTeskWriteAnalogRegister(Handle, Register, Value); });
}

KEP_STATUS _KepTeskGetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    if (_KepTeskGetInterface(Handle) == nullptr || Mode == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Mode = KEP_LOOPBACK_NONE;
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J63) {
        const uint32_t recorded = _KepTeskGetInterface(Handle)->LoopbackMode;
        *Mode = recorded == KEP_LOOPBACK_MAC || recorded == KEP_LOOPBACK_PHY ? recorded : KEP_LOOPBACK_NONE;
        return KEP_SUCCESS;
    }
    if ((Read(Handle, kMacControl) & kMacLoopbackBit) != 0) {
        *Mode = KEP_LOOPBACK_MAC;
        return KEP_SUCCESS;
    }
    return KepGetMediaType(Handle) == kMediaCopper ? DetectCopper(Handle, Mode) : DetectOther(Handle, Mode);
}

KEP_STATUS _KepTeskApplyLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    switch (Mode) {
    case KEP_LOOPBACK_NONE:
        return KEP_SUCCESS;
    case KEP_LOOPBACK_MAC:
        return ApplyMacLoopback(Handle);
    case KEP_LOOPBACK_PHY:
        return ApplyPhyLoopback(Handle);
    case KEP_LOOPBACK_TRANSCEIVER:
        return ApplyTransceiverLoopback(Handle);
    case KEP_LOOPBACK_EXTERNAL:
        return _KepTeskApplyExternalLoopback(Handle);
    default:
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
}

KEP_STATUS _KepTeskRevertLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
    switch (Mode) {
    case KEP_LOOPBACK_NONE:
        status = KEP_SUCCESS;
        break;
    case KEP_LOOPBACK_MAC:
        status = ClearMacLoopback(Handle);
        break;
    case KEP_LOOPBACK_PHY:
        status = ClearPhyLoopback(Handle);
        break;
    case KEP_LOOPBACK_TRANSCEIVER:
        status = ClearTransceiverLoopback(Handle);
        break;
    case KEP_LOOPBACK_EXTERNAL:
        status = _KepTeskClearExternalLoopback(Handle);
        break;
    default:
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Record(Handle, KEP_LOOPBACK_NONE);
    return status;
}

KEP_STATUS _KepTeskApplyLoopbackSettings(KEP_ADAPTER_HANDLE Handle, const KEP_LINK_SETTINGS *Settings)
{
    if (MacType(Handle) == KEP_MAC_TYPE_10G_J21) {
        AnalogChange(Handle, kAnalogLoopbackRegister, static_cast<uint8_t>(~kAnalogMacLoopbackBit), 0);
        for (uint32_t analog : kAnalogMacRegisters) {
            AnalogChange(Handle, analog, 0x0F, 0);
        }
    }
    uint32_t current = KEP_LOOPBACK_NONE;
    KEP_STATUS status = _KepTeskGetLoopbackMode(Handle, &current);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepTeskGetLoopbackMode failed!\n");
        return status;
    }
    if (current == Settings->LoopbackMode) {
        Record(Handle, current);
        return KEP_SUCCESS;
    }
    status = _KepTeskRevertLoopbackMode(Handle, current);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepTeskRevertLoopbackMode failed!\n");
        return status;
    }
    status = _KepTeskApplyLoopbackMode(Handle, Settings->LoopbackMode);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepTeskApplyLoopbackMode failed!\n");
    }
    return status;
}

KEP_STATUS _KepTeskSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    constexpr uint32_t kMmdPhyXs = 4;
    constexpr uint32_t kLineLoopbackRegister = 0x42B8u;
    constexpr uint32_t kLineLoopbackBit = 0x800u;
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The loopback mode the link state would report.
    uint32_t mode = KEP_LOOPBACK_NONE;
    (void)_KepTeskGetLoopbackMode(Handle, &mode);
    if (hw->phy.type == kPhyType2) {
        (void)PhyChange(Handle, 0, kMmdPhyXs, static_cast<uint16_t>(~kPcsLoopbackBit),
                        Enable ? kPcsLoopbackBit : 0);
        return KEP_SUCCESS;
    }
    if (Enable && mode != KEP_LOOPBACK_NONE) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Change(Handle, kLineLoopbackRegister, Enable ? 0 : kLineLoopbackBit, Enable ? kLineLoopbackBit : 0);
    return KEP_SUCCESS;
}
