// Status words of the image helpers: severity 3 (error), component 0x0E, so
// every failure reads 0xC86Exxxx. WyxMakeStatus builds the word through
// KepMakeStatusCode, which registers the code's text the first time.
#pragma once

#include <cstdint>

#include "kepstatus.h"

// The code (bits 15-0) of each image helper status of kepstatuses.inc.
inline constexpr uint32_t WYX_CODE_INVALID_ADAPTER = WYX_STATUS_INVALID_ADAPTER & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_UNSUPPORTED_FEATURE = WYX_STATUS_UNSUPPORTED_FEATURE & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_RESOURCE_ALLOCATION = WYX_STATUS_RESOURCE_ALLOCATION & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_BAD_PARAMETER = WYX_STATUS_BAD_PARAMETER & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_WYX_ERROR = WYX_STATUS_WYX_ERROR & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_EEPROM_READ_FAILED = WYX_STATUS_EEPROM_READ_FAILED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_EEPROM_WRITE_FAILED = WYX_STATUS_EEPROM_WRITE_FAILED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_BAD_EEPROM_IMAGE = WYX_STATUS_BAD_EEPROM_IMAGE & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS = WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_FLASH_UNSUPPORTED = WYX_STATUS_FLASH_UNSUPPORTED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_FLASH_OPERATION_FAILED = WYX_STATUS_FLASH_OPERATION_FAILED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_OPROM_AREA_UNSUPPORTED = WYX_STATUS_OPROM_AREA_UNSUPPORTED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_FLASH_AUTHENTICATION_FAILED = WYX_STATUS_FLASH_AUTHENTICATION_FAILED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_INVALID_FIRMWARE_IMAGE = WYX_STATUS_INVALID_FIRMWARE_IMAGE & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_FIRMWARE_IMAGE_TOO_BIG = WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_FIRMWARE_ACCESS_DISABLED = WYX_STATUS_FIRMWARE_ACCESS_DISABLED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_ADAPTER_NOT_SUPPORTED = WYX_STATUS_ADAPTER_NOT_SUPPORTED & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_INVALID_ISCSI_CONFIG = WYX_STATUS_INVALID_ISCSI_CONFIG & 0xFFFFu;
inline constexpr uint32_t WYX_CODE_INVALID_FLB_FORMAT = WYX_STATUS_INVALID_FLB_FORMAT & 0xFFFFu;

// One row of the image helpers' status table.
typedef struct {
    uint32_t Code;
    const char *Text;
} WYX_STATUS_TEXT;

// The table of codes and texts, in code order (the image helper rows of
// kepstatuses.inc), and its row count.
extern const WYX_STATUS_TEXT WyxStatusTexts[];
extern const uint32_t WyxStatusTextCount;

// The status of a code of the table (registering its text); a code outside
// the table is made with the text "WYX error".
[[nodiscard]] KEP_STATUS WyxMakeStatus(uint32_t Code);
