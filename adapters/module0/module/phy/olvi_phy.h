// The 1-gigabit module's PHY, SFP-module and lane-PHY (mPHY) access: plain
// and paged PHY registers with the paging rules of the PHYs the module
// knows, the Strevan wake-up register pages, the page-select test, SFP ID
// bytes, and the mPHY register, gigabit, KX and loopback modes of MAC id 69.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepos_debug.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "olvi_i.h"

// PHY types the shared code's PHY parameter set-up reports.
#define OLVI_PHY_TYPE_MARVELL 2u
#define OLVI_PHY_TYPE_M88_EXT3 3u       // external loopback script "PHY type 3"
#define OLVI_PHY_TYPE_M88_EXT4 4u       // external loopback script "PHY type 4"
#define OLVI_PHY_TYPE_BRAKKEL_EXT 5u
#define OLVI_PHY_TYPE_Q76 6u
#define OLVI_PHY_TYPE_TRALLOW 7u
#define OLVI_PHY_TYPE_STREVAN 8u
#define OLVI_PHY_TYPE_ATH 9u
#define OLVI_PHY_TYPE_BRENNOCH 10u
#define OLVI_PHY_TYPE_BRENNOCH_SPECIAL 11u
#define OLVI_PHY_TYPE_BRENNOCH_LAST 13u
#define OLVI_PHY_TYPE_NEWER_A 15u
#define OLVI_PHY_TYPE_NEWER_B 16u

// PHY identifiers the module's paging and scripts name.
#define OLVI_PHY_ID_M88_C90 0x01410C90u
#define OLVI_PHY_ID_M88_EA0 0x01410EA0u
#define OLVI_PHY_ID_M88_CC0 0x01410CC0u
#define OLVI_PHY_ID_M88_DC0 0x01410DC0u
#define OLVI_PHY_ID_M88_DD0 0x01410DD0u
#define OLVI_PHY_ID_M88_DF0 0x01410DF0u
#define OLVI_PHY_ID_M88_C00 0x01410C00u
#define OLVI_PHY_ID_OTHER_MAKER 0x67C9DC00u

// Debug categories of the PHY access.
#define OLVI_DEBUG_PHY 0x800u
#define OLVI_DEBUG_PHY_PAGED 0x80u
#define OLVI_DEBUG_PHY_LOCK 0x1C0u
#define OLVI_DEBUG_MPHY_READ 0xC0u
#define OLVI_DEBUG_MPHY_WRITE 0x140u
#define OLVI_DEBUG_NARROW 0x40u

// The debug categories Required narrowed to Mask for the life of the scope.
class OlviDebugScope {
public:
    OlviDebugScope(uint32_t Required, uint32_t Mask) : m_required(Required)
    {
        m_pushed = KepPushDebugMaskIfEnabled(Required, Mask, &m_level, false) == KEP_SUCCESS;
    }
    ~OlviDebugScope()
    {
        if (m_pushed) {
            (void)KepPopDebugMaskIfEnabled(m_required, m_level);
        }
    }
    OlviDebugScope(const OlviDebugScope &) = delete;
    OlviDebugScope &operator=(const OlviDebugScope &) = delete;

private:
    uint32_t m_required;
    uint32_t m_level = 0;
    bool m_pushed = false;
};

// The family record of a valid handle, or null.
inline KEP_OLVI_ADAPTER_INTERFACE *_KepOlviValidInterface(KEP_ADAPTER_HANDLE Handle)
{
    return _KepOlviInterface(_KepOlviValidAdapter(Handle));
}

uint32_t _KepOlviInitPhyParamsIfNeeded(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetPhyAddress(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *Identifier);
[[nodiscard]] KEP_STATUS _KepOlviSetPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address);
[[nodiscard]] KEP_STATUS _KepOlviReadPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWritePhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepOlviReadPhyRegisterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset,
                                                   uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWritePhyRegisterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset,
                                                    uint16_t Value);
// Page 800 or 801 of the Strevan PHY; the shared-code status.
int32_t _KepOlviAccessWakeUpRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value, bool Read,
                                     bool Page801);
// 1 (true) when Offset is the PHY's page-select register, with *Value
// turned into the page it selects; 0 (false) otherwise.
[[nodiscard]] KEP_STATUS _KepOlviIsPhyPageSelectRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadSfpByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteSfpByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value);

[[nodiscard]] KEP_STATUS _KepOlviReadMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, void *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value,
                                                   uint8_t Unlocked);
[[nodiscard]] KEP_STATUS _KepOlviSetMphyGbeMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetMphyKxMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetMphyLoopbackMode(KEP_ADAPTER_HANDLE Handle);
