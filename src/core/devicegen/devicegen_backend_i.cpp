// Register backends of the families' shared code: paged PHY registers
// reached through the PHY register entry points, and MAC register values
// read through the MAC register entry point (0 when a read fails).
#include "devicegen_ops_i.h"
#include "kepregister.h"

namespace {

// The PHY register number of a paged register: the page above the low
// five bits of the register, cut to 16 bits.
uint32_t PagedPhyRegister(uint32_t Page, uint32_t Register)
{
    return ((Page << 5) | (Register & 0x1Fu)) & 0xFFFFu;
}

} // namespace

KEP_STATUS KepReadPagedPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t *Value)
{
    return KepReadPhyRegister16(Handle, PagedPhyRegister(Page, Register), Value);
}

KEP_STATUS KepWritePagedPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t Value)
{
    return KepWritePhyRegister16(Handle, PagedPhyRegister(Page, Register), Value);
}

uint32_t KepReadMacRegister32Value(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    uint32_t value = 0;
    return KepReadMacRegister32(Handle, Register, &value) == KEP_SUCCESS ? value : 0;
}

uint64_t KepReadMacRegister64Value(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    const uint64_t low = KepReadMacRegister32Value(Handle, Register);
    const uint64_t high = KepReadMacRegister32Value(Handle, Register + 4);
    return (high << 32) | low;
}
