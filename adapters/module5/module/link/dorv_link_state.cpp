// The port's link state as the firmware reports it (or the MAC's link
// status register where the firmware is not asked), the stored link
// settings, the link-change events, the media type and the QEB PHY's
// autonegotiation mode.
#include <cstring>
#include <vector>

#include "dorv_adminq.h"
#include "dorv_i.h"
#include "dorv_i_link.h"
#include "dorv_i_phy.h"
#include "dorv_link_ops.h"
#include "dorv_services.h"
#include "kepadminq.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kMediaReads = 10;
constexpr uint32_t kMediaRetryMs = 100;

// Flow control of the autonegotiation information: 3 both pause bits,
// 2 transmit only, 1 receive only.
uint32_t FlowControlOf(uint8_t AnInfo)
{
    bool tx = (AnInfo & DORV_AN_INFO_TX_PAUSE) != 0;
    bool rx = (AnInfo & DORV_AN_INFO_RX_PAUSE) != 0;
    return tx && rx ? 3u : tx ? 2u : rx ? 1u : 0u;
}

uint32_t MediaCodeOf(uint32_t SharedMedia, uint16_t DeviceId)
{
    switch (SharedMedia) {
    case DORV_MEDIA_TYPE_FIBER:
    case 4u: // the shared code's AUI media
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Media type is fiber.\n");
        return DORV_MEDIA_CODE_FIBER;
    case DORV_MEDIA_TYPE_BASET:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Media type is copper.\n");
        return DORV_MEDIA_CODE_COPPER;
    case DORV_MEDIA_TYPE_BACKPLANE:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Media type is backplane.\n");
        return DORV_MEDIA_CODE_BACKPLANE;
    case DORV_MEDIA_TYPE_DA:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Media type is Direct Attach.\n");
        return DORV_MEDIA_CODE_DIRECT_ATTACH;
    default:
        break;
    }
    if (SharedMedia == DORV_MEDIA_TYPE_UNKNOWN && _KepDorvIsCopperPhyDevice(DeviceId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Media type is copper.\n");
        return DORV_MEDIA_CODE_COPPER;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Media type unknown.\n");
    return DORV_MEDIA_CODE_UNKNOWN;
}

// QEB PHY autonegotiation registers (device 7).
constexpr uint32_t kAnDevice = 7;
constexpr uint32_t kAnControl = 0x0000;
constexpr uint32_t kAnAdvertisement = 0x0011;
constexpr uint32_t kAnExtended = 0x8014;
constexpr uint16_t kAdvertisementKeep = 0xFFE0;
constexpr uint16_t kAdvertisementLow = 0x001F;
constexpr uint16_t kAdvertisementAll = 0xFFE0;
constexpr uint16_t kAdvertisementPair = 0x00A0;
constexpr uint16_t kExtendedBits = 0x0330;
constexpr uint16_t kAnEnable = 0x1000;
constexpr uint16_t kAnRestart = 0x1200;
constexpr uint32_t kAnSettleMs = 100;
} // namespace

KEP_STATUS _KepDorvGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (State == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *state = static_cast<uint8_t *>(State);
    std::memset(state, 0, DORV_LINK_STATE_SIZE);
    if (hw->fpga_platform || (adapter->InitFlags & DORV_INIT_GENERAL_ADMIN_QUEUE) == 0) {
        return _KepDorvGetLinkStateFromRegisters(Handle, State);
    }
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_SIZE, DORV_LINK_STATE_SIZE);
    hw->get_link_info = true;
    bool up = false;
    if (dorv_status shared = dorv_get_link_status(hw, &up); shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "dorv_get_link_status failed: %d\n", shared);
    }
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP, up ? 1u : 0u);
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_LINK_INDICATOR,
               (hw->link_info.link_info & DORV_MEDIA_AVAILABLE) != 0 ? 1u : 0u);
    uint32_t loopback = 0;
    if (_KepDorvGetLoopbackMode(Handle, &loopback) == KEP_SUCCESS) {
        KepPutLe32(state + DORV_LINK_STATE_OFFSET_LOOPBACK, loopback);
    }
    uint32_t autoneg = 0;
    if (_KepDorvGetAutonegotiationMode(Handle, &autoneg) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read AutoNegotiation mode.\n");
    }
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_AUTONEG_MODE, autoneg);
    const uint32_t speed = _KepDorvSpeedCodeOfLinkSpeed(hw->link_info.link_speed);
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_SPEED, speed);
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_MEDIA_TYPE, _KepDorvGetMediaType(Handle));
    uint32_t fec = 0;
    if (KepGetFecMode(Handle, &fec) == KEP_SUCCESS) {
        KepPutLe32(state + DORV_LINK_STATE_OFFSET_FEC_MODE, fec);
    }
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_FLOW_CONTROL, FlowControlOf(hw->link_info.an_info));
    (void)_KepDorvReleaseToolsAq(Handle);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Link status: %s, speed: 0x%X, loopback: 0x%X\n", up ? "UP" : "DOWN", speed,
                  loopback);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Settings)
{
    if (Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Settings, &_KepDorvAdapter(Handle)->LinkSettings, sizeof(KEP_LINK_SETTINGS));
    return KEP_SUCCESS;
}

bool _KepDorvHasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->fpga_platform) {
        return false;
    }
    std::vector<uint8_t> buffer(hw->aq.arq_buf_size != 0 ? hw->aq.arq_buf_size : DORV_AQ_BUFFER_SIZE);
    bool changed = false;
    const uint32_t most = static_cast<uint32_t>(hw->aq.num_arq_entries) + 1u;
    uint16_t pending = 1;
    for (uint32_t taken = 0; taken < most && pending != 0; taken++) {
        struct dorv_arq_event_info event = {};
        event.buf_len = static_cast<uint16_t>(buffer.size());
        event.msg_buf = buffer.data();
        if (dorv_receive_arq_event(hw, &event, &pending) != DORV_SUCCESS) {
            break;
        }
        changed = changed || KepAdminQGetOpcode(&event.desc) == DORV_AQC_OPC_GET_LINK_INFO;
    }
    return changed;
}

uint32_t _KepDorvGetMediaType(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint16_t deviceId = _KepDorvAdapter(Handle)->DeviceId;
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        return DORV_MEDIA_CODE_UNKNOWN;
    }
    uint32_t code = DORV_MEDIA_CODE_UNKNOWN;
    for (uint32_t read = 0; read < kMediaReads; read++) {
        if (dorv_aq_get_link_info(hw, true, nullptr, nullptr) != DORV_SUCCESS) {
            (void)_KepDorvReleaseToolsAq(Handle);
            return DORV_MEDIA_CODE_UNKNOWN;
        }
        // Media present but not yet told: the module is still being read.
        bool settling = hw->media_type == DORV_MEDIA_TYPE_UNKNOWN &&
                        (hw->link_info.link_info & DORV_MEDIA_AVAILABLE) != 0 &&
                        !_KepDorvIsCopperPhyDevice(deviceId);
        if (!settling || read + 1 == kMediaReads) {
            break;
        }
        KepDelayMilliseconds(kMediaRetryMs);
    }
    code = MediaCodeOf(hw->media_type, deviceId);
    (void)_KepDorvReleaseToolsAq(Handle);
    return code;
}

KEP_STATUS _KepDorvGetAutonegotiationMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    if (!_KepDorvIsQebDevice(_KepDorvAdapter(Handle)->DeviceId)) {
        return KEP_SUCCESS;
    }
    uint16_t advertisement = 0;
    uint16_t extended = 0;
    KEP_STATUS status = KepReadPhyRegister16Ex(Handle, kAnDevice, kAnAdvertisement, &advertisement);
    if (status == KEP_SUCCESS) {
        status = KepReadPhyRegister16Ex(Handle, kAnDevice, kAnExtended, &extended);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint16_t a = advertisement & kAdvertisementKeep;
    const uint16_t b = extended & kExtendedBits;
    if (a == kAdvertisementAll && b == kExtendedBits) {
        *Mode = 5;
    } else if (a == kAdvertisementPair) {
        *Mode = b != 0 ? 3u : 0u;
    } else if (a == 0) {
        *Mode = b != 0 ? 2u : 4u;
    } else {
        *Mode = b != 0 ? 3u : 1u;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetAutonegotiationMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    if (!_KepDorvIsQebDevice(_KepDorvAdapter(Handle)->DeviceId)) {
        return KEP_SUCCESS;
    }
    uint16_t control = 0;
    uint16_t advertisement = 0;
    uint16_t extended = 0;
    KEP_STATUS status = KepReadPhyRegister16Ex(Handle, kAnDevice, kAnControl, &control);
    if (status == KEP_SUCCESS) {
        status = KepReadPhyRegister16Ex(Handle, kAnDevice, kAnAdvertisement, &advertisement);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadPhyRegister16Ex(Handle, kAnDevice, kAnExtended, &extended);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    control = static_cast<uint16_t>(control & ~kAnEnable);
    advertisement &= kAdvertisementLow;
    extended = static_cast<uint16_t>(extended & ~kExtendedBits);
    switch (Mode) {
    case 0:
        advertisement |= kAdvertisementPair;
        break;
    case 1:
        advertisement |= kAdvertisementAll;
        break;
    case 2:
        extended |= kExtendedBits;
        break;
    case 4:
        break;
    case 5:
        advertisement |= kAdvertisementAll;
        extended |= kExtendedBits;
        break;
    default:
        return KEP_INVALID_PARAMETER;
    }
    status = KepWritePhyRegister16Ex(Handle, kAnDevice, kAnAdvertisement, advertisement);
    if (status == KEP_SUCCESS) {
        status = KepWritePhyRegister16Ex(Handle, kAnDevice, kAnExtended, extended);
    }
    if (status == KEP_SUCCESS) {
        status = KepWritePhyRegister16Ex(Handle, kAnDevice, kAnControl, control);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDelayMilliseconds(kAnSettleMs);
    return KepWritePhyRegister16Ex(Handle, kAnDevice, kAnControl, static_cast<uint16_t>(control | kAnRestart));
}
