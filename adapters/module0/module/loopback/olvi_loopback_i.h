// The register steps the loopback scripts are written in: PHY registers
// plain and paged (write, set, clear), Trallow registers, MAC registers and
// the CTRL speed bits.
#pragma once

#include <cstdint>

#include "fumo_phy.h"
#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_i.h"

namespace olvi_loopback {

constexpr uint32_t kCtrl = 0x0u;
constexpr uint32_t kStatus = 0x8u;
constexpr uint32_t kRctl = 0x100u;
constexpr uint32_t kSerdesControl = 0x24u;
constexpr uint32_t kPcsConfig = 0x4208u;
constexpr uint32_t kPcsStatus = 0x420Cu;
constexpr uint32_t kI2cParams = 0x34u;
constexpr uint32_t kCtrlSpeedBits = 0x300u;   // bits 8-9

constexpr uint32_t Bit(uint32_t N) { return 1u << N; }

inline uint32_t MacRead(KEP_ADAPTER_STRUCTURE *A, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(A, Offset, &value);
    return value;
}
inline void MacWrite(KEP_ADAPTER_STRUCTURE *A, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(A, Offset, Value);
}
inline void MacModify(KEP_ADAPTER_STRUCTURE *A, uint32_t Offset, uint32_t Set, uint32_t Clear)
{
    MacWrite(A, Offset, (MacRead(A, Offset) & ~Clear) | Set);
}
// CTRL speed bits V: clear bits 8-9 of CTRL, OR V.
inline void CtrlSpeed(KEP_ADAPTER_STRUCTURE *A, uint32_t Value) { MacModify(A, kCtrl, Value, kCtrlSpeedBits); }

inline KEP_STATUS Phy(KEP_ADAPTER_STRUCTURE *A, uint32_t Reg, uint16_t Value)
{
    return KepWritePhyRegister16(A, Reg, Value);
}
inline uint16_t PhyRead(KEP_ADAPTER_STRUCTURE *A, uint32_t Reg)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16(A, Reg, &value);
    return value;
}
inline void PhyModify(KEP_ADAPTER_STRUCTURE *A, uint32_t Reg, uint16_t Set, uint16_t Clear)
{
    (void)Phy(A, Reg, static_cast<uint16_t>((PhyRead(A, Reg) & ~Clear) | Set));
}
inline KEP_STATUS Paged(KEP_ADAPTER_STRUCTURE *A, uint32_t Page, uint32_t Reg, uint16_t Value)
{
    return KepWritePhyRegister16Ex(A, Page, Reg, Value);
}
inline uint16_t PagedRead(KEP_ADAPTER_STRUCTURE *A, uint32_t Page, uint32_t Reg)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(A, Page, Reg, &value);
    return value;
}
inline void PagedModify(KEP_ADAPTER_STRUCTURE *A, uint32_t Page, uint32_t Reg, uint16_t Set, uint16_t Clear)
{
    (void)Paged(A, Page, Reg, static_cast<uint16_t>((PagedRead(A, Page, Reg) & ~Clear) | Set));
}
inline void Trallow(KEP_ADAPTER_STRUCTURE *A, uint32_t Reg, uint16_t Value)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(A);
    (void)fumo_write_trlw_reg_generic(&interface->Hw, Reg, Value);
}
inline void TrallowModify(KEP_ADAPTER_STRUCTURE *A, uint32_t Reg, uint16_t Set, uint16_t Clear)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(A);
    uint16_t value = 0;
    (void)fumo_read_trlw_reg_generic(&interface->Hw, Reg, &value);
    (void)fumo_write_trlw_reg_generic(&interface->Hw, Reg, static_cast<uint16_t>((value & ~Clear) | Set));
}
inline void WaitMs(uint32_t Ms) { KepDelayMilliseconds(Ms); }
inline void WaitUs(uint32_t Us) { KepDelayMicroseconds(Us); }

inline bool IsCopper(KEP_ADAPTER_STRUCTURE *A) { return KepGetMediaType(A) == KEP_MEDIA_COPPER; }

} // namespace olvi_loopback
