// Helpers of the simulated-driver tests: signatures, little-endian record
// fields and callback invocation as the access layer performs them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vmkmgmt.h"

inline void Put32(std::vector<uint8_t> &r, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        r[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
inline uint32_t Get32(const std::vector<uint8_t> &r, size_t at)
{
    return static_cast<uint32_t>(r[at]) | (static_cast<uint32_t>(r[at + 1]) << 8) |
           (static_cast<uint32_t>(r[at + 2]) << 16) | (static_cast<uint32_t>(r[at + 3]) << 24);
}
inline uint64_t Get64(const std::vector<uint8_t> &r, size_t at)
{
    return static_cast<uint64_t>(Get32(r, at)) | (static_cast<uint64_t>(Get32(r, at + 4)) << 32);
}
inline int32_t Status(const std::vector<uint8_t> &r) { return static_cast<int32_t>(Get32(r, r.size() - 4)); }

inline vmk_MgmtApiSignature Signature(const char *name, uint32_t version = 0x01000904,
                                      const char *vendor = "Tarvo Corporation")
{
    vmk_MgmtApiSignature signature;
    std::memset(&signature, 0, sizeof signature);
    signature.version = version;
    std::strncpy(signature.name, name, VMK_MGMT_NAME_LENGTH - 1);
    std::strncpy(signature.vendor, vendor, VMK_MGMT_NAME_LENGTH - 1);
    signature.numCallbacks = 4;
    const uint32_t sizes[4] = {108, 508, 3008, 5008};
    for (uint32_t i = 0; i < 4; i++) {
        signature.callbacks[i] = vmk_MgmtCallbackInfo{16 + i, 2, {8, sizes[i]}};
    }
    return signature;
}

// A zeroed record of a callback with its status preset as the layer does.
inline std::vector<uint8_t> Record(uint32_t callbackId)
{
    const size_t sizes[4] = {108, 508, 3008, 5008};
    std::vector<uint8_t> record(sizes[callbackId - 16], 0);
    Put32(record, record.size() - 4, 0xFFFFFF00u);
    return record;
}

// Invokes a native callback with the device handle and record; the library's
// result.
inline int Invoke(vmk_MgmtUserHandle handle, uint32_t callbackId, uint64_t deviceHandle, std::vector<uint8_t> &record)
{
    return vmk_MgmtUserCallbackInvokeInt(handle, 0, callbackId, 2, &deviceHandle, record.data());
}

// The configuration word of an NVM request.
inline uint32_t NvmWord(uint16_t deviceId, uint32_t code, uint8_t module, uint32_t flags = 0)
{
    return (static_cast<uint32_t>(deviceId) << 16) | (flags << 12) | code | module;
}
