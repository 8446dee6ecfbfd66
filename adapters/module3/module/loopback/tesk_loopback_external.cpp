// External loopback of the 10-gigabit ports: fiber (with the 0x10FB's
// analog settings), the clause-22 copper PHYs, XAUI, the copper PHYs of
// J46 and J47 and the J47EM_x backplane, and the external 10GBASE-T PHYs'
// loopback bit; the clear sequences put each back.
#include "kepdebugcategories.h"
#include "tesk_loopback_variants.h"

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_J23.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_loopback.h"

namespace {
constexpr uint32_t kMediaFiber = 1;
constexpr uint32_t kPhyType7 = 7, kPhyType8 = 8, kPhyType28 = 28;
constexpr uint16_t kDevice10FB = 0x10FB, kDevice10FC = 0x10FC;
constexpr uint32_t kAutoControl2 = 0x42A8, kLinkModeBits = 0x30000u, kLinkModeSerial = 0x20000u;
constexpr uint64_t kLayerSfi = 0x10, kLayerSfpPlus = 0x40;
// PHY registers.
constexpr uint32_t kMmdPma = 1, kMmdPcs = 3, kMmdAutoNeg = 7;
constexpr uint32_t kExternalLoopbackRegister = 0xE400;
constexpr uint16_t kExternalLoopbackBit = 0x8000u;
constexpr uint32_t kPhyState = 51216;
constexpr uint16_t kPhyStateShift = 9, kPhyStateMask = 0x1Fu, kStateLoopback = 4, kStateAutoNeg = 2;
constexpr uint32_t kJ47LinkWatch = 0xC485;
constexpr uint16_t kJ47LinkWatchOn = 0x14;
constexpr uint32_t kLinkPolls = 200, kLinkPollUs = 100, kSettleMs = 2000;
constexpr uint32_t kPageSelect = 22, kPageLoopback = 6, kLoopbackControl = 18;
constexpr uint16_t kLoopbackEnable = 0x8u;

struct AnalogWrite {
    uint8_t Register, Value;
};
// The analog settings of a 0x10FB fiber port in external loopback, and
// the defaults they are cleared back to.
constexpr AnalogWrite kLoopbackAnalog[] = {
    {0x01, 0x04}, {0x79, 0x00}, {0x82, 0xFC}, {0x01, 0x07}, {0x03, 0x40}, {0x07, 0x00}, {0x0B, 0x20}, {0x0F, 0x20},
    {0x13, 0x20}, {0x17, 0x20}, {0x1B, 0x00}, {0x1F, 0x20}, {0x23, 0x20}, {0x27, 0x00}, {0x2B, 0x20}, {0x2F, 0x20},
    {0x33, 0x20}, {0x37, 0x20}, {0x3B, 0x20}, {0x01, 0x0D}, {0x02, 0x08}, {0x05, 0x08}, {0x08, 0x08}, {0x0B, 0x08},
    {0x0E, 0x08}, {0x11, 0x08}, {0x14, 0x08}, {0x17, 0x08}, {0x1A, 0x08}, {0x1D, 0x08}, {0x20, 0x10}, {0x23, 0x18},
    {0x26, 0x18}, {0x29, 0x18}};
constexpr AnalogWrite kDefaultAnalog[] = {
    {0x01, 0x04}, {0x79, 0x34}, {0x82, 0x18}, {0x01, 0x07}, {0x03, 0xC0}, {0x07, 0x80}, {0x0B, 0xA0}, {0x0F, 0xA0},
    {0x13, 0xA0}, {0x17, 0xA0}, {0x1B, 0x80}, {0x1F, 0xA0}, {0x23, 0xA0}, {0x27, 0x80}, {0x2B, 0xA0}, {0x2F, 0xA0},
    {0x33, 0xA0}, {0x37, 0xA0}, {0x3B, 0xA0}, {0x01, 0x0D}, {0x02, 0x88}, {0x05, 0x88}, {0x08, 0x88}, {0x0B, 0x88},
    {0x0E, 0x88}, {0x11, 0x88}, {0x14, 0x88}, {0x17, 0x88}, {0x1A, 0x88}, {0x1D, 0x88}, {0x20, 0x90}, {0x23, 0x98},
    {0x26, 0x98}, {0x29, 0x98}};

uint64_t MacOf(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->MacType; }
uint32_t PhyTypeOf(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetHw(Handle)->phy.type; }
bool ClauseTwentyTwo(uint32_t Type) { return Type == kPhyType8 || Type == kPhyType28; }
bool J46OrJ47(uint64_t Mac) { return Mac == KEP_MAC_TYPE_10G_J46 || Mac == KEP_MAC_TYPE_10G_J47; }
void Record(KEP_ADAPTER_HANDLE Handle, uint32_t Mode) { _KepTeskGetInterface(Handle)->LoopbackMode = Mode; }

KEP_STATUS PhyChange(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Device, uint16_t Clear, uint16_t Set)
{
    uint16_t value = 0;
    const KEP_STATUS status = KepReadPhyRegister16Ex(Handle, Device, Register, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWritePhyRegister16Ex(Handle, Device, Register, static_cast<uint16_t>((value & ~Clear) | Set));
}

// The clause-22 PHY's loopback bit on page 6, the page select put back.
KEP_STATUS PagedLoopback(KEP_ADAPTER_HANDLE Handle, bool On)
{
    uint16_t page = 0, control = 0;
    KEP_STATUS status = KepReadPhyRegister16(Handle, kPageSelect, &page);
    if (status == KEP_SUCCESS) {
        status = KepWritePhyRegister16(Handle, kPageSelect, kPageLoopback);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadPhyRegister16(Handle, kLoopbackControl, &control);
    }
    if (status == KEP_SUCCESS) {
        control = On ? static_cast<uint16_t>(control | kLoopbackEnable) : static_cast<uint16_t>(control & ~kLoopbackEnable);
        status = KepWritePhyRegister16(Handle, kLoopbackControl, control);
    }
    const KEP_STATUS restored = KepWritePhyRegister16(Handle, kPageSelect, page);
    return status != KEP_SUCCESS ? status : restored;
}

uint16_t PhyState(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(Handle, kMmdAutoNeg, kPhyState, &value);
    return static_cast<uint16_t>((value >> kPhyStateShift) & kPhyStateMask);
}

// The analog table under the MAC-register semaphore, then the pipeline
// restarted; the semaphore's answer.
KEP_STATUS WriteAnalog(KEP_ADAPTER_HANDLE Handle, const AnalogWrite *Table, size_t Count, const char *Line)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const int32_t taken = tesk_acquire_swfw_semaphore(hw, TESK_GSSR_MAC_CSR_SM);
    if (taken == TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", Line);
        for (size_t i = 0; i < Count; i++) {
            (void)_KepTeskWriteAnalogRegister(Handle, Table[i].Register, Table[i].Value);
        }
        tesk_release_swfw_semaphore(hw, TESK_GSSR_MAC_CSR_SM);
        (void)tesk_reset_pipeline_J23(hw);
    }
    return taken == TESK_SUCCESS ? KEP_SUCCESS : static_cast<KEP_STATUS>(taken);
}

bool SerialFiber10FB(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t control = 0;
    uint64_t layer = 0;
    return _KepTeskGetAdapter(Handle)->DeviceId == kDevice10FB &&
           KepReadMacRegister32(Handle, kAutoControl2, &control) == KEP_SUCCESS &&
           (control & kLinkModeBits) == kLinkModeSerial &&
           KepGetSupportedPhysicalLayer(Handle, &layer) == KEP_SUCCESS && (layer == kLayerSfi || layer == kLayerSfpPlus);
}

void WaitForLinkThenWatch(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t poll = 0; poll < kLinkPolls; poll++) {
        uint8_t state[KEP_LINK_STATE_SIZE] = {};
        if (KepGetLinkState(Handle, state) == KEP_SUCCESS && KepGetLe32(state + KEP_LINK_STATE_OFFSET_LINK_UP) != 0) {
            break;
        }
        KepDelayMicroseconds(kLinkPollUs);
    }
    (void)KepWritePhyRegister16Ex(Handle, kMmdPcs, kJ47LinkWatch, kJ47LinkWatchOn);
}
} // namespace

KEP_STATUS _KepTeskApplyExternalLoopback(KEP_ADAPTER_HANDLE Handle)
{
    const uint64_t mac = MacOf(Handle);
    const uint32_t type = PhyTypeOf(Handle);
    if (mac == KEP_MAC_TYPE_10G_J63 && type != kPhyType7) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (mac == KEP_MAC_TYPE_10G_J63) {
        status = PhyChange(Handle, kExternalLoopbackRegister, kMmdPma, 0, kExternalLoopbackBit);
    } else if (KepGetMediaType(Handle) == kMediaFiber) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting external loopback for fiber\n");
        if (SerialFiber10FB(Handle)) {
            status = WriteAnalog(Handle, kLoopbackAnalog, sizeof(kLoopbackAnalog) / sizeof(kLoopbackAnalog[0]),
                                 "Applying analog settings for external loopback\n");
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Applied external loopback mode.\n");
    } else if (ClauseTwentyTwo(type)) {
        status = PagedLoopback(Handle, true);
    } else if (_KepTeskGetAdapter(Handle)->DeviceId == kDevice10FC) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting external loopback for XAUI\n");
        KepDebugPrint(KEP_DEBUG_FLASH, "Applied external loopback mode.\n");
    } else if (J46OrJ47(mac)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting external loopback for copper\n");
        status = PhyChange(Handle, kExternalLoopbackRegister, kMmdPma, 0, kExternalLoopbackBit);
        KepDebugPrint(KEP_DEBUG_FLASH, "Applied external loopback mode.\n");
        KepDebugPrint(KEP_DEBUG_FLASH, "External loopback mode %s established.\n", PhyState(Handle) == kStateLoopback ? "" : "NOT");
    } else if (mac == KEP_MAC_TYPE_10G_J47EM_X) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting external loopback for Backplane\n");
        KepDebugPrint(KEP_DEBUG_FLASH, "Applied external loopback mode.\n");
    } else if (type == kPhyType7) {
        status = PhyChange(Handle, kExternalLoopbackRegister, kMmdPma, 0, kExternalLoopbackBit);
    } else {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (status == KEP_SUCCESS) {
        Record(Handle, KEP_LOOPBACK_EXTERNAL);
    }
    if (mac == KEP_MAC_TYPE_10G_J47) {
        WaitForLinkThenWatch(Handle);
    }
    return status;
}

KEP_STATUS _KepTeskClearExternalLoopback(KEP_ADAPTER_HANDLE Handle)
{
    const uint64_t mac = MacOf(Handle);
    const uint32_t type = PhyTypeOf(Handle);
    if (ClauseTwentyTwo(type) && !J46OrJ47(mac)) {
        const KEP_STATUS status = PagedLoopback(Handle, false);
        Record(Handle, KEP_LOOPBACK_NONE);
        return status;
    }
    if (J46OrJ47(mac)) {
        if (mac == KEP_MAC_TYPE_10G_J47) {
            (void)KepWritePhyRegister16Ex(Handle, kMmdPcs, kJ47LinkWatch, 0);
        }
        (void)PhyChange(Handle, kExternalLoopbackRegister, kMmdPma, kExternalLoopbackBit, 0);
        KepDebugPrint(KEP_DEBUG_FLASH, "Cleared external loopback mode.\n");
        KepDelayMilliseconds(kSettleMs);
        KepDebugPrint(KEP_DEBUG_FLASH, "PHY state %s moved to autonegotiation.\n", PhyState(Handle) == kStateAutoNeg ? "" : "NOT");
        Record(Handle, KEP_LOOPBACK_NONE);
        return KEP_SUCCESS;
    }
    if (mac == KEP_MAC_TYPE_10G_J23) {
        const KEP_STATUS status = WriteAnalog(Handle, kDefaultAnalog, sizeof(kDefaultAnalog) / sizeof(kDefaultAnalog[0]),
                                              "Applying default analog settings\n");
        KepDebugPrint(KEP_DEBUG_FLASH, "Cleared external loopback mode.\n");
        Record(Handle, KEP_LOOPBACK_NONE);
        return status;
    }
    if (type == kPhyType7) {
        return PhyChange(Handle, kExternalLoopbackRegister, kMmdPma, kExternalLoopbackBit, 0);
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}
