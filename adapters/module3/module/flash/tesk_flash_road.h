// What the J46 and J47 module update roads share: the record that tells one
// generation's road from the other's (bank size, the routine names its log
// lines carry, its module reader and writer, the statuses where the two
// differ), and the steps written once over it: cutting a module out of a
// combined image, reading a module, the partial-update merge, the loop that
// writes every module of an image, and the shadow RAM bytes-to-words
// conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_flash.h"

inline constexpr uint32_t kTeskFlashLog = 0x80000u;

// Flags of the image writes.
inline constexpr uint32_t TESK_IMAGE_FLAG_SKIP_ADDRESS_PRESERVATION = 0x2u; // bit 1
inline constexpr uint32_t TESK_IMAGE_FLAG_SKIP_OPTION_ROM = 0x4u;           // bit 2
inline constexpr uint32_t TESK_IMAGE_FLAG_SKIP_VALIDATION = 0x20u;          // bit 5

// Flags of the J47 image validation.
inline constexpr uint32_t TESK_VALIDATE_SECURITY_REVISION = 0x01u;
inline constexpr uint32_t TESK_VALIDATE_FPA_SIZE = 0x02u;
inline constexpr uint32_t TESK_VALIDATE_LAD_MODULE_ID = 0x04u;
inline constexpr uint32_t TESK_VALIDATE_MODULE_SIZE = 0x08u;
inline constexpr uint32_t TESK_VALIDATE_DEVICE_ID = 0x10u;
inline constexpr uint32_t TESK_VALIDATE_KEY = 0x20u;
inline constexpr uint32_t TESK_VALIDATE_ALL = 0x3Fu;

// Shadow RAM words the roads read.
inline constexpr uint32_t TESK_J47_WORD_FPA_POINTER = 64;
inline constexpr uint32_t TESK_J47_WORD_FPA_SIZE = 65;
inline constexpr uint32_t TESK_J47_WORD_CHECKSUM = 63;
inline constexpr uint32_t TESK_J47_WORD_PHY_VERSION = 25;
inline constexpr uint32_t TESK_J47_WORD_FLAGS = 16;
inline constexpr uint16_t TESK_J47_FLAGS_NO_OPTION_ROM = 0x0800u; // bit 11 of word 16

// The J47 SW_FW_SYNC marker of a module write in progress.
inline constexpr uint32_t TESK_J47_SYNC_WRITE_IN_PROGRESS = 0x200u; // bit 9

struct TESK_FLASH_ROAD {
    uint32_t BankBytes;                 // one shadow RAM bank
    const char *GetModuleName;          // names in the "Error: %s returned %x\n" lines
    const char *ReadModuleName;
    const char *UpdateModuleName;
    const char *WriteAllName;
    bool J47Layout;                     // module 7 switch in word 16, module 22 specials
    KEP_STATUS UnsupportedUpdateStatus; // KepUpdateFlashModule of an unsupported module
    bool ExtractionFailureNamesModule;  // the write-all loop answers base | module for both kinds
    // Reads Length bytes of flash from Offset.
    KEP_STATUS (*ReadFlash)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Length, uint8_t *Buffer);
    // Writes one whole module.
    KEP_STATUS (*WriteModule)(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data, uint32_t *Length);
};

extern const TESK_FLASH_ROAD kTeskJ46FlashRoad;
extern const TESK_FLASH_ROAD kTeskJ47FlashRoad;

// The module's place in a combined image.
[[nodiscard]] KEP_STATUS _KepTeskGetModuleFromComboImage(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle,
                                                         uint32_t Module, void *Image, uint32_t ImageSize,
                                                         void **ModuleStart, uint32_t *ModuleSize);
[[nodiscard]] KEP_STATUS _KepTeskReadFlashModule(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle,
                                                 uint32_t Module, uint32_t Offset, void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepTeskUpdateFlashModule(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle,
                                                   uint32_t Module, uint32_t Offset, void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepTeskWriteProtectedFlashImageEx(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle,
                                                            void *Image, uint32_t Size, uint32_t Flags,
                                                            KEP_PROGRESS_CALLBACK Progress);
// Every module the write-all loop would write, cut out of the image before
// anything is written: the loop's own failure for the first module that
// cannot be cut out (an empty pointer is no failure), else success.
[[nodiscard]] KEP_STATUS _KepTeskCheckComboImage(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle, void *Image,
                                                 uint32_t Size, uint32_t Flags);

// Little-endian bytes to words and back.
std::vector<uint16_t> _KepTeskBytesToWords(const uint8_t *Bytes, uint32_t Count);
void _KepTeskWordsToBytes(const std::vector<uint16_t> &Words, uint8_t *Bytes);
