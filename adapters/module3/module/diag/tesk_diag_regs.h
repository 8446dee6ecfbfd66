// Register access and generation tests shared by the diagnostic
// operations of the 10-gigabit module.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "tesk_i.h"

namespace tesk_diag {

inline uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

inline KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return KepWriteMacRegister32(Handle, Offset, Value);
}

// Read, clear Clear, set Set, write back.
inline KEP_STATUS Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    return Write(Handle, Offset, (Read(Handle, Offset) & ~Clear) | Set);
}

inline uint64_t MacTypeOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return adapter == nullptr ? 0 : adapter->MacType;
}

inline bool IsJ21(KEP_ADAPTER_HANDLE Handle) { return MacTypeOf(Handle) == KEP_MAC_TYPE_10G_J21; }
// The family compares MAC types by order.
inline bool AboveJ21(KEP_ADAPTER_HANDLE Handle) { return MacTypeOf(Handle) > KEP_MAC_TYPE_10G_J21; }
inline bool AboveJ46(KEP_ADAPTER_HANDLE Handle) { return MacTypeOf(Handle) > KEP_MAC_TYPE_10G_J46; }
inline bool J47AndLater(KEP_ADAPTER_HANDLE Handle) { return MacTypeOf(Handle) >= KEP_MAC_TYPE_10G_J47; }
// J23 up to the virtual function.
inline bool J23ToVf(KEP_ADAPTER_HANDLE Handle)
{
    const uint64_t mac = MacTypeOf(Handle);
    return mac >= KEP_MAC_TYPE_10G_J23 && mac <= KEP_MAC_TYPE_10G_VF;
}

inline uint32_t ByteSwap32(uint32_t Value) { return __builtin_bswap32(Value); }
inline uint16_t ByteSwap16(uint16_t Value) { return __builtin_bswap16(Value); }

} // namespace tesk_diag
