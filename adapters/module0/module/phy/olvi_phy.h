// The 1-gigabit module's PHY, SFP-module and lane-PHY (mPHY) access: plain
// and paged PHY registers with the paging rules of the PHYs the module
// knows, the Strevan wake-up register pages, the page-select test, SFP ID
// bytes, and the mPHY register, gigabit, KX and loopback modes of MAC id 69.
#pragma once

#include <cstdint>

#include "fumo_phy.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "olvi_i.h"

// PHY types and identifiers the module's paging and scripts name, as the
// shared code's PHY parameter set-up reports them.
#define OLVI_PHY_TYPE_MARVELL FUMO_PHY_TYPE_M88
#define OLVI_PHY_TYPE_M88_EXT3 FUMO_PHY_TYPE_KYT        // external loopback script "PHY type 3"
#define OLVI_PHY_TYPE_M88_EXT4 FUMO_PHY_TYPE_KYT2       // external loopback script "PHY type 4"
#define OLVI_PHY_TYPE_BRAKKEL_EXT FUMO_PHY_TYPE_Q67
#define OLVI_PHY_TYPE_Q76 FUMO_PHY_TYPE_KYT3
#define OLVI_PHY_TYPE_TRALLOW FUMO_PHY_TYPE_ZAV
#define OLVI_PHY_TYPE_STREVAN FUMO_PHY_TYPE_STV
#define OLVI_PHY_TYPE_ATH FUMO_PHY_TYPE_VOG
#define OLVI_PHY_TYPE_BRENNOCH FUMO_PHY_TYPE_Q63
#define OLVI_PHY_TYPE_BRENNOCH_SPECIAL FUMO_PHY_TYPE_VOG_EEE
#define OLVI_PHY_TYPE_BRENNOCH_LAST FUMO_PHY_TYPE_Q64
#define OLVI_PHY_TYPE_NEWER_A FUMO_PHY_TYPE_M88_INTERNAL
#define OLVI_PHY_TYPE_NEWER_B FUMO_PHY_TYPE_GPY

#define OLVI_PHY_ID_M88_C90 FUMO_PHY_ID_M88_0C90
#define OLVI_PHY_ID_M88_EA0 FUMO_PHY_ID_M88E1543
#define OLVI_PHY_ID_M88_CC0 FUMO_PHY_ID_M88_0CC0
#define OLVI_PHY_ID_M88_DC0 FUMO_PHY_ID_M88_0DC0
#define OLVI_PHY_ID_M88_DD0 FUMO_PHY_ID_M88E1512
#define OLVI_PHY_ID_M88_DF0 FUMO_PHY_ID_M88_0DF0
#define OLVI_PHY_ID_M88_C00 FUMO_PHY_ID_M88_INTERNAL
#define OLVI_PHY_ID_OTHER_MAKER FUMO_PHY_ID_GPY

// Debug categories of the PHY access.
#define OLVI_DEBUG_PHY_LOCK (KEP_DEBUG_SHARED_CODE | KEP_DEBUG_PHY_READ | KEP_DEBUG_PHY_WRITE)
#define OLVI_DEBUG_MPHY_READ (KEP_DEBUG_SHARED_CODE | KEP_DEBUG_PHY_READ)
#define OLVI_DEBUG_MPHY_WRITE (KEP_DEBUG_SHARED_CODE | KEP_DEBUG_PHY_WRITE)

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
