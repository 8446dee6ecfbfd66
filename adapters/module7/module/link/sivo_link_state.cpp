// Link state and link reset of the 100-gigabit family.
#include <cstring>

#include "kepbytes.h"
#include "device_priv_i.h"
#include "kepflash.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"
#include "sivo_link.h"
#include "sivo_svc_i.h"

namespace {

// In both modes _KepSivoGetLinkState returns success with an all-zero record.
constexpr uint32_t kBlankFlashMode = 4;
constexpr uint32_t kGlobalBlankFlashMode = 5;
// Caps bits the link reset always asks for: link enabled, automatic link update.
constexpr uint8_t kResetCaps = SIVO_AQC_PHY_EN_LINK | SIVO_AQC_PHY_EN_AUTO_LINK_UPDT;
// Link-information refreshes after a reset.
constexpr int kLinkRefreshAttempts = 20;
// Together with the attempt count this bounds the wait at 20 times 100 ms, about two seconds.
constexpr uint32_t kLinkRefreshDelayMs = 100;

// Flow control of the link state: both pause directions, one, or none.
constexpr uint32_t kFlowControlBoth = 3;
// The values work as bits: transmit 2 and receive 1 add up to 3 for both directions.
constexpr uint32_t kFlowControlTransmit = 2;
constexpr uint32_t kFlowControlReceive = 1;

// Link-speed bit of the shared code to the access layer's speed code.
struct SpeedRow {
    uint16_t LinkSpeed;
    uint32_t SpeedCode;
};
// Row n holds link-speed bit n, and its code equals entry n of kSpeedOfCode in sivo_link_phy.cpp,
// so the register path and the firmware path report the same codes. A change here has to be made
// there too.
constexpr SpeedRow kSpeedRows[] = {
    {0x0001, 2},    {0x0002, 8},     {0x0004, 32},   {0x0008, 1024}, {0x0010, 2048},  {0x0020, 128},
    {0x0040, 256},  {0x0080, 4096},  {0x0100, 512},  {0x0200, 8192}, {0x0400, 0x4000}, {0x0800, 0x8000},
};
// Catches a row added or dropped here at compile time; it does not check the matching register
// table.
static_assert(sizeof(kSpeedRows) / sizeof(kSpeedRows[0]) == 12, "twelve link speeds");

void Put32(uint8_t *State, uint32_t Offset, uint32_t Value) { KepPutLe32(State + Offset, Value); }

void LogLinkStatus(const sivo_link_status &Link)
{
    KepDebugPrint(kSivoModuleLog, "Current SC link status: .\n");
    KepDebugPrint(kSivoModuleLog,
                  "\tphy_type_low: 0x%llx\n\tphy_type_high: 0x%llx\n\ttopo_media_conflict: 0x%hhx\n\tmax_frame_size: "
                  "0x%hx\n\tlink_speed: 0x%hx\n\treq_speeds: 0x%hx \n",
                  static_cast<unsigned long long>(Link.phy_type_low), static_cast<unsigned long long>(Link.phy_type_high),
                  Link.topo_media_conflict, Link.max_frame_size, Link.link_speed, static_cast<uint16_t>(0));
    KepDebugPrint(kSivoModuleLog,
                  "\tlse_ena: 0x%hhx\n\tlink_info: 0x%hhx\n\tan_info: 0x%hhx\n\text_info: 0x%hhx\n\tfec_info: "
                  "0x%hhx\n\tpacing: 0x%hhx \n",
                  Link.lse_ena, Link.link_info, Link.an_info, Link.ext_info, Link.fec_info, Link.pacing);
}

// Steps 3 to 6 of the link state, under the tools queue.
KEP_STATUS FillLinkState(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *Hw, uint8_t *State)
{
    // The caller has zeroed the record and holds the tools queue. Fields that are skipped below
    // therefore read as 0.
    sivo_port_info *pi = Hw->port_info;
    if (pi == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Couldn't get link info.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    pi->get_link_info = 1;
    bool up = false;
    if (sivo_get_link_status(pi, &up) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Couldn't get link info.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    // Taken from the port's link status, so the status call above has to come first.
    State[SIVO_LINK_STATE_OFFSET_MEDIA_AVAILABLE] = (pi->link_status.link_info & SIVO_AQ_MEDIA_AVAILABLE) ? 1 : 0;
    // Asks through _KepSivoGetLinkStatus instead of using the flag read above, because that
    // function also applies the forced link-up of FPGA devices.
    State[SIVO_LINK_STATE_OFFSET_LINK_UP] = _KepSivoGetLinkStatus(Handle) == 1 ? 1 : 0;

    sivo_link_status link = {};
    // A failure here is logged but not returned: speed, media type and flow control stay 0, while
    // link-up and media presence remain valid.
    if (sivo_aq_get_link_info(pi, true, &link, nullptr) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Couldn't get link info.\n");
    } else {
        LogLinkStatus(link);
        Put32(State, SIVO_LINK_STATE_OFFSET_SPEED, _KepSivoSpeedCodeOfLinkSpeed(link.link_speed));
        Put32(State, SIVO_LINK_STATE_OFFSET_MEDIA_TYPE, _KepSivoGetMediaType(Handle));
        const bool tx = (link.an_info & SIVO_AQ_LINK_PAUSE_TX) != 0;
        const bool rx = (link.an_info & SIVO_AQ_LINK_PAUSE_RX) != 0;
        Put32(State, SIVO_LINK_STATE_OFFSET_FLOW_CONTROL,
              tx && rx ? kFlowControlBoth : tx ? kFlowControlTransmit : rx ? kFlowControlReceive : 0);
    }
    // Has to come last, since it overwrites the link-up, speed and flow-control values read from
    // the hardware. Media type and media presence keep what was found.
    if (Adapter->LinkSettings.LoopbackMode == SIVO_LOOPBACK_ON) {
        State[SIVO_LINK_STATE_OFFSET_LINK_UP] = 1;
        Put32(State, SIVO_LINK_STATE_OFFSET_SPEED, SIVO_SPEED_CODE_LOOPBACK);
        Put32(State, SIVO_LINK_STATE_OFFSET_FLOW_CONTROL, kFlowControlBoth);
        Put32(State, SIVO_LINK_STATE_OFFSET_LOOPBACK, SIVO_LOOPBACK_ON);
    }
    return KEP_SUCCESS;
}

} // namespace

// Matches one exact bit: 0x0008 gives 1024, while a combination such as 0x0003, or 0, matches no
// row and gives 0.
uint32_t _KepSivoSpeedCodeOfLinkSpeed(uint16_t LinkSpeed)
{
    for (const SpeedRow &row : kSpeedRows) {
        if (row.LinkSpeed == LinkSpeed) {
            return row.SpeedCode;
        }
    }
    return 0;
}

// Picks the source of the link state by what is usable: nothing with blank flash, the MAC register
// without initialisation flags, only the size field in recovery mode, and otherwise the firmware
// under the tools queue.
KEP_STATUS _KepSivoGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State)
{
    if (State == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *state = static_cast<uint8_t *>(State);
    // Cleared before any other check, so that each early return leaves a defined record. State
    // must have room for all 36 bytes.
    std::memset(state, 0, SIVO_LINK_STATE_SIZE);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter structure.\n");
        return KEP_INVALID_PARAMETER;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid hardware pointer.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t flashMode = KepGetFlashMode(Handle);
    // Returns before the size field is written, so a size of 0 along with success marks a record
    // that was not filled.
    if (flashMode == kBlankFlashMode || flashMode == kGlobalBlankFlashMode) {
        KepDebugPrint(kSivoModuleLog, "Link state is not accessible in blank flash mode.\n");
        return KEP_SUCCESS;
    }
    Put32(state, SIVO_LINK_STATE_OFFSET_SIZE, SIVO_LINK_STATE_SIZE);
    // Without initialisation flags the state comes from the register and the tools queue is not
    // acquired.
    if (adapter->InitFlags == 0) {
        return _KepSivoGetLinkSpeedFromRegister(Handle, State);
    }
    // Success here carries a record with only its size set, which reads as link down.
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The status is kept and not returned at once, because the queue has to be released on failure
    // as well.
    status = FillLinkState(Handle, adapter, hw, state);
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    KepDebugPrint(kSivoModuleLog, "Link status: %s, speed: 0x%X, loopback: 0x%X\n",
                  state[SIVO_LINK_STATE_OFFSET_LINK_UP] ? "UP" : "DOWN",
                  KepGetLe32(state + SIVO_LINK_STATE_OFFSET_SPEED), KepGetLe32(state + SIVO_LINK_STATE_OFFSET_LOOPBACK));
    return status;
}

// Works in three stages: build a PHY configuration from the reported capabilities and the
// requested speeds, send it and restart the link, then wait for fresh link information and read
// the resulting state. Errors before the send leave the PHY configuration unchanged, although the
// loopback mode may already have been switched.
KEP_STATUS _KepSivoResetLink(KEP_ADAPTER_HANDLE Handle, void *Settings, void *State)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr || hw->port_info == nullptr) {
        KepDebugPrintWithLocation(kSivoModuleLog, __FILE__, __LINE__, "Adapter handle is invalid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_port_info *pi = hw->port_info;
    KEP_LINK_SETTINGS current = {};
    KEP_LINK_SETTINGS *settings = static_cast<KEP_LINK_SETTINGS *>(Settings);
    KEP_STATUS status;
    // Null Settings means resetting with the adapter's current settings; the local copy lives
    // until the function returns, so the pointer to it stays valid.
    if (settings == nullptr) {
        status = KepGetLinkSettings(Handle, &current);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get link settings\n");
            return status;
        }
        settings = &current;
    }
    // Used only for the warnings about unsupported speeds below, yet a failure to read it ends the
    // reset.
    uint32_t capabilities = 0;
    status = KepGetLinkCapabilities(Handle, &capabilities);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get link capabilities\n");
        return status;
    }
    uint8_t mode4 = 0;
    status = _KepIsMode4ReportingModeSupported(Handle, &mode4);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog,
                      "ERROR: Failed to test whether Mode 4 (Report Default capabilities) is supported\n");
        return status;
    }

    sivo_aqc_get_phy_caps_data caps = {};
    // The same choice as ReadFecCapabilities makes: the default configuration where the firmware
    // can report it, else the capabilities with media.
    const uint8_t reportMode = mode4 ? SIVO_AQC_REPORT_DFLT_CFG : SIVO_AQC_REPORT_TOPO_CAP_MEDIA;
    int32_t shared = _KepSivoQueryPhyCaps(pi, reportMode, &caps);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot get PHY capabilities: %d\n", shared);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    sivo_aqc_set_phy_cfg_data cfg = {};
    // Starting from the reported capabilities keeps the fields that the reset does not set itself;
    // only the caps bits and the PHY types are changed afterwards.
    sivo_copy_phy_caps_to_cfg(pi, &caps, &cfg);

    uint32_t speeds;
    // The two branches differ only in which speed field they read. Either way the link is
    // restarted through the same commands below.
    if (settings->AutoNegEnabled) {
        KepDebugPrint(kSivoModuleLog, "Autoneg link reset\n");
        speeds = settings->AutoNegAdvertisedSpeedDuplex;
        // Only a warning: the speeds go on, and the PHY type restrictions further down decide what
        // is left of them.
        if (speeds & ~capabilities) {
            KepDebugPrint(kSivoModuleLog, "AutoNeg an unsupported speed\n");
        }
    } else {
        KepDebugPrint(kSivoModuleLog, "Forced link reset\n");
        speeds = settings->ForcedSpeedDuplex;
        if (speeds & ~capabilities) {
            KepDebugPrint(kSivoModuleLog, "Forcing (AutoNeg) an unsupported speed\n");
        }
    }

    // Taken before anything is changed. It decides below whether a module is present and whether
    // it conflicts with the topology.
    sivo_link_status link = {};
    shared = sivo_aq_get_link_info(pi, false, &link, nullptr);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Could not get link info: %d\n", shared);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    cfg.caps |= kResetCaps;

    // When all speeds are asked for, or loopback is requested, the full set of reported types
    // stands and no conversion from speeds takes place.
    uint64_t types[2] = {caps.phy_type_low, caps.phy_type_high};
    if (!(speeds & SIVO_SPEED_MASK_ALL) && settings->LoopbackMode != SIVO_LOOPBACK_ON) {
        _KepSivoSpeedsToPhyTypes(Handle, types, speeds);
    }
    bool lenient = false;
    // An error is tolerated at this point and handled as strict mode, which is the narrower
    // choice.
    status = _KepSivoGetLenientMode(Handle, &lenient);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Could not get lenient mode: 0x%X\n", status);
        lenient = false;
    }
    // In strict mode the request may not exceed the reported capabilities: types of 0x70 with
    // capabilities of 0x30 leave 0x30. In lenient mode they pass on unmasked.
    if (!lenient) {
        types[0] &= caps.phy_type_low;
        types[1] &= caps.phy_type_high;
    }
    const uint64_t media[2] = {pi->phy_type_low, pi->phy_type_high};
    // The capability report used above and the restriction function follow the same mode 4 test,
    // so both branches see the types in the form that matches their report.
    if (mode4) {
        status = _KepSivoConfigureLenientAndStrictPhyTypes(Handle, settings, types, media);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Could not configure lenient and strict mode: 0x%X\n", status);
            return status;
        }
        // Only logs; the reset continues with the types as they are, in strict mode as well.
        if (link.topo_media_conflict & SIVO_AQ_MEDIA_CONFLICT_UNSUPPORTED_MODULE) {
            KepDebugPrint(kSivoModuleLog,
                          lenient ? "An unsupported module type was detected. Refer to the Tarvo(R) Ethernet "
                                    "Adapters and Devices User Guide for a list of supported modules.\n"
                                  : "Rx/Tx disabled on this device because an unsupported module type was detected. "
                                    "Refer to the Tarvo(R) Ethernet Adapters and Devices User Guide for a list of "
                                    "supported modules.\n");
        }
    } else {
        status = _KepSivoConfigureLenientPhyTypes(Handle, settings, types, media);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Could not configure lenient mode: 0x%X\n", status);
            return status;
        }
    }
    cfg.phy_type_low = types[0];
    cfg.phy_type_high = types[1];

    // Done before the PHY is configured, so a refused loopback mode ends the reset without a new
    // configuration being sent. It also updates the recorded mode that the link state reports.
    if (!_KepSivoSetLoopbackMode(Handle, settings->LoopbackMode)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to set Loopback mode = 0x%X\n", settings->LoopbackMode);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }

    // Without media no configuration or restart is sent, but the link information is still
    // refreshed and the state still read.
    if (link.link_info & SIVO_AQ_MEDIA_AVAILABLE) {
        // The restrictions can mask away every type without reporting an error; an empty set must
        // not be sent as a configuration.
        if (types[0] == 0 && types[1] == 0) {
            KepDebugPrint(kSivoModuleLog, "ERROR: The selected speed is not supported by the current media.\n");
            return KEP_STATUS_PHY_MODE_NOT_SUPPORTED;
        }
        shared = sivo_aq_set_phy_cfg(hw, pi, &cfg, nullptr);
        if (shared != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Cannot set PHY configuration: %d\n", shared);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        // Comes after the configuration so that the restarted link uses the new PHY types.
        shared = sivo_aq_set_link_restart_an(pi, true, nullptr);
        if (shared != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Could not restart the link, error: 0x%X\n", static_cast<uint32_t>(shared));
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }

    shared = sivo_update_link_info(pi);
    // The wait comes before the limit is tested. At worst there are 20 refreshes, the first one
    // before the loop, and 20 waits, the last of which is followed by the error and not by another
    // refresh.
    for (int attempt = 1; shared != SIVO_SUCCESS; attempt++) {
        KepDelayMilliseconds(kLinkRefreshDelayMs);
        if (attempt == kLinkRefreshAttempts) {
            KepDebugPrint(kSivoModuleLog, "Failed to get the updated link info: %s\n",
                          _KepSivoGetSharedCodeStatusText(shared));
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        shared = sivo_update_link_info(pi);
    }

    // Read into a local record, because State may be null and the link-up byte is needed in either
    // case. On failure the caller's buffer stays untouched.
    uint8_t after[SIVO_LINK_STATE_SIZE] = {};
    status = KepGetLinkState(Handle, after);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get link state after link reset\n");
        return status;
    }
    // Copied before the link is tested, so the caller has the full record even when
    // KEP_STATUS_NO_LINK is returned. State must hold 36 bytes.
    if (State != nullptr) {
        std::memcpy(State, after, sizeof(after));
    }
    // The commands succeeded but the link is not up yet; the separate status lets a caller tell
    // this from a failed reset.
    if (!after[SIVO_LINK_STATE_OFFSET_LINK_UP]) {
        KepDebugPrint(kSivoModuleLog, "Resetting the link has been finished with success, but there is no link\n");
        return KEP_STATUS_NO_LINK;
    }
    return KEP_SUCCESS;
}
