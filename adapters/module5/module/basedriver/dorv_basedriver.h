// The 40-gigabit module's road through the host's base driver in driverless
// mode: the driver's status byte, readiness waits and feature block, the
// execution of one admin command and the read of its descriptor, and the
// NVM operations that go to the driver as NVM requests.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "kephandle.h"
#include "kepstatus.h"

// Base-driver NVM transaction types as the module passes them.
#define DORV_BD_TRANSACTION_START 0u
#define DORV_BD_TRANSACTION_CONTINUE 1u
#define DORV_BD_TRANSACTION_END 2u
#define DORV_BD_TRANSACTION_SINGLE 3u
#define DORV_BD_TRANSACTION_CHECKSUM 4u
#define DORV_BD_TRANSACTION_ERASE 5u
// Admin-channel reads that query the driver itself (type 8, the query code
// in the request's offset): the status byte and the 16-byte feature block.
#define DORV_BD_TRANSACTION_QUERY 8u
#define DORV_BD_QUERY_STATUS 0xFFFEu
#define DORV_BD_QUERY_FEATURES 0xFFFDu
#define DORV_BD_FEATURES_SIZE 16u

// Busy retry rule of the NVM requests: 1,800 waits of 100 ms.
#define DORV_BD_BUSY_RETRIES 1800u
#define DORV_BD_BUSY_WAIT_US 100000u

// Pieces of the NVM requests and the readiness waits between them: after a
// module, a word or a checksum; between 4 KB pages; in word-by-word writing.
#define DORV_BD_PAGE_BYTES 4096u
#define DORV_BD_LONG_WAIT_MS 180000u
#define DORV_BD_LONG_STEP_US 100000u
#define DORV_BD_PAGE_WAIT_MS 4000u
#define DORV_BD_PAGE_STEP_US 20000u
#define DORV_BD_WORD_STEP_US 1000u

// Descriptor kinds of _KepDorvBaseDriverGetDescriptor.
#define DORV_BD_DESCRIPTOR_WRITE_BACK 1u
#define DORV_BD_DESCRIPTOR_EVENT 2u

// Runs Send until it answers anything but busy, waiting WaitUs between
// tries, at most Retries more times.
template <typename Request>
KEP_STATUS _KepDorvBaseDriverRetryBusyEvery(uint32_t Retries, uint32_t WaitUs, Request &&Send)
{
    KEP_STATUS status = Send();
    for (uint32_t attempt = 0; status == KEP_STATUS_FLASH_BUSY && attempt < Retries; attempt++) {
        KepDelayMicroseconds(WaitUs);
        status = Send();
    }
    return status;
}
// The busy retry rule of the NVM requests.
template <typename Request> KEP_STATUS _KepDorvBaseDriverRetryBusy(Request &&Send)
{
    return _KepDorvBaseDriverRetryBusyEvery(DORV_BD_BUSY_RETRIES, DORV_BD_BUSY_WAIT_US, Send);
}

[[nodiscard]] KEP_STATUS _KepDorvBaseDriverGetDriverStatus(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWaitForDriverReadiness(KEP_ADAPTER_HANDLE Handle, uint32_t TotalMs,
                                                                  uint32_t StepUs);
// Slot 395: First receives the 16-byte block, Second is the in/out size (uint32_t).
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverGetDriverFeatures(KEP_ADAPTER_HANDLE Handle, void *Features,
                                                             void *Size);
// Length: in the block's size, out the descriptor and data length read.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverGetDescriptor(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode, uint32_t Kind,
                                                         uint8_t *Block, uint32_t *Length);

// ---- Shadow RAM (slots 102-107) -------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                              uint32_t Count, uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWriteShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                                  uint32_t Count, uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverVerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);

// ---- Flash (slots 122, 144-147, 149, 169, 170) ------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
// Slot 122 on SPI-controller devices: in debug flash mode the size is found
// once by the halving search of 1-byte reads through the driver.
[[nodiscard]] KEP_STATUS _KepYthBaseDriverDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepYthBaseDriverGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                          KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                           uint32_t Offset, void *Buffer, uint32_t Length);
// Ends the driver's open write transaction of a module.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverStopTransaction(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool Write);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);

// ---- Writes: the Shadow RAM image and flash modules (slots 113, 157) ---------------------
// Slot 113: DoNotCarryMacs keeps the image's MAC addresses; the second flag
// is the slot's pointer-carry flag, which this road does not use.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWriteSharedEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                                  uint32_t WordCount, uint8_t DoNotCarryMacs,
                                                                  uint8_t DoNotCarryPointers, uint16_t *DeviceCopy);
// Slot 157: the update with preservation mode 2.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                             uint32_t Offset, void *Data, uint32_t Length);
// (_KepDorvBaseDriverUpdateFlashModuleEx: dorv_nvm_update.h.)
// The module update of the road the adapter is on: slot 157 of the base-driver
// table in driverless mode, of the own-driver table otherwise.
[[nodiscard]] KEP_STATUS _KepDorvUpdateFlashModuleOfRoad(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                         uint32_t Offset, void *Data, uint32_t Length);
// 0 or KEP_STATUS_FLASH_NOT_ERASED.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverEraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId);
// Whole modules only: Size must be the module's size.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                            uint32_t Preservation, uint32_t Offset, void *Data,
                                                            uint32_t Size);
