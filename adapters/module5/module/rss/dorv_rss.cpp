// Receive-side scaling of a 40-gigabit port: its limits, its set-up (hash
// key, lookup table, hash types and the main VSI's queue map), the read of
// one redirection entry, and FCoE receive filtering.
#include <algorithm>
#include <vector>

#include "dorv_devids.h"
#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "dorv_rx_ctl.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "dorv_switch_ops.h"
#include "dorv_vsi_context.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepfunctiontable.h"

namespace {
// The default key of the Toeplitz RSS hash, then 12 zero bytes.
constexpr uint8_t kRssKey[DORV_AQC_RSS_KEY_SIZE] = {
    0x6D, 0x5A, 0x56, 0xDA, 0x25, 0x5B, 0x0E, 0xC2, 0x41, 0x67, 0x25, 0x3D, 0x43, 0xA3,
    0x8F, 0xB0, 0xD0, 0xCA, 0x2B, 0xCB, 0xAE, 0x7B, 0x30, 0xB4, 0x77, 0xCB, 0x2D, 0xA3,
    0x80, 0x30, 0xF2, 0x0C, 0x6A, 0x42, 0xB7, 0x3B, 0xBE, 0xAC, 0x01, 0xFA};
constexpr uint32_t kRssQueues = 8;
constexpr uint32_t kHashEnable0 = 0x80000000u;
constexpr uint32_t kHashEnable1 = 0x7A1Eu;
constexpr uint32_t kLutSizeBits = 0x3FFFCu; // bits 17-2
constexpr uint32_t kLutRegisterWrap = 128;
constexpr uint16_t kRssValidSections = DORV_VSI_SECTION_QUEUE_MAP;
constexpr uint16_t kQueueMapKept = 0xF000;
constexpr uint16_t kQueueMapRss = 0x0600;
constexpr uint32_t kFcoeHashTypes = 0x30u;
constexpr uint32_t kFcoeRegisterA = 0x269BA4u;
constexpr uint32_t kFcoeRegisterABit = 0x4u;
constexpr uint32_t kFcoeRegisterB = 0x245700u;
constexpr uint32_t kFcoeRegisterBClear = 0xEEu; // low byte but bits 4 and 0
constexpr uint32_t kVsiQueueControl = 0x205800u;
constexpr uint32_t kVsiQueueControlFcoe = 0x800u;

bool HasRss(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvHw(Handle)->dev_caps.rss) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "RSS is not supported by this device.\n");
    return false;
}

// A read-modify-write of a register; a failed read ends it.
KEP_STATUS Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, Offset, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWriteMacRegister32(Handle, Offset, (value & ~Clear) | Set);
}
} // namespace

KEP_STATUS _KepDorvGetRssHwSpecs(KEP_ADAPTER_HANDLE Handle, void *First, void *Second)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Entering %s.\n", __func__);
    if (!HasRss(Handle)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (First == nullptr || Second == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *static_cast<uint32_t *>(First) = kRssQueues;
    *static_cast<uint32_t *>(Second) = _KepDorvHw(Handle)->dev_caps.rss_table_size;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetRssByRegisters(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t n = 0; n < DORV_RSS_KEY_REGISTERS; n++) {
        (void)KepWriteMacRegister32(Handle, DORV_PFQF_HKEY(n), KepGetLe32(kRssKey + 4 * n));
    }
    const uint32_t size = _KepDorvHw(Handle)->dev_caps.rss_table_size;
    if ((size & kLutSizeBits) != 0) {
        for (uint32_t n = 0; n < size / 4; n++) {
            uint32_t value = 0;
            for (uint32_t j = 0; j < 4; j++) {
                value |= ((4 * n + j) % kRssQueues) << (8 * j);
            }
            (void)KepWriteMacRegister32(Handle, DORV_PFQF_HLUT(n), value);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetRssByAdminQ(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint8_t key[DORV_AQC_RSS_KEY_SIZE];
    std::copy(kRssKey, kRssKey + DORV_AQC_RSS_KEY_SIZE, key);
    if (dorv_aq_set_rss_key(hw, static_cast<uint16_t>(hw->main_vsi_seid), key) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to setup RSS Key (SC %d)\n",
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    const uint32_t size = hw->dev_caps.rss_table_size;
    std::vector<uint8_t> table(size);
    for (uint32_t i = 0; i < size; i++) {
        table[i] = static_cast<uint8_t>(i % kRssQueues);
    }
    if (dorv_aq_set_rss_lut(hw, static_cast<uint16_t>(hw->main_vsi_seid), true, table.data(),
                            static_cast<uint16_t>(size)) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to setup RSS LUT (SC %d)\n",
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetupRss(KEP_ADAPTER_HANDLE Handle, uint8_t Enable)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Entering %s.\n", __func__);
    if (!HasRss(Handle)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (Enable == 0) {
        dorv_write_rx_ctl(hw, DORV_PFQF_HENA_0, 0);
        dorv_write_rx_ctl(hw, DORV_PFQF_HENA_1, 0);
        return KEP_SUCCESS;
    }
    uint32_t control = dorv_read_rx_ctl(hw, DORV_PFQF_CTL_0);
    if (hw->dev_caps.rss_table_size == DORV_RSS_LUT_512) {
        control |= DORV_PFQF_CTL_0_HASH_LUT_512;
    } else {
        control &= ~DORV_PFQF_CTL_0_HASH_LUT_512;
    }
    dorv_write_rx_ctl(hw, DORV_PFQF_CTL_0, control);
    const KEP_STATUS programmed = _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_2
                                      ? _KepDorvSetRssByAdminQ(Handle)
                                      : _KepDorvSetRssByRegisters(Handle);
    if (programmed != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: key and table not programmed 0x%X\n", __func__, programmed);
    }
    dorv_write_rx_ctl(hw, DORV_PFQF_HENA_0, kHashEnable0);
    dorv_write_rx_ctl(hw, DORV_PFQF_HENA_1, kHashEnable1);
    (void)KepDisableReceiveQueue(Handle, 0);
    (void)KepFreeReceiveResourcesPerQueue(Handle, 0);
    dorv_status shared = dorv_aq_get_vsi_params(hw, &hw->vsi_info, nullptr);
    if (shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: failed to read VSI parameters (SC %d)\n", __func__, shared);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    hw->vsi_info.valid_sections = kRssValidSections;
    hw->vsi_info.tc_mapping[0] = static_cast<uint16_t>((hw->vsi_info.tc_mapping[0] & kQueueMapKept) | kQueueMapRss);
    (void)dorv_aq_update_vsi_params(hw, &hw->vsi_info, nullptr);
    return KEP_SUCCESS;
}

uint32_t _KepDorvGetRssRedirectionEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Entry)
{
    const uint32_t value = KepReadMacRegister32Value(Handle, DORV_PFQF_HLUT((Entry / 4) % kLutRegisterWrap));
    return (value >> (8 * (Entry % 4))) & 0xFFu;
}

KEP_STATUS _KepDorvEnableRxFcoeFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (!Enable) {
        dorv_write_rx_ctl(hw, DORV_PFQF_HENA_1, dorv_read_rx_ctl(hw, DORV_PFQF_HENA_1) & ~kFcoeHashTypes);
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    dorv_write_rx_ctl(hw, DORV_PFQF_CTL_0, dorv_read_rx_ctl(hw, DORV_PFQF_CTL_0) | DORV_PFQF_CTL_0_FCOE);
    dorv_write_rx_ctl(hw, DORV_PFQF_HENA_1, dorv_read_rx_ctl(hw, DORV_PFQF_HENA_1) | kFcoeHashTypes);
    KEP_STATUS status = Modify(Handle, kFcoeRegisterA, kFcoeRegisterABit, 0);
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kFcoeRegisterB, kFcoeRegisterBClear, 0);
    }
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kVsiQueueControl + 4 * hw->main_vsi_seid, 0, kVsiQueueControlFcoe);
    }
    return status;
}
