// The device's table of operations: 89 slots at the start of every device
// record, filled at initialization by the generic filler and then by the
// family filler. Nothing calls a slot directly: each slot has a one-line
// wrapper that calls it when set and otherwise gives the slot's fixed
// "empty" answer. The record, the slot indices, the empty answers and the
// plain wrappers all come from the one slot list, vud_tdi_slots.inc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepfunctiontable.h"
#include "vud_list.h"
#include "vud_module.h"
#include "vud_status.h"
#include "wyxflb.h"

struct VUD_DEVICE;
struct VUD_FUNCTION;
typedef struct VUD_DEVICE VUD_DEVICE;
typedef struct VUD_FUNCTION VUD_FUNCTION;
struct VUD_GFID;
typedef struct VUD_GFID VUD_GFID;

#define VUD_TDI_SLOT_COUNT 89u

// A count of PHYs: the answer of an empty slot 20.
#define VUD_TDI_NO_PHYS 0u

// Slot n is the n-th pointer of the table (vud_tdi_slots.inc).
typedef struct {
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) Result (*Member)(__VA_ARGS__);
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT
} VUD_TDI_FUNCTIONS;

static_assert(sizeof(VUD_TDI_FUNCTIONS) == VUD_TDI_SLOT_COUNT * sizeof(void *), "every slot is one pointer");

// Slot indices by member name (VUD_TDI_SLOT_VudFuncUpdateSequence == 13, ...).
enum VUD_TDI_SLOT_INDEX : uint32_t {
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) VUD_TDI_SLOT_##Member = Index,
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT
};

// Each line's index is its slot's position in the table.
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) \
    static_assert(offsetof(VUD_TDI_FUNCTIONS, Member) == (Index) * sizeof(void *), #Member " is not at its index");
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT

// The answer of each slot's wrapper when the slot is empty
// (VUD_TDI_EMPTY_VudFuncReadNetlistVersion == VUD_NO_OPERATION_TABLE, ...).
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) \
    inline constexpr auto VUD_TDI_EMPTY_##Member = Empty;
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT

// ---- Wrappers ---------------------------------------------------------------------
// Each gives the slot's result, or the slot's empty answer when it is null.
// Wrappers that take a function use its owning device's table.
// Two wrappers are named for what their callers ask: _VudIsDebugModeUpdateBlocked
// calls slot 30 (VudFuncIsSecureModeRequired) and _VudCanDetermineModuleUpdate
// slot 78 (VudFuncIsModuleUpdateAllowed). _VudReadGfidModule (slot 61) reads
// the GFID of the image, or of the device when the image is null.

// The generated wrappers (kinds DEVICE and FUNCTION).
#define VUD_TDI_DECLARE_DEVICE(Wrapper, Result, ...) [[nodiscard]] Result Wrapper(__VA_ARGS__);
#define VUD_TDI_DECLARE_FUNCTION(Wrapper, Result, ...) [[nodiscard]] Result Wrapper(__VA_ARGS__);
#define VUD_TDI_DECLARE_HAND(Wrapper, Result, ...)
#define VUD_TDI_DECLARE_INLINE(Wrapper, Result, ...)
#define VUD_TDI_DECLARE_NONE(Wrapper, Result, ...)
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) \
    VUD_TDI_DECLARE_##Kind(Wrapper, Result, __VA_ARGS__)
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT
#undef VUD_TDI_DECLARE_DEVICE
#undef VUD_TDI_DECLARE_FUNCTION
#undef VUD_TDI_DECLARE_HAND
#undef VUD_TDI_DECLARE_INLINE
#undef VUD_TDI_DECLARE_NONE

// The wrappers written by hand (kind HAND).
// 39: offset 0 and success when empty.
[[nodiscard]] uint32_t _VudGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);
// 42: takes the device for its table only.
[[nodiscard]] uint32_t _VudGetETrackIdFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);
// 52, 53: the flag the slot left (false when empty); a failing slot is logged.
[[nodiscard]] bool _VudIsFlashSupported(VUD_DEVICE *Device);
[[nodiscard]] bool _VudIsOromSupported(VUD_DEVICE *Device);
// 54: enabled and success when empty.
[[nodiscard]] uint32_t _VudIsOromEnabled(VUD_DEVICE *Device, bool *Enabled);
// 55, 56: take a function and ask its device.
[[nodiscard]] bool _VudIsPhyNvmSupported(VUD_FUNCTION *Function);
[[nodiscard]] bool _VudIsPhyUtilityFwRequired(VUD_FUNCTION *Function);
// 62: true when the entry (a VUD_CONFIG_DEVICE) names no NVM image, or when
// the slot is empty.
[[nodiscard]] bool _VudDoesGfidMatch(VUD_DEVICE *Device, const void *Entry);
// 79: the family's text of a PHY version, written into Buffer by the slot;
// success, with Buffer untouched when the slot is empty or there is no
// device.
[[nodiscard]] uint32_t _VudGetFamilyPhyVersionString(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer,
                                                     uint32_t Size);
// 65: the slot's mask through Mask, success; not supported when empty.
[[nodiscard]] uint32_t _VudGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module, uint64_t *Mask);
// 77: the value cut to 16 bits.
[[nodiscard]] uint32_t _VudWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t Value);
// 86: not different and success when empty.
[[nodiscard]] uint32_t _VudIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs);

// ---- Comparators of device locations ---------------------------------------------

// 0 equal, 1 when A's default function comes first, 2 when B's does (by
// segment, bus, device, function).
uint32_t _VudCompareDeviceLocation(VUD_DEVICE *A, VUD_DEVICE *B);
// 0 when both locations have the same segment and bus, else 1.
uint32_t _VudIsOtherSegmentBus(const void *A, const void *B);
