// IEEE 802.3 PAUSE flow control: what the port advertises (set-up), the
// mode resolved from the advertised and link-partner abilities once the
// link is up (autonegotiation), and the MAC programmed for that mode
// (enable): pause reception and transmission, per-class water marks and
// pause timers.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Registers.
#define TESK_MFLCN 0x04294u
#define TESK_MFLCN_RPFCE_MASK 0x00000FFCu // bits 11-2, cleared before use
#define TESK_MFLCN_PMCF 0x00000002u       // discard pause frames
#define TESK_MFLCN_RFCE 0x00000008u       // receive flow control
#define TESK_FCCFG 0x03D00u
#define TESK_FCCFG_TFCE_MASK 0x00000018u
#define TESK_FCCFG_TFCE_802_3X 0x00000008u
#define TESK_FCRTL(i) (0x03220u + 4u * (i))
#define TESK_FCRTH(i) (0x03260u + 4u * (i))
#define TESK_FCRT_ENABLE 0x80000000u
#define TESK_FCRT_SHIFT 10u
#define TESK_FCTTV(i) (0x03200u + 4u * (i))
#define TESK_FCTTV_COUNT 4u
#define TESK_FCRTV 0x032A0u
#define TESK_RXPBSIZE(i) (0x03C00u + 4u * (i))
#define TESK_FC_HEADROOM_BYTES 0x6000u
#define TESK_TRAFFIC_CLASSES 8u
#define TESK_PCS1GANA 0x04218u
#define TESK_PCS1GANLP 0x0421Cu
#define TESK_PCS1GANA_SYM_PAUSE 0x80u
#define TESK_PCS1GANA_ASM_PAUSE 0x100u
#define TESK_PCS1GLCTL 0x04208u
#define TESK_PCS1GLCTL_AN_1G_TIMEOUT_EN 0x40000u
#define TESK_PCS1GLSTA 0x0420Cu
#define TESK_PCS1GLSTA_AN_COMPLETE 0x10000u
#define TESK_PCS1GLSTA_AN_TIMED_OUT 0x40000u
#define TESK_AUTOC 0x042A0u
#define TESK_AUTOC_SYM_PAUSE 0x10000000u
#define TESK_AUTOC_ASM_PAUSE 0x20000000u
#define TESK_AUTOC_AN_RESTART 0x00001000u
#define TESK_ANLP1 0x042B0u
#define TESK_ANLP1_SYM_PAUSE 0x400u
#define TESK_ANLP1_ASM_PAUSE 0x800u
#define TESK_LINKS_KX_AN_COMP 0x80000000u
#define TESK_LINKS2 0x04324u
#define TESK_LINKS2_AN_SUPPORTED 0x40u
#define TESK_MDIO_MMD_AN 0x7u
#define TESK_TAF_ADVERTISEMENT 0x10u // copper PHY advertisement (device 7)
#define TESK_TAF_LP_ABILITY 0x13u    // copper PHY link-partner ability
#define TESK_TAF_SYM_PAUSE 0x400u
#define TESK_TAF_ASM_PAUSE 0x800u
// KWBX registers of J47EM (port 1: 0x4000 higher).
#define TESK_KWBX_PORT_STRIDE 0x4000u
#define TESK_KWBX_AN_CNTL_1(p) (0x422Cu + TESK_KWBX_PORT_STRIDE * (p))
#define TESK_KWBX_AN_CNTL_1_SYM_PAUSE 0x10000000u
#define TESK_KWBX_AN_CNTL_1_ASM_PAUSE 0x20000000u
#define TESK_KWBX_LINK_S1(p) (0x4200u + TESK_KWBX_PORT_STRIDE * (p))
#define TESK_KWBX_LINK_S1_AN_COMPLETE 0x10000000u
#define TESK_KWBX_LP_BASE_PAGE_HIGH(p) (0x436Cu + TESK_KWBX_PORT_STRIDE * (p))
#define TESK_KWBX_LP_SYM_PAUSE 0x400u
#define TESK_KWBX_LP_ASM_PAUSE 0x800u
#define TESK_KWBX_TARGET_KR 0u
// The firmware PHY's link information word 0.
#define TESK_FW_PHY_INFO_AN_COMPLETE 0x01000000u
#define TESK_FW_PHY_INFO_LOCAL_SYM 0x00200000u
#define TESK_FW_PHY_INFO_LOCAL_ASM 0x00100000u
#define TESK_FW_PHY_INFO_LP_SYM 0x20000000u
#define TESK_FW_PHY_INFO_LP_ASM 0x10000000u

int32_t tesk_fc_enable_generic(tesk_hw *hw);
int32_t tesk_setup_fc_generic(tesk_hw *hw);
void tesk_fc_autoneg(tesk_hw *hw);
int32_t tesk_fc_autoneg_fiber(tesk_hw *hw);
int32_t tesk_fc_autoneg_backplane(tesk_hw *hw);
int32_t tesk_fc_autoneg_copper(tesk_hw *hw);
int32_t tesk_negotiate_fc(tesk_hw *hw, uint32_t adv_reg, uint32_t lp_reg, uint32_t adv_sym, uint32_t adv_asm,
                          uint32_t lp_sym, uint32_t lp_asm);
bool tesk_device_supports_autoneg_fc(tesk_hw *hw);
int32_t tesk_setup_fc_J47em(tesk_hw *hw);
int32_t tesk_setup_fc_backplane_j47em_a(tesk_hw *hw);
void tesk_fc_autoneg_backplane_j47em_a(tesk_hw *hw);
void tesk_fc_autoneg_sgmii_j47em_a(tesk_hw *hw);
void tesk_fc_autoneg_fixed_j47em_a(tesk_hw *hw);

// The requested mode checked as every set-up does: receive-only pause is
// refused in strict IEEE mode (logged under the caller's name), the
// default mode becomes full.
int32_t tesk_fc_check_requested(tesk_hw *hw, const char *func);
// Fiber of any kind (media types 1 to 3).
bool tesk_fc_fiber_media(tesk_hw *hw);
// Whether autonegotiation may run: not disabled, and the link up (its
// speed out); logs why not under the caller's name.
bool tesk_fc_link_ready(tesk_hw *hw, uint32_t *speed, const char *func);
// Ends an autonegotiation: a success keeps the resolved mode; anything else
// falls back to the requested mode.
void tesk_fc_resolved(tesk_hw *hw, int32_t status);

// Installs the generic flow-control operations.
void tesk_init_fc_ops_generic(tesk_hw *hw);
