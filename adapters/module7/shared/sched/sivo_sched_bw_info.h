// The saved transmit-bandwidth settings of one scheduler node and the LAN
// queue context of a VSI that carries them: plain records that the port,
// the VSI context and the aggregators embed.
#pragma once

#include <cstdint>

// Bits of sivo_bw_info.bw_t_bitmap: which settings are saved.
constexpr uint32_t SIVO_BW_TYPE_PRIO = 0;
constexpr uint32_t SIVO_BW_TYPE_CIR = 1;
constexpr uint32_t SIVO_BW_TYPE_CIR_WT = 2;
constexpr uint32_t SIVO_BW_TYPE_EIR = 3;
constexpr uint32_t SIVO_BW_TYPE_EIR_WT = 4;
constexpr uint32_t SIVO_BW_TYPE_SHARED = 5;
constexpr uint32_t SIVO_BW_TYPE_CNT = 6;

// Saved settings of one node.
struct sivo_bw_info {
    uint32_t bw_t_bitmap;
    uint8_t generic; // the saved sibling priority
    uint32_t cir_bw;
    uint16_t cir_bw_alloc;
    uint32_t eir_bw;
    uint16_t eir_bw_alloc;
    uint32_t shared_bw;
};

// The LAN queue context of a VSI: one entry per queue handle of a class.
constexpr uint16_t SIVO_INVAL_Q_HANDLE = 0xFFFF;
struct sivo_lan_q_ctx {
    uint16_t q_handle;
    uint32_t q_teid;
    sivo_bw_info bw_t_info;
};
static_assert(sizeof(sivo_lan_q_ctx) == 36, "a LAN queue context entry is 36 bytes");
