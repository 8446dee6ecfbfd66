// The link helpers of the 100-gigabit module that the link state and the
// link reset use: the link status, the link state from the MAC's register
// when no firmware queue is open, the media type, the restriction of the
// requested PHY types in the firmware's lenient and strict module-compliance
// modes, and the loopback mode.
#include "device_priv_i.h"
#include "kepbytes.h"
#include "kepos_debug.h"
#include "sivo_common.h"
#include "sivo_i.h"
#include "sivo_link.h"
#include "sivo_link_ops.h"
#include "sivo_phy.h"
#include "sivo_port.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {

// MAC type 3 has its own register and layout: link up in bit 12 and the speed code in bits 8 to
// 11. Other types use bit 30 and bits 26 to 29.
constexpr uint32_t kLinkRegisterMacType3 = 0x1E2260;
constexpr uint32_t kLinkRegister = 0x1E47A0;
constexpr uint32_t kLinkUpMacType3 = 1u << 12;
constexpr uint32_t kSpeedShiftMacType3 = 8;
constexpr uint32_t kLinkUp = 1u << 30;
constexpr uint32_t kSpeedShift = 26;
// Four bits allow codes up to 15, but the speed table has twelve entries, so the reader has to
// check the index.
constexpr uint32_t kSpeedCodeMask = 0xF;
// The access layer's speed bit of each register speed code.
constexpr uint32_t kSpeedOfCode[] = {0x2, 0x8, 0x20, 0x400, 0x800, 0x80, 0x100, 0x1000, 0x200, 0x2000, 0x4000, 0x8000};
// Stands both for an unknown media type and for a failure to find it out; copper is 0, so 0 cannot
// serve as the "none" value.
constexpr uint32_t kMediaNone = 0xFFFF;
constexpr uint32_t kMediaCopper = 0;
constexpr uint32_t kMediaFiber = 1;
constexpr uint32_t kMediaDirectAttach = 6;
constexpr uint32_t kMediaBackplane = 7;
constexpr uint32_t kLoopbackOff = 0;
// Option bit of the link default override that lets a lenient-mode
// auto-negotiating link take the PHY capabilities' types.
constexpr uint8_t kOverrideOptionPhyTypes = 0x08;

// Each round isolates the lowest set bit and then clears it, so the last one kept is the highest:
// 0x28 yields 0x08, then 0x20. Zero gives zero.
uint64_t HighestBit(uint64_t Value)
{
    uint64_t bit = 0;
    for (uint64_t v = Value; v != 0; v &= v - 1) {
        bit = v & ~(v - 1);
    }
    return bit;
}

bool Intersect(const uint64_t *First, const uint64_t *Second) { return _KepSivoPhyTypesIntersect(First, Second); }

// The PHY capabilities' types of a report mode; false (logged) on failure.
bool CapabilityTypes(sivo_hw *Hw, uint8_t ReportMode, uint64_t Types[2])
{
    sivo_aqc_get_phy_caps_data caps = {};
    // Uses port_info unchecked; both callers have passed CheckRestriction, which rejects a null
    // one. Types is written only after a successful query.
    const int32_t shared = _KepSivoQueryPhyCaps(Hw->port_info, ReportMode, &caps);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot get PHY capabilities: %d\n", shared);
        return false;
    }
    Types[0] = caps.phy_type_low;
    Types[1] = caps.phy_type_high;
    return true;
}

// Validates the handle and the arguments of the two restrictions.
KEP_STATUS CheckRestriction(KEP_ADAPTER_HANDLE Handle, const void *Settings, const uint64_t *PhyTypes,
                            const uint64_t *MediaTypes, sivo_hw **Hw)
{
    *Hw = _KepSivoGetHw(Handle);
    // A bad handle and a null argument get different statuses, and the handle is tested first
    // because port_info is reached through it.
    if (*Hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid handle as input parameter\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Settings == nullptr || PhyTypes == nullptr || MediaTypes == nullptr || (*Hw)->port_info == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Null pointer as input parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

KEP_STATUS ReadLenientMode(KEP_ADAPTER_HANDLE Handle, bool *Lenient)
{
    const KEP_STATUS status = _KepSivoGetLenientMode(Handle, Lenient);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Could not get lenient mode: 0x%X\n", status);
    }
    return status;
}

} // namespace

// Failures return 0 just as a link that is down does, so callers cannot tell the two apart by the
// result.
uint32_t _KepSivoGetLinkStatus(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || hw->port_info == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Adapter handle is invalid\n");
        return 0;
    }
    bool up = false;
    const sivo_status shared = sivo_get_link_status(hw->port_info, &up);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot read link from shared code: %d\n", shared);
        return 0;
    }
    // The forced link-up applies only after a successful status read; a failed read has already
    // returned 0, on an FPGA too.
    if (!up && hw->fpga_device != 0) {
        KepDebugPrint(kSivoModuleLog,
                      "Link not detected, but as FPGA has been detected, forcing link UP state as workaround\n");
        up = true;
    }
    return up ? 1 : 0;
}

// Needs no firmware queue, as it reads one register directly. For a type other than 3, the value
// 0x48000000 has bit 30 set and a speed code of 0x12 & 0xF = 2, which gives speed 0x20. On type 3,
// 0x1300 means link up with code 3, speed 0x400.
uint32_t _KepSivoGetLinkSpeedFromRegister(KEP_ADAPTER_HANDLE Handle, void *State)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || State == nullptr) {
        return 0;
    }
    const bool type3 = hw->mac_type == SIVO_MAC_TYPE_3;
    const uint32_t value = sivo_rd32(hw, type3 ? kLinkRegisterMacType3 : kLinkRegister);
    const bool up = (value & (type3 ? kLinkUpMacType3 : kLinkUp)) != 0;
    const uint32_t code = (value >> (type3 ? kSpeedShiftMacType3 : kSpeedShift)) & kSpeedCodeMask;
    auto *state = static_cast<uint8_t *>(State);
    // Only ones are written here; for a link that is down, the zeros come from
    // _KepSivoGetLinkState, which clears the record beforehand.
    if (up) {
        state[SIVO_LINK_STATE_OFFSET_LINK_UP] = 1;
        state[SIVO_LINK_STATE_OFFSET_MEDIA_AVAILABLE] = 1;
    }
    // Codes 12 to 15 have no table entry and give speed 0. The speed is stored whether or not the
    // link is up.
    const uint32_t speed = code < sizeof(kSpeedOfCode) / sizeof(kSpeedOfCode[0]) ? kSpeedOfCode[code] : 0;
    KepPutLe32(state + SIVO_LINK_STATE_OFFSET_SPEED, speed);
    // _KepSivoGetLinkState passes this value on as its own status.
    return 0;
}

uint32_t _KepSivoGetMediaType(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || hw->port_info == nullptr) {
        return kMediaNone;
    }
    // The queue is taken only when none is running, and the choice is remembered so that the end
    // releases just what was taken here. FillLinkState calls this while it holds the tools queue
    // itself.
    const bool takeQueue = hw->adminq_running == 0;
    if (takeQueue && _KepSivoAcquireToolsAq(adapter) != KEP_SUCCESS) {
        return kMediaNone;
    }
    sivo_port_info *pi = hw->port_info;
    uint32_t media = kMediaNone;
    bool known = true;
    pi->get_link_info = 1;
    if (sivo_update_link_info(pi) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Couldn't get link info.\n");
        known = false;
    } else if ((pi->link_status.link_info & SIVO_AQ_MEDIA_AVAILABLE) != 0 &&
               (pi->link_status.link_info & SIVO_AQ_LINK_UP) == 0) {
        // Media is present but the link is down, so the PHY type is derived from the capabilities
        // instead and written into the port's shared link status.
        sivo_aqc_get_phy_caps_data caps = {};
        if (_KepSivoQueryPhyCaps(pi, SIVO_AQC_REPORT_TOPO_CAP_MEDIA, &caps) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Couldn't get media type from PHY capabilities\n");
            known = false;
        } else if (caps.phy_type_high != 0) {
            // One single type is kept, with the high word taking precedence: a high word of 0x6
            // leaves 0x4 there and clears the low word, whatever types the low capabilities list.
            pi->link_status.phy_type_high = HighestBit(caps.phy_type_high);
            pi->link_status.phy_type_low = 0;
        } else {
            pi->link_status.phy_type_low = HighestBit(caps.phy_type_low);
            pi->link_status.phy_type_high = 0;
        }
    }
    // After a failed query the switch is skipped and kMediaNone stays, but control still reaches
    // the release of the queue.
    if (known) {
        switch (pi->media_type) {
        case SIVO_MEDIA_FIBER:
            KepDebugPrint(kSivoModuleLog, "Media type is fiber.\n");
            media = kMediaFiber;
            break;
        case SIVO_MEDIA_BASET:
            KepDebugPrint(kSivoModuleLog, "Media type is copper.\n");
            media = kMediaCopper;
            break;
        case SIVO_MEDIA_BACKPLANE:
            KepDebugPrint(kSivoModuleLog, "Media type is backplane.\n");
            media = kMediaBackplane;
            break;
        case SIVO_MEDIA_DA:
            KepDebugPrint(kSivoModuleLog, "Media type is Direct Attach.\n");
            media = kMediaDirectAttach;
            break;
        default:
            KepDebugPrint(kSivoModuleLog, "Media type unknown.\n");
            break;
        }
    }
    if (takeQueue) {
        (void)_KepSivoReleaseToolsAq(adapter);
    }
    return media;
}

KEP_STATUS _KepSivoConfigureLenientAndStrictPhyTypes(KEP_ADAPTER_HANDLE Handle, void *Settings, uint64_t *PhyTypes,
                                                    const uint64_t *MediaTypes)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckRestriction(Handle, Settings, PhyTypes, MediaTypes, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // With auto-negotiation the requested types are left as they came; only a forced speed is
    // restricted here.
    if (static_cast<const KEP_LINK_SETTINGS *>(Settings)->AutoNegEnabled != 0) {
        KepDebugPrint(kSivoModuleLog, "Auto negotiation is enabled - nothing to do\n");
        return KEP_SUCCESS;
    }
    // One common type is enough, and PhyTypes is then kept whole, not narrowed to the types of the
    // media.
    if (Intersect(PhyTypes, MediaTypes)) {
        return KEP_SUCCESS;
    }
    bool lenient = false;
    status = ReadLenientMode(Handle, &lenient);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint64_t caps[2] = {};
    // Lenient mode asks for the capabilities regardless of the module, strict mode for those with
    // the present media taken into account.
    if (!CapabilityTypes(hw, lenient ? SIVO_AQC_REPORT_TOPO_CAP_NO_MEDIA : SIVO_AQC_REPORT_TOPO_CAP_MEDIA, caps)) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    // Types of 0x30 with capabilities of 0x11 leave 0x10. Both words may end up zero and this
    // still succeeds; _KepSivoResetLink tests for that before it configures the PHY.
    PhyTypes[0] &= caps[0];
    PhyTypes[1] &= caps[1];
    return KEP_SUCCESS;
}

// The counterpart of the function above for firmware without report mode 4. In strict mode the
// media types limit the request; in lenient mode the result depends on auto-negotiation and the
// link override.
KEP_STATUS _KepSivoConfigureLenientPhyTypes(KEP_ADAPTER_HANDLE Handle, void *Settings, uint64_t *PhyTypes,
                                           const uint64_t *MediaTypes)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckRestriction(Handle, Settings, PhyTypes, MediaTypes, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool lenient = false;
    status = ReadLenientMode(Handle, &lenient);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Applies to forced and auto-negotiated links alike, and needs no firmware capabilities.
    if (!lenient) {
        KepDebugPrint(kSivoModuleLog, "Configuring PHY types based on media capabilities\n");
        PhyTypes[0] &= MediaTypes[0];
        PhyTypes[1] &= MediaTypes[1];
        return KEP_SUCCESS;
    }
    const bool autoNeg = static_cast<const KEP_LINK_SETTINGS *>(Settings)->AutoNegEnabled != 0;
    if (autoNeg) {
        sivo_link_override override = {};
        // A failed read of the override is logged but is no error: the requested types stay as
        // they are, as if the option bit were clear.
        if (sivo_read_link_override(hw, &override, hw->port_info->lport) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get link default override\n");
            return KEP_SUCCESS;
        }
        if ((override.options & kOverrideOptionPhyTypes) == 0) {
            return KEP_SUCCESS;
        }
    } else if (Intersect(PhyTypes, MediaTypes)) {
        return KEP_SUCCESS;
    }
    uint64_t caps[2] = {};
    if (!CapabilityTypes(hw, SIVO_AQC_REPORT_TOPO_CAP_NO_MEDIA, caps)) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    // Auto-negotiation takes over the capability types, a forced speed is only limited by them.
    // With a request of 0x50 and capabilities of 0x30, the first gives 0x30 and the second 0x10.
    if (autoNeg) {
        PhyTypes[0] = caps[0];
        PhyTypes[1] = caps[1];
    } else {
        PhyTypes[0] &= caps[0];
        PhyTypes[1] &= caps[1];
    }
    return KEP_SUCCESS;
}

bool _KepSivoSetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(kSivoModuleLog, "KepSivoSetLoopbackMode: Adapter handle is invalid!\n");
        return false;
    }
    const uint32_t current = adapter->LinkSettings.LoopbackMode;
    // Compares with the recorded mode, not with the hardware, so repeating a mode issues no
    // command.
    if (Mode == current) {
        return true;
    }
    if (Mode == SIVO_LOOPBACK_ON) {
        if (_KepSivoSetMacLoopback(Handle, true) != KEP_SUCCESS) {
            return false;
        }
    } else if (Mode == kLoopbackOff) {
        // The MAC is switched only when the record says loopback is on; leaving any other recorded
        // mode merely updates the record.
        if (current == SIVO_LOOPBACK_ON && _KepSivoSetMacLoopback(Handle, false) != KEP_SUCCESS) {
            return false;
        }
    } else {
        return false;
    }
    // Recorded only after the MAC accepted the change, so a failed switch can be tried again.
    // FillLinkState reads this field to report loopback.
    adapter->LinkSettings.LoopbackMode = Mode;
    return true;
}
