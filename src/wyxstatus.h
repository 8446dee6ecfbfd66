// Status words of the image helpers: severity 3 (error), component 0x0E, so
// every failure reads 0xC86Exxxx. WyxMakeStatus builds the word through
// KepMakeStatusCode, which registers the code's text the first time.
#pragma once

#include <cstdint>

#include "kepstatus.h"

#define WYX_CODE_INVALID_ADAPTER 0x0001u
#define WYX_CODE_UNSUPPORTED_FEATURE 0x0003u
#define WYX_CODE_RESOURCE_ALLOCATION 0x0004u
#define WYX_CODE_BAD_PARAMETER 0x0005u
#define WYX_CODE_WYX_ERROR 0x0006u
#define WYX_CODE_EEPROM_READ_FAILED 0x2000u
#define WYX_CODE_EEPROM_WRITE_FAILED 0x2001u
#define WYX_CODE_BAD_EEPROM_IMAGE 0x2002u
#define WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS 0x2003u
#define WYX_CODE_FLASH_UNSUPPORTED 0x3000u
#define WYX_CODE_FLASH_OPERATION_FAILED 0x3001u
#define WYX_CODE_OPROM_AREA_UNSUPPORTED 0x3003u
#define WYX_CODE_FLASH_AUTHENTICATION_FAILED 0x3004u
#define WYX_CODE_INVALID_FIRMWARE_IMAGE 0x5000u
#define WYX_CODE_FIRMWARE_IMAGE_TOO_BIG 0x5001u
#define WYX_CODE_FIRMWARE_ACCESS_DISABLED 0x5002u
#define WYX_CODE_ADAPTER_NOT_SUPPORTED 0x5003u
#define WYX_CODE_INVALID_ISCSI_CONFIG 0x5004u
#define WYX_CODE_INVALID_FLB_FORMAT 0x5007u

#define WYX_STATUS(code) (0xC86E0000u | (code))

// One row of the image helpers' status table.
typedef struct {
    uint32_t Code;
    const char *Text;
} WYX_STATUS_TEXT;

// The table of codes and texts, in code order, and its row count.
extern const WYX_STATUS_TEXT WyxStatusTexts[];
extern const uint32_t WyxStatusTextCount;

// The status of a code of the table (registering its text); a code outside
// the table is made with the text "WYX error".
[[nodiscard]] KEP_STATUS WyxMakeStatus(uint32_t Code);
