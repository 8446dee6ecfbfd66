// The Tamsker PHY's loopbacks (device 0x1589): the external loopback at its
// line side and the PHY loopback, each switched in the PHY's registers with
// the firmware's link management off, and checked by the PHY's state and
// the link it then shows.
#include "dorv_i.h"
#include "dorv_i_phy.h"
#include "dorv_link_ops.h"
#include "dorv_loopback.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kExternalPage = 1;
constexpr uint32_t kExternalRegister = 0xE400;
constexpr uint16_t kExternalBit = 0x8000;
constexpr uint32_t kStatePage = 4;
constexpr uint32_t kStateRegister = 0xE812;
constexpr uint16_t kExpectedState = 0x3310;
constexpr uint32_t kPhyLoopbackPage = 4;
constexpr uint32_t kPhyLoopbackRegister = 0xC444;
constexpr uint16_t kPhyLoopbackOn = 0x0803;
constexpr uint16_t kPhyLoopbackBit = 0x0800;
constexpr uint32_t kLinkPage = 7;
constexpr uint32_t kLinkRegister = 0x0001;
constexpr uint16_t kLinkBits = 0x0024;
constexpr uint32_t kMacLinkStatus = 0x1E2420u;
constexpr uint32_t kMacLoopbackActive = 0x50000000u; // bits 30 and 28
constexpr uint32_t kMacControlLoopback = 0x80000404u;
constexpr uint32_t kExternalChecks = 10;
constexpr uint32_t kPhyChecks = 5;
constexpr uint32_t kCheckIntervalMs = 1000;

bool Read(KEP_ADAPTER_HANDLE Handle, const char *Caller, uint32_t Page, uint32_t Register, uint16_t *Value)
{
    KEP_STATUS status = KepReadPhyRegister16Ex(Handle, Page, Register, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: KepReadPhyRegister16Ex failed with error: 0x%x - %s\n", Caller, status,
                      KepGetStatusCodeText(status));
        return false;
    }
    return true;
}

bool Write(KEP_ADAPTER_HANDLE Handle, const char *Caller, uint32_t Page, uint32_t Register, uint16_t Value)
{
    KEP_STATUS status = KepWritePhyRegister16Ex(Handle, Page, Register, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: KepWritePhyRegister16Ex failed with error: 0x%x - %s\n", Caller,
                      status, KepGetStatusCodeText(status));
        return false;
    }
    return true;
}

bool Modify(KEP_ADAPTER_HANDLE Handle, const char *Caller, uint32_t Page, uint32_t Register, uint16_t Bit, bool On)
{
    uint16_t value = 0;
    return Read(Handle, Caller, Page, Register, &value) &&
           Write(Handle, Caller, Page, Register, static_cast<uint16_t>(On ? value | Bit : value & ~Bit));
}

bool DebugModeOn(KEP_ADAPTER_HANDLE Handle, const char *Caller)
{
    KEP_STATUS status = _KepDorvSetPhyDebugMode(Handle, true, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: _KepDorvSetPhyDebugMode failed with error: 0x%x - %s\n", Caller,
                      status, KepGetStatusCodeText(status));
        return false;
    }
    return true;
}

// Checks Test up to Count times, Interval ms apart; the last result.
bool Poll(KEP_ADAPTER_HANDLE Handle, bool (*Test)(KEP_ADAPTER_HANDLE), uint32_t Count)
{
    bool set = false;
    for (uint32_t i = 0; i < Count; i++) {
        if (i != 0) {
            KepDelayMilliseconds(kCheckIntervalMs);
        }
        if ((set = Test(Handle))) {
            break;
        }
    }
    return set;
}

bool StateExpected(KEP_ADAPTER_HANDLE Handle, const char *Caller)
{
    uint16_t state = 0;
    if (!Read(Handle, Caller, kStatePage, kStateRegister, &state)) {
        return false;
    }
    if (state != kExpectedState) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: 2nd condition does not met\n", Caller);
        return false;
    }
    return true;
}
} // namespace

bool _KepDorvIsExternalLoopbackTmskEnabled(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    uint16_t value = 0;
    if (!Read(Handle, __func__, kExternalPage, kExternalRegister, &value)) {
        return false;
    }
    if ((value & kExternalBit) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: 1st condition does not met\n", __func__);
        return false;
    }
    if (!StateExpected(Handle, __func__) || !Read(Handle, __func__, kLinkPage, kLinkRegister, &value)) {
        return false;
    }
    if ((value & kLinkBits) != kLinkBits) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: 3rd condition does not met\n", __func__);
        return false;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: INFO external loopback set\n", __func__);
    return true;
}

bool _KepDorvIsPhyLoopbackTmskEnabled(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    uint16_t value = 0;
    if (!Read(Handle, __func__, kPhyLoopbackPage, kPhyLoopbackRegister, &value)) {
        return false;
    }
    if ((value & kPhyLoopbackBit) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: 1st condition does not met\n", __func__);
        return false;
    }
    if (!StateExpected(Handle, __func__)) {
        return false;
    }
    uint32_t link = 0;
    if (_KepDorvAqReadRegister32(Handle, kMacLinkStatus + _KepDorvPortRegisterOffset(Handle), &link) != KEP_SUCCESS ||
        (link & kMacLoopbackActive) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: 3rd condition does not met\n", __func__);
        return false;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: INFO PHY loopback set\n", __func__);
    return true;
}

bool _KepDorvEnableExternalLoopbackTmsk(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!DebugModeOn(Handle, __func__) ||
        !Modify(Handle, __func__, kExternalPage, kExternalRegister, kExternalBit, true)) {
        return false;
    }
    (void)_KepDorvAqWriteRegister32(Handle, DORV_MAC_CONTROL + _KepDorvPortRegisterOffset(Handle),
                                    kMacControlLoopback);
    return Poll(Handle, _KepDorvIsExternalLoopbackTmskEnabled, kExternalChecks);
}

bool _KepDorvEnablePhyLoopbackTmsk(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!DebugModeOn(Handle, __func__) ||
        !Write(Handle, __func__, kPhyLoopbackPage, kPhyLoopbackRegister, kPhyLoopbackOn)) {
        return false;
    }
    (void)_KepDorvAqWriteRegister32(Handle, DORV_MAC_CONTROL + _KepDorvPortRegisterOffset(Handle),
                                    kMacControlLoopback);
    return Poll(Handle, _KepDorvIsPhyLoopbackTmskEnabled, kPhyChecks);
}

bool _KepDorvDisableExternalLoopbackTmsk(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!Modify(Handle, __func__, kExternalPage, kExternalRegister, kExternalBit, false)) {
        return false;
    }
    (void)_KepDorvSetPhyDebugMode(Handle, false, false);
    return true;
}

bool _KepDorvDisablePhyLoopbackTmsk(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!Write(Handle, __func__, kPhyLoopbackPage, kPhyLoopbackRegister, 0)) {
        return false;
    }
    (void)_KepDorvSetPhyDebugMode(Handle, false, false);
    return true;
}
