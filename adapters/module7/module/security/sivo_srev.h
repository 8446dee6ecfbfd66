// The 100-gigabit module's security-revision, fuse, root-of-trust and SPDM
// operations. Minimal security revisions are read and raised through the
// firmware's revision control command, whose answer arrives as an event on
// the admin receive queue; fuses, revoked keys and raised revisions cannot
// be taken back.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Flash module IDs of the revision reads and the module-mask bits of the raise.
inline constexpr uint32_t kSivoSrevModuleOrom = 7;
inline constexpr uint32_t kSivoSrevModuleNetlist = 13;
inline constexpr uint32_t kSivoSrevModuleNvm = 14;
inline constexpr uint32_t kSivoSrevMaskOrom = 0x80;
inline constexpr uint32_t kSivoSrevMaskNetlist = 0x2000;
inline constexpr uint32_t kSivoSrevMaskNvm = 0x4000;

// Largest SPDM certificate, and the certificate slots.
inline constexpr uint32_t kSivoSpdmCertMaxSize = 4096;
inline constexpr uint8_t kSivoSpdmCertSlots = 4;
// Size of a device capability element.
inline constexpr uint8_t kSivoCapabilityElementSize = 32;

// Waits for the revision control command's event; each output is optional.
[[nodiscard]] KEP_STATUS _KepSivoWaitForCtrlSrevCompletion(KEP_ADAPTER_HANDLE Handle, uint8_t *Location,
                                                           uint32_t *MinSrev, uint32_t *CurrentSrev);
// Module 7, 13 or 14; outputs (uint32_t) optional: current, minimal, kept-in-NVM flag.
[[nodiscard]] KEP_STATUS _KepSivoGetSecurityRevisionInfo(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Current,
                                                         void *Minimal, void *InNvm);
// Modules: a uint32_t mask of kSivoSrevMask* bits.
[[nodiscard]] KEP_STATUS _KepSivoUpdateMinimalSecurityRevisionAq(KEP_ADAPTER_HANDLE Handle, void *Modules);
[[nodiscard]] KEP_STATUS _KepSivoSetSrevFuses(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepSivoRevokeSigRotKeys(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoRevokeOemRotKeys(KEP_ADAPTER_HANDLE Handle, void *Structure, uint16_t Size);
// Value: a uint32_t output.
[[nodiscard]] KEP_STATUS _KepSivoReadFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t Address, void *Value, void *Buffer,
                                              uint16_t Size);
[[nodiscard]] KEP_STATUS _KepSivoProgramFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t BitCount,
                                                 void *Data, uint16_t ByteCount);
[[nodiscard]] KEP_STATUS _KepSivoIsFuseEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done);
[[nodiscard]] KEP_STATUS _KepSivoPerformFuseEom(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepSivoGetDeviceCapability(KEP_ADAPTER_HANDLE Handle, uint16_t Id, void *Element,
                                                     uint8_t ElementSize);
// Length: a uint16_t, in the buffer's size, out the URL's length.
[[nodiscard]] KEP_STATUS _KepSivoGetSpdmUrl(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Length);
[[nodiscard]] KEP_STATUS _KepSivoProgramSpdmCert(KEP_ADAPTER_HANDLE Handle, void *Certificate, uint32_t Size,
                                                 uint8_t Slot);

