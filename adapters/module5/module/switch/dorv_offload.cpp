// Offload modes of a 40-gigabit port (MAC configuration, time-sync and RSS
// switched on and off), the supported-offload mask, UDP tunnel ports and
// the packet-context record the transmit path keeps.
#include <cstring>

#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "dorv_switch_ops.h"
#include "dorv_timesync.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "keppacketcontext.h"
#include "kepregister.h"

namespace {
constexpr uint16_t kMaxFrameSize = 0x2600;
constexpr uint32_t kMacSettleMs = 100;
constexpr uint32_t kSpeed0x200Register = 0x1E2000u;
constexpr uint32_t kSpeed0x200Bit = 1u << 10;
constexpr uint32_t kOtherSpeedRegister = 0x1E3560u;
constexpr uint32_t kOtherSpeedBit = 1u << 3;

KEP_STATUS SetMacConfig(KEP_ADAPTER_HANDLE Handle, bool Crc)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (dorv_aq_set_mac_config(hw, kMaxFrameSize, Crc, 0, false, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - failed to set mac config (SC %d)\n",
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    return KEP_SUCCESS;
}

void SetBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Bit)
{
    (void)KepWriteMacRegister32(Handle, Offset, KepReadMacRegister32Value(Handle, Offset) | Bit);
}

KEP_STATUS Timesync(KEP_ADAPTER_HANDLE Handle, bool On)
{
    KEP_STATUS status = _KepDorvSetupTimesyncOffload(Handle, false, On);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s fail on _KepDorvSetupTimesyncOffload \n", "_KepDorvSetOffloadMode");
    }
    return status;
}

KEP_STATUS Rss(KEP_ADAPTER_HANDLE Handle, bool On)
{
    KEP_STATUS status = _KepDorvSetupRss(Handle, On ? 1 : 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s fail on _KepDorvSetupRss \n", "_KepDorvSetOffloadMode");
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t NewMask)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    const uint32_t current = KepGetOffloadMode(Handle);
    const uint32_t on = NewMask & ~current;
    const uint32_t off = current & ~NewMask;
    KEP_STATUS status = KEP_SUCCESS;
    if ((on & KEP_OFFLOAD_MAC_CONFIGURATION) != 0) {
        if ((status = SetMacConfig(Handle, true)) != KEP_SUCCESS) {
            return status;
        }
        if (_KepDorvHw(Handle)->speed_0x200_port) {
            SetBit(Handle, kSpeed0x200Register, kSpeed0x200Bit);
        } else {
            SetBit(Handle, kOtherSpeedRegister, kOtherSpeedBit);
        }
        KepDelayMilliseconds(kMacSettleMs);
    }
    if ((on & DORV_OFFLOAD_GROUP_B) != 0) {
        if ((status = SetMacConfig(Handle, false)) != KEP_SUCCESS) {
            return status;
        }
        KepDelayMilliseconds(kMacSettleMs);
    }
    if ((on & DORV_OFFLOAD_TIMESYNC) != 0 && (status = Timesync(Handle, true)) != KEP_SUCCESS) {
        return status;
    }
    if ((on & DORV_OFFLOAD_RSS) != 0 && (status = Rss(Handle, true)) != KEP_SUCCESS) {
        return status;
    }
    if ((off & DORV_OFFLOAD_TIMESYNC) != 0 && (status = Timesync(Handle, false)) != KEP_SUCCESS) {
        return status;
    }
    if ((off & DORV_OFFLOAD_RSS) != 0) {
        status = Rss(Handle, false);
    }
    return status;
}

KEP_STATUS _KepDorvInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    _KepDorvAdapter(Handle)->ApiState.SupportedOffloads = DORV_SUPPORTED_OFFLOADS;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAddUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint16_t UdpPort, uint8_t ProtocolIndex,
                                uint8_t *FilterIndex)
{
    if (dorv_aq_add_udp_tunnel(_KepDorvHw(Handle), UdpPort, ProtocolIndex, FilterIndex, nullptr) != DORV_SUCCESS) {
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvDelUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint8_t FilterIndex)
{
    if (dorv_aq_del_udp_tunnel(_KepDorvHw(Handle), FilterIndex, nullptr) != DORV_SUCCESS) {
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Record)
{
    if (Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The flags and the payload length may change without a new context.
    KepStorePacketContext(_KepDorvAdapter(Handle), Record,
                          KEP_PACKET_CONTEXT_SKIP_FLAGS | KEP_PACKET_CONTEXT_SKIP_PAYLOAD);
    return KEP_SUCCESS;
}
