// The admin command descriptor shared by callers and the families' admin
// queues and command interfaces, and the admin-queue and firmware-service
// entry points that forward to the family.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

// KEP_ADMINQ_DESCRIPTOR: 32 bytes, little-endian, read and written through
// the accessors below at these offsets; the families accept no other size.
#define KEP_ADMINQ_DESCRIPTOR_SIZE 32u
// Largest indirect data buffer of one command.
#define KEP_ADMINQ_MAX_BUFFER_SIZE 4096u

// The layout fills the 32 bytes without gaps: four 16-bit fields at 0 to 7, two cookie dwords at 8
// to 15, and the parameters at 16 to 31. Moving one offset makes two fields overlap.
#define KEP_ADMINQ_OFFSET_FLAGS 0u
#define KEP_ADMINQ_OFFSET_OPCODE 2u
#define KEP_ADMINQ_OFFSET_DATA_LENGTH 4u
#define KEP_ADMINQ_OFFSET_RETURN_VALUE 6u
// The cookie is stored high dword first, so it is not one little-endian 64-bit number.
#define KEP_ADMINQ_OFFSET_COOKIE_HIGH 8u
#define KEP_ADMINQ_OFFSET_COOKIE_LOW 12u
// Parameter offsets given to the accessors count from here: parameter offset 4 is descriptor byte
// 20.
#define KEP_ADMINQ_OFFSET_PARAMETERS 16u
#define KEP_ADMINQ_PARAMETER_SIZE 16u
// Indirect commands: the data buffer address, high dword then low dword.
#define KEP_ADMINQ_OFFSET_ADDRESS_HIGH 24u
// The same bytes as parameter offset 12, just as the high dword shares offset 8. An indirect
// command therefore has only parameter bytes 0 to 7 left for its own arguments.
#define KEP_ADMINQ_OFFSET_ADDRESS_LOW 28u

// Admin queue type of the control-queue entry points.
#define KEP_CONTROLQ_TYPE_ADMIN 1u

// A plain byte array has alignment 1 and no padding, so its size is exactly 32 on each compiler
// and it can be copied as raw bytes.
typedef struct {
    uint8_t Bytes[KEP_ADMINQ_DESCRIPTOR_SIZE];
} KEP_ADMINQ_DESCRIPTOR;

// The accessors read Descriptor without testing it, so it must not be null.
uint16_t KepAdminQGetFlags(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
void KepAdminQSetFlags(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Flags);
uint16_t KepAdminQGetOpcode(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
void KepAdminQSetOpcode(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Opcode);
uint16_t KepAdminQGetDataLength(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
// The 16-bit field can hold more than the largest buffer, 65535 against 4096, and the setter does
// not enforce the limit.
void KepAdminQSetDataLength(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Length);
uint16_t KepAdminQGetReturnValue(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
void KepAdminQSetReturnValue(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Value);
uint32_t KepAdminQGetCookieHigh(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
void KepAdminQSetCookieHigh(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Cookie);
uint32_t KepAdminQGetCookieLow(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
// Each cookie setter changes 4 bytes only. To replace a cookie, call both; otherwise half of the
// earlier one stays in the descriptor.
void KepAdminQSetCookieLow(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Cookie);
// Parameter bytes 0-15 (descriptor bytes 16-31), read and written as
// little-endian words at a parameter offset; a field that would run past
// the parameters reads 0 and is not written.
uint8_t KepAdminQGetParameter8(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset);
// The parameter setters return nothing, so a write dropped for its offset goes unreported. Check
// the offset beforehand if it is computed.
void KepAdminQSetParameter8(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset, uint8_t Value);
uint16_t KepAdminQGetParameter16(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset);
void KepAdminQSetParameter16(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset, uint16_t Value);
uint32_t KepAdminQGetParameter32(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset);
// Parameter offsets 8 to 15 also hold the buffer address of an indirect command, so a write there
// changes that address.
void KepAdminQSetParameter32(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset, uint32_t Value);
// The DPLL phase offset of a clock-unit status answer (the same on every
// family that has the unit): parameter bytes 4-7 carry bits 32-63 and
// bytes 8-11 bits 0-31 of a signed 48-bit number, which comes back
// divided by 1000 (truncated toward zero).
int64_t KepAdminQGetDpllPhaseOffset(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
// The buffer address of an indirect command (high dword at byte 24, low at 28).
uint64_t KepAdminQGetBufferAddress(const KEP_ADMINQ_DESCRIPTOR *Descriptor);
// Takes the address as a plain number and splits it into two dwords. It does not set the data
// length or the flags, which have setters of their own.
void KepAdminQSetBufferAddress(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint64_t Address);

// ---- Admin and control queues -------------------------------------------------

[[nodiscard]] KEP_STATUS KepInitializeAdminQ(KEP_ADAPTER_HANDLE Handle, uint32_t EntryCount);
// The descriptor arrives as an untyped pointer with its size; pass a KEP_ADMINQ_DESCRIPTOR and its
// sizeof, which is the 32 bytes that the families accept. Ignoring the status draws a compiler
// warning because of nodiscard, as for the other calls marked so.
[[nodiscard]] KEP_STATUS KepSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                            uint32_t BufferLength, uint8_t Flag);
// Descriptor and Buffer are separate areas with separate sizes. PendingEvents is untyped, so the
// compiler cannot check what is passed for it.
[[nodiscard]] KEP_STATUS KepReceiveAdminQEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                                 uint32_t BufferLength, void *PendingEvents);
// The control-queue calls name their queue by type; KEP_CONTROLQ_TYPE_ADMIN is the type for the
// admin queue.
[[nodiscard]] KEP_STATUS KepInitializeControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, uint32_t EntryCount);
[[nodiscard]] KEP_STATUS KepShutdownControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType);
// Flag is 32 bits wide here but 8 bits in KepSendAdminQCmd, so a value above 255 survives only
// through this form.
[[nodiscard]] KEP_STATUS KepSendControlQCmd(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                              uint32_t DescriptorSize, void *Buffer, uint32_t BufferLength, uint32_t Flag);
// The last argument is a 64-bit integer, where the admin-queue form has a pointer; a pointer needs
// an explicit cast to be passed here.
[[nodiscard]] KEP_STATUS KepReceiveControlQEvent(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                                   uint32_t DescriptorSize, void *Buffer, uint32_t BufferLength, uint64_t Argument);
// Answers with a plain bool and no status, so an error cannot be told from a queue type that is
// not supported.
bool KepIsControlQSupported(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType);

// ---- Firmware services ----------------------------------------------------------

[[nodiscard]] KEP_STATUS KepGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version);
[[nodiscard]] KEP_STATUS KepGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Status);
// The answer comes back through the pointer and the return value is only the status, so read the
// variable after success only. The same holds for the other calls here with a typed result
// pointer.
[[nodiscard]] KEP_STATUS KepGetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *RecoveryMode);
[[nodiscard]] KEP_STATUS KepGetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS KepGetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
[[nodiscard]] KEP_STATUS KepGetDriverFeatures(KEP_ADAPTER_HANDLE Handle, void *First, void *Second);
// Package is not const, so a package held in constant memory needs a cast to be passed.
[[nodiscard]] KEP_STATUS KepWriteDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size);
[[nodiscard]] KEP_STATUS KepReadDdpPackageSelected(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetDdpPackageInfoFromBuffer(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size, void *Information);
[[nodiscard]] KEP_STATUS KepTestDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetSpdmUrl(KEP_ADAPTER_HANDLE Handle, void *First, void *Second);
[[nodiscard]] KEP_STATUS KepProgramSpdmCert(KEP_ADAPTER_HANDLE Handle, void *Certificate, uint32_t Size, uint8_t Flag);
[[nodiscard]] KEP_STATUS KepSendHostInterfaceCmd(KEP_ADAPTER_HANDLE Handle, void *Command, uint32_t Length);
[[nodiscard]] KEP_STATUS KepIsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t Cluster, bool *Available);
// All five pointers are untyped, and two of them given in the wrong order would compile without a
// warning. The full-dump variant below has the same trait with six.
[[nodiscard]] KEP_STATUS KepAcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *P1, void *P2, void *P3, void *P4, void *P5);
[[nodiscard]] KEP_STATUS KepGetFwDebugDumpClusterIndex(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterKind, uint32_t *Index);
[[nodiscard]] KEP_STATUS KepAcquireFullFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *P1, void *P2, void *P3, void *P4, void *P5,
                                     void *P6);
[[nodiscard]] KEP_STATUS KepSetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
[[nodiscard]] KEP_STATUS KepGetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
// Length is a pointer here, unlike the sizes passed by value to the DDP calls, so it needs a
// variable that the call can reach.
[[nodiscard]] KEP_STATUS KepAcquireFwLogs(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepStartFwLogAcquisition(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepStopFwLogAcquisition(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepRevokeOemRotKeys(KEP_ADAPTER_HANDLE Handle, void *Keys, uint16_t Length);
[[nodiscard]] KEP_STATUS KepReadFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FirstFuse, void *First, void *Second, uint16_t Count);
// Its parameters do not line up with KepReadFuseBits: the third is an integer here and a pointer
// there.
[[nodiscard]] KEP_STATUS KepProgramFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FirstFuse, uint32_t Argument, void *Data,
                              uint16_t Count);
[[nodiscard]] KEP_STATUS KepIsFuseEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done);

// ---- Clocks, GPS, topology devices and GPIO ------------------------------------

[[nodiscard]] KEP_STATUS KepIsCguConfigSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS KepGetSmaConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
[[nodiscard]] KEP_STATUS KepGetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Record);
[[nodiscard]] KEP_STATUS KepGetCguAbilities(KEP_ADAPTER_HANDLE Handle, void *Abilities);
[[nodiscard]] KEP_STATUS KepGetCguInfo(KEP_ADAPTER_HANDLE Handle, void *Information);
[[nodiscard]] KEP_STATUS KepGetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *Configuration);
[[nodiscard]] KEP_STATUS KepSetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *Configuration);
[[nodiscard]] KEP_STATUS KepGetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Configuration);
[[nodiscard]] KEP_STATUS KepSetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Configuration);
// The same as KepSetCguOutputConfig with an added Flags byte; the configuration pointer is untyped
// in both.
[[nodiscard]] KEP_STATUS KepSetCguOutputConfigEx(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Configuration, uint8_t Flags);
[[nodiscard]] KEP_STATUS KepGetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference, uint8_t *Priority);
// No size goes with Text, so the signature cannot tell the callee how large the buffer is; the
// caller has to know the needed size beforehand.
[[nodiscard]] KEP_STATUS KepGetCguInputName(KEP_ADAPTER_HANDLE Handle, uint8_t Argument, uint8_t Input, char *Text);
[[nodiscard]] KEP_STATUS KepGetCguDpllStatus(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, void *Status);
[[nodiscard]] KEP_STATUS KepIsGpsPresent(KEP_ADAPTER_HANDLE Handle, bool *Present);
[[nodiscard]] KEP_STATUS KepGpsGetInfo(KEP_ADAPTER_HANDLE Handle, void *First, void *Second);
[[nodiscard]] KEP_STATUS KepGpsReadData(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepGpsGetRfBlockState(KEP_ADAPTER_HANDLE Handle, uint8_t Argument, void *First, void *Second);
[[nodiscard]] KEP_STATUS KepIsTxTopoSchedEnabled(KEP_ADAPTER_HANDLE Handle, bool *Enabled);
[[nodiscard]] KEP_STATUS KepReadTopologyDeviceNvm(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size, void *Out);
[[nodiscard]] KEP_STATUS KepReadDataFromTopologyDevice(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length, uint32_t Argument);
// RecordSize is a single byte, so the largest record that can be described is 255 bytes; a size of
// 256 would arrive as 0.
[[nodiscard]] KEP_STATUS KepGetDeviceCapability(KEP_ADAPTER_HANDLE Handle, uint16_t CapabilityId, void *Record, uint8_t RecordSize);
[[nodiscard]] KEP_STATUS KepGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Port, uint32_t *Index);
[[nodiscard]] KEP_STATUS KepIsBackplaneDevice(KEP_ADAPTER_HANDLE Handle, bool *Backplane);
[[nodiscard]] KEP_STATUS KepCheckDpllFwUpgrade(KEP_ADAPTER_HANDLE Handle, void *First, void *Second);
// Writes a 32-bit handle, while KepGetGpioNode takes 16 bits, so handing one to the other keeps
// the low half only: 0x00010005 arrives as 5.
[[nodiscard]] KEP_STATUS KepGetTopologyHandle(KEP_ADAPTER_HANDLE Handle, uint8_t A1, uint8_t A2, uint8_t A3, uint8_t A4,
                                uint32_t *TopologyHandle);
[[nodiscard]] KEP_STATUS KepGetGpioNode(KEP_ADAPTER_HANDLE Handle, uint16_t TopologyHandle, uint8_t A1, uint8_t A2, void *First,
                          void *Second);
// Node is passed by value in 16 bits, and the pin level comes back as a bool through Value.
[[nodiscard]] KEP_STATUS KepGetGpioPinValue(KEP_ADAPTER_HANDLE Handle, uint16_t Node, uint8_t Pin, bool *Value);
