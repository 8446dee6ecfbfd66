// Services of other parts of the 40-gigabit module and shared code that
// bring-up, release, the resets and the firmware-state operations call: the
// flash layer and NVM layout, the diagnostic transmit/receive machinery, the
// switch and link set-up, alternate RAM and the external PHY.
#pragma once

#include <cstdint>

#include "dorv_lan_hmc.h"
#include "dorv_type.h"
#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Flash access and NVM layout ----------------------------------------------------------
// The flash mode: 4 when the NVM runs blank, else the flash access mode byte.
uint32_t _KepDorvGetFlashMode(KEP_ADAPTER_HANDLE Handle);
void _KepDorvStoreFlashAddress(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvMapAndIdFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvAqDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
// Image and ImageSize are optional (null: the device's NVM).
[[nodiscard]] KEP_STATUS _KepDorvIsFlatNvm(KEP_ADAPTER_HANDLE Handle, bool *Flat, void *Image, uint32_t ImageSize);
// Outputs and image optional.
[[nodiscard]] KEP_STATUS _KepDorvGetNvmMapVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *MapVersion,
                                                  uint16_t *StructureWord, const uint16_t *ImageWords,
                                                  uint32_t WordCount);

// ---- Diagnostic transmit and receive -------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvSetupQueues(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvSetDefaultLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings);
// Loopback mode of the port; true when set.
bool _KepDorvSetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
// The loopback mode in use on the port.
[[nodiscard]] KEP_STATUS _KepDorvGetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);

// ---- Switch configuration and filters --------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvGetSwitchConfiguration(KEP_ADAPTER_HANDLE Handle);
void _KepDorvRemoveMacSaDaFilter(KEP_ADAPTER_HANDLE Handle);

// ---- Alternate RAM and the external PHY -------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvCloseAltRamConfiguration(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvFillExternalPhyInfo(KEP_ADAPTER_HANDLE Handle);

// ---- Shared code: host-memory cache, link and switch commands -------------------------------
[[nodiscard]] dorv_status dorv_set_filter_control(struct dorv_hw *hw, struct dorv_filter_control_settings *settings);
[[nodiscard]] dorv_status dorv_aq_stop_lldp(struct dorv_hw *hw, bool shutdown_agent, bool persist,
                                            struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_mac_config(struct dorv_hw *hw, uint16_t max_frame_size, bool crc_en,
                                                 uint16_t pacing, bool auto_drop_blocking_packets,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_phy_int_mask(struct dorv_hw *hw, uint16_t mask,
                                                   struct dorv_asq_cmd_details *details);
// The main VSI's parameters, read and written back (dorv_hw.vsi_info).
[[nodiscard]] dorv_status dorv_aq_get_vsi_params(struct dorv_hw *hw, struct dorv_vsi_info *vsi_ctx,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_update_vsi_params(struct dorv_hw *hw, struct dorv_vsi_info *vsi_ctx,
                                                    struct dorv_asq_cmd_details *details);
// The VEB under the main VSI of the switch loopback: add (a VEB between
// two elements or floating with neither), parameters (each output
// optional), switch element delete.
[[nodiscard]] dorv_status dorv_aq_add_veb(struct dorv_hw *hw, uint16_t uplink_seid, uint16_t downlink_seid,
                                          uint8_t enabled_tc, bool default_port, uint16_t *veb_seid,
                                          bool enable_stats, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_veb_parameters(struct dorv_hw *hw, uint16_t veb_seid, uint16_t *switch_id,
                                                     bool *floating, uint16_t *statistic_index, uint16_t *vebs_used,
                                                     uint16_t *vebs_free, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_delete_element(struct dorv_hw *hw, uint16_t seid,
                                                 struct dorv_asq_cmd_details *details);
// Byte 18 = cmd_flags, plus 0x02 to save bad packets and 0x04 to pad short ones.
[[nodiscard]] dorv_status dorv_aq_set_port_parameters(struct dorv_hw *hw, uint16_t bad_frame_vsi, uint8_t cmd_flags,
                                                      bool save_bad_pac, bool pad_short_pac,
                                                      struct dorv_asq_cmd_details *details);
