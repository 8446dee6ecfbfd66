// The J63 update road of the 10-gigabit module: pending updates and their
// revert, the preparation of an update (image check, package data and the
// component table), the erase and the page writes of a module into its
// inactive bank, the whole-image write with its activation, verification,
// the reset level the firmware asked for and the NVM sanitize operation.
// Each routine keeps the argument list of the operation slot it serves.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepprepareupdate.h"
#include "kepstatus.h"

// ---- Update flags (the update library's word for prepare, write and rollback) -----------
#define TESK_J63_UPDATE_SKIP_OROM 0x4u             // leave the option ROM out
#define TESK_J63_UPDATE_SKIP_IMAGE_CHECK 0x20u     // the prepare step does not check the image
#define TESK_J63_UPDATE_EMPR_ALLOWED 0x80u         // the firmware may apply the update with an EMP reset
#define TESK_J63_UPDATE_NO_RESET 0x200u            // write-activate: the update waits without a reset
#define TESK_J63_UPDATE_PERST 0x400u               // write-activate: a PCIe reset applies it
#define TESK_J63_UPDATE_SKIP_NETLIST 0x800u        // leave the netlist out
#define TESK_J63_UPDATE_ACTIVATE_NVM 0x1000u
#define TESK_J63_UPDATE_ACTIVATE_OROM 0x2000u
#define TESK_J63_UPDATE_ACTIVATE_NETLIST 0x4000u
#define TESK_J63_UPDATE_ACTIVATE_ANY 0x7000u
#define TESK_J63_UPDATE_NO_ACTIVATION 0x8000u      // do not activate
#define TESK_J63_UPDATE_REVERT 0x10000u            // revert to the previous image
#define TESK_J63_UPDATE_NO_ACTIVATION_RESET 0x20000u // a shared image write ends after write-activate
#define TESK_J63_UPDATE_REVERT_PENDING 0x40000u    // revert a pending update before updating
#define TESK_J63_UPDATE_UNIFIED 0x400000u          // pass package data and the component table

// ---- Pending-update mask -----------------------------------------------------------------
#define TESK_J63_PENDING_OROM 0x80000u
#define TESK_J63_PENDING_NETLIST 0x100000u
#define TESK_J63_PENDING_NVM 0x200000u

// ---- Pending updates, revert and preparation --------------------------------------------

// Mask: a uint32_t the pending bits are ORed into.
[[nodiscard]] KEP_STATUS _KepJ63IsPendingUpdate(KEP_ADAPTER_HANDLE Handle, void *Mask);
[[nodiscard]] KEP_STATUS _KepJ63CheckAndPerformRollback(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
// Package: a KEP_PREPARE_PACKAGE of PackageSize bytes (used with the
// unified-update flag only).
[[nodiscard]] KEP_STATUS _KepJ63PrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t PackageSize,
                                              void *Image, uint32_t ImageSize, uint8_t CheckImage, uint32_t Flags);

// ---- Module erase and writes ---------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepJ63EraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
// The page writer: Length points at the byte count to write from Data.
[[nodiscard]] KEP_STATUS _KepJ63WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Data,
                                                 uint32_t *Length, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepJ63UpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                    void *Data, uint32_t Length, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepJ63WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                        uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);

// ---- Verification, reset level and sanitize ---------------------------------------------

[[nodiscard]] KEP_STATUS _KepJ63VerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                          uint32_t *FailedModule, uint32_t *MismatchOffset,
                                          KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ63GetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *Level);
[[nodiscard]] KEP_STATUS _KepJ63IsResetRestrictionSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS _KepJ63IsNvmUnifiedUpdateSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
// The slot's byte argument is not used by the J63.
[[nodiscard]] KEP_STATUS _KepJ63SanitizeOperate(KEP_ADAPTER_HANDLE Handle, uint8_t Operation);
