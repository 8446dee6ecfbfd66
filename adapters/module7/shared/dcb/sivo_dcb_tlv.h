// The LLDP TLV layout the DCB parser and builder share: the 16-bit
// big-endian header (type in bits 15-9, length in bits 8-0), the
// organisation-specific TLV with its OUI and subtype, and the IEEE 802.1Qaz,
// CEE DCBX and private DSCP TLVs' fields by their byte offset from the
// TLV header.
#pragma once

#include <cstdint>

// TLV fields are big-endian.
inline uint16_t sivo_lldp_get_be16(const uint8_t *at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
inline void sivo_lldp_put_be16(uint8_t *at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

constexpr uint32_t SIVO_LLDP_TLV_HDR_SIZE = 2;
constexpr uint16_t SIVO_LLDP_TLV_TYPE_S = 9;
constexpr uint16_t SIVO_LLDP_TLV_LEN_M = 0x1FF;
constexpr uint8_t SIVO_LLDP_TLV_TYPE_END = 0;
constexpr uint8_t SIVO_LLDP_TLV_TYPE_ORG = 127;
constexpr uint32_t SIVO_LLDP_TLV_OUI = 2;     // 3 bytes
constexpr uint32_t SIVO_LLDP_TLV_SUBTYPE = 5;
constexpr uint32_t SIVO_LLDP_TLV_INFO = 6;    // first byte behind the subtype

// IEEE 802.1Qaz TLVs.
constexpr uint32_t SIVO_IEEE_8021QAZ_OUI = 0x0080C2;
constexpr uint8_t SIVO_IEEE_SUBTYPE_ETS_CFG = 9;
constexpr uint8_t SIVO_IEEE_SUBTYPE_ETS_REC = 10;
constexpr uint8_t SIVO_IEEE_SUBTYPE_PFC_CFG = 11;
constexpr uint8_t SIVO_IEEE_SUBTYPE_APP_PRI = 12;
constexpr uint16_t SIVO_IEEE_ETS_TLV_LEN = 25;
constexpr uint16_t SIVO_IEEE_PFC_TLV_LEN = 6;
constexpr uint16_t SIVO_IEEE_APP_TLV_LEN = 5; // and 3 bytes per entry
constexpr uint32_t SIVO_IEEE_ETS_FLAGS = 6;
constexpr uint32_t SIVO_IEEE_ETS_PRIO = 7;     // 4 bytes, the even priority in the high nibble
constexpr uint32_t SIVO_IEEE_ETS_TCBW = 11;    // 8 bytes
constexpr uint32_t SIVO_IEEE_ETS_TSA = 19;     // 8 bytes
constexpr uint8_t SIVO_IEEE_ETS_WILLING = 0x80;
constexpr uint8_t SIVO_IEEE_ETS_CBS = 0x40;
constexpr uint8_t SIVO_IEEE_ETS_MAXTC_M = 0x7;
constexpr uint32_t SIVO_IEEE_PFC_FLAGS = 6;
constexpr uint32_t SIVO_IEEE_PFC_ENABLE = 7;
constexpr uint8_t SIVO_IEEE_PFC_WILLING = 0x80;
constexpr uint8_t SIVO_IEEE_PFC_MBC = 0x40;
constexpr uint8_t SIVO_IEEE_PFC_CAP_M = 0xF;
constexpr uint32_t SIVO_IEEE_APP_FIRST = 7;
constexpr uint32_t SIVO_IEEE_APP_ENTRY_SIZE = 3;
constexpr uint8_t SIVO_IEEE_APP_PRIO_S = 5;
constexpr uint8_t SIVO_IEEE_APP_SEL_M = 0x7;

// CEE DCBX TLV and its feature sub-TLVs (offsets from the sub-TLV header).
constexpr uint32_t SIVO_CEE_DCBX_OUI = 0x001B21;
constexpr uint8_t SIVO_CEE_DCBX_TYPE = 2;
constexpr uint16_t SIVO_CEE_DCBX_MIN_LEN = 18; // the TLV's length must be above
constexpr uint32_t SIVO_CEE_FEAT_FIRST = 18;
constexpr uint32_t SIVO_CEE_MAX_FEAT = 3;
constexpr uint32_t SIVO_CEE_FEAT_FLAGS = 4;
constexpr uint8_t SIVO_CEE_FEAT_WILLING = 0x40;
constexpr uint8_t SIVO_CEE_SUBTYPE_PG = 2;
constexpr uint8_t SIVO_CEE_SUBTYPE_PFC = 3;
constexpr uint8_t SIVO_CEE_SUBTYPE_APP = 4;
constexpr uint32_t SIVO_CEE_PG_PRIO = 6;   // 4 bytes, the even priority in the high nibble
constexpr uint32_t SIVO_CEE_PG_BW = 10;    // 8 bytes
constexpr uint32_t SIVO_CEE_PG_NUM_TCS = 18;
constexpr uint8_t SIVO_CEE_PGID_STRICT = 15;
constexpr uint32_t SIVO_CEE_PFC_ENABLE = 6;
constexpr uint32_t SIVO_CEE_PFC_NUM_TCS = 7;
constexpr uint32_t SIVO_CEE_APP_FIRST = 6;
constexpr uint32_t SIVO_CEE_APP_ENTRY_SIZE = 6;
constexpr uint16_t SIVO_CEE_APP_MIN_LEN = 5;   // a length of 5 or less has no entries
constexpr uint16_t SIVO_CEE_APP_FULL_LEN = 389; // above: all 64 entries
constexpr uint32_t SIVO_CEE_APP_SEL = 2;
constexpr uint32_t SIVO_CEE_APP_PRIO_MAP = 5;
constexpr uint8_t SIVO_CEE_APP_SEL_M = 0x3;

// DSCP-mode private TLVs.
constexpr uint32_t SIVO_DSCP_OUI = 0xFFFFFF;
constexpr uint8_t SIVO_DSCP_SUBTYPE_IPV4 = 0x41;
constexpr uint8_t SIVO_DSCP_SUBTYPE_IPV6 = 0x42;
constexpr uint8_t SIVO_DSCP_SUBTYPE_TCBW = 0x43;
constexpr uint8_t SIVO_DSCP_SUBTYPE_PFC = 0x44;
constexpr uint16_t SIVO_DSCP_IPV4_TLV_LEN = 148;
constexpr uint16_t SIVO_DSCP_IPV6_TLV_LEN = 132;
constexpr uint16_t SIVO_DSCP_TCBW_TLV_LEN = 25;
constexpr uint16_t SIVO_DSCP_PFC_TLV_LEN = 6;
constexpr uint32_t SIVO_DSCP_IPV4_MAP = 6;
constexpr uint32_t SIVO_DSCP_IPV6_MAP = 86;

// CEE answer of the get CEE configuration command (32 bytes).
constexpr uint32_t SIVO_CEE_CFG_OPER_NUM_TC = 0;
constexpr uint32_t SIVO_CEE_CFG_PRIO = 1;    // 4 bytes, the even priority in the LOW nibble
constexpr uint32_t SIVO_CEE_CFG_TC_BW = 5;   // 8 bytes
constexpr uint32_t SIVO_CEE_CFG_PFC_ENA = 13;
constexpr uint32_t SIVO_CEE_CFG_APP_PRIO = 14; // 16-bit
constexpr uint32_t SIVO_CEE_CFG_TLV_STATUS = 16; // 32-bit
