// Flash image updates of the integrated-NVM generations (MAC ids 70 and
// 72), whose firmware owns the flash: the whole-flash erase with its
// fallbacks, the raw image write, region writes that refuse to touch the
// firmware module, single-module writes and updates with the firmware
// authentication handshake, the protected write of a combined image, the
// shared write that adds the Shadow RAM portion, and the verification of a
// written flash against an image.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Registers and bits --------------------------------------------------------------------

// The firmware update status register: bit 29 the last update is done (and
// before a new one: the previous one succeeded), bit 30 the image was
// rejected, bit 31 start an update.
#define OLVI_REGISTER_FW_UPDATE 0x12108u
#define OLVI_FW_UPDATE_DONE 0x20000000u
#define OLVI_FW_UPDATE_REJECTED 0x40000000u
#define OLVI_FW_UPDATE_START 0x80000000u
// The authentication wait: a pause after the start, then up to 25 polls
// 200 ms apart.
#define OLVI_FW_UPDATE_START_WAIT_MS 200u
#define OLVI_FW_UPDATE_POLLS 25u
#define OLVI_FW_UPDATE_POLL_MS 200u

// EECD bit 26: the previous EEPROM dump has completed.
#define OLVI_EECD_DUMP_DONE 0x4000000u
// Cleared before the FLSW whole-erase retry.
#define OLVI_REGISTER_FLASH_ERASE_CONTROL 0x12044u
#define OLVI_FLASH_ERASE_CONTROL_BIT19 0x80000u

// ---- Image-write flags ---------------------------------------------------------------------

#define OLVI_IMAGE_WRITE_ERASED 0x1u       // the flash is already erased: skip the erase
#define OLVI_IMAGE_WRITE_MAC_ADDRESSES 0x2u // write the image's MAC addresses
#define OLVI_IMAGE_WRITE_KEEP_OPTION_ROM 0x4u

// ---- Layout --------------------------------------------------------------------------------

// Everything below this offset (the two Shadow RAM banks) is protected from
// region writes.
#define OLVI_PROTECTED_REGION_END 0x2000u
// Word 0x29 of a firmware module: the mDNS area's size behind it.
#define OLVI_FIRMWARE_WORD_MDNS_SIZE 0x29u
// Words of the Shadow RAM the verification reads for the areas it skips.
#define OLVI_VERIFY_WORD_SKIP_AREA 0x2Fu   // 1,024 bytes from twice its value
#define OLVI_VERIFY_WORD_ALT_MAC 0x37u     // 6 bytes from twice its value
#define OLVI_VERIFY_SKIP_AREA_BYTES 1024u
#define OLVI_VERIFY_ALT_MAC_BYTES 6u
// The bank control word of the device's flash, as a byte offset.
#define OLVI_VERIFY_BANK_CONTROL_OFFSET 0x24u
// Progress is reported at indices and offsets that are multiples of this.
#define OLVI_VERIFY_PROGRESS_STEP 1000u

// The status the firmware module write refuses with while the previous
// EEPROM dump has not completed: the firmware is still busy with the NVM.
#define OLVI_STATUS_EEPROM_DUMP_PENDING KEP_STATUS_FLASH_BUSY

// ---- Erase and raw writes ------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70EraseFlashmage(KEP_ADAPTER_HANDLE Handle);
// Flags: OLVI_IMAGE_WRITE_*; the MAC-address bit is required.
[[nodiscard]] KEP_STATUS _KepQ70WriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
// The WriteFlashImage slot: the raw write with the MAC-address flag.
[[nodiscard]] KEP_STATUS _KepQ70WriteFlashImageDefault(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                       KEP_PROGRESS_CALLBACK Progress);

// ---- Region writes that keep off the firmware ----------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70WriteFlashRegionProtected(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                          uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQ71WriteFlashRegionProtected(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                          uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);

// ---- Modules and the firmware authentication -----------------------------------------------

// Writes one module at TargetOffset; a firmware module (21, 37) is written
// into the free area and authenticated by the device.
[[nodiscard]] KEP_STATUS _KepQ70WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t TargetOffset,
                                                 void *Data, uint32_t Length);
// Offset: inside the module; above 0 the rest of the module is kept.
[[nodiscard]] KEP_STATUS _KepQ70UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                  void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepQ71UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                  void *Data, uint32_t Length);

// ---- Combined images -----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                           uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQ71WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                           uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQ70WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                        uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQ71WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                        uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);

// ---- Verification --------------------------------------------------------------------------

// The VerifyFlash slot (FlashOffset is not used: the whole image is
// compared). *MismatchOffset (optional) receives the failing flash offset
// or word number.
[[nodiscard]] KEP_STATUS _KepQ70VerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t FlashOffset, void *Image,
                                            uint32_t Length, uint32_t *MismatchOffset,
                                            KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQ71VerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t FlashOffset, void *Image,
                                            uint32_t Length, uint32_t *MismatchOffset,
                                            KEP_PROGRESS_CALLBACK Progress);
