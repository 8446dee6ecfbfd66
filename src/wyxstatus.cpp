// The image helpers' status codes and their registered texts.
#include "wyxstatus.h"

const WYX_STATUS_TEXT WyxStatusTexts[] = {
    {WYX_CODE_INVALID_ADAPTER, "Invalid adapter selected"},
    {WYX_CODE_UNSUPPORTED_FEATURE, "Unsupported feature"},
    {WYX_CODE_RESOURCE_ALLOCATION, "Resource allocation failure"},
    {WYX_CODE_BAD_PARAMETER, "Bad parameter"},
    {WYX_CODE_WYX_ERROR, "WYX error"},
    {WYX_CODE_EEPROM_READ_FAILED, "EEPROM read failed"},
    {WYX_CODE_EEPROM_WRITE_FAILED, "EEPROM write failed"},
    {WYX_CODE_BAD_EEPROM_IMAGE, "Bad EEPROM Image"},
    {WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS, "EEPROM word out of bounds"},
    {WYX_CODE_FLASH_UNSUPPORTED, "Flash is unsupported"},
    {WYX_CODE_FLASH_OPERATION_FAILED, "Flash operation failed"},
    {WYX_CODE_OPROM_AREA_UNSUPPORTED, "Option ROM area in the flash is not supported for this device"},
    {WYX_CODE_FLASH_AUTHENTICATION_FAILED, "FLASH image authentication failed"},
    {WYX_CODE_INVALID_FIRMWARE_IMAGE, "Invalid flash firmware image"},
    {WYX_CODE_FIRMWARE_IMAGE_TOO_BIG, "Flash firmware image too big"},
    {WYX_CODE_FIRMWARE_ACCESS_DISABLED, "Flash firmware access disabled"},
    {WYX_CODE_ADAPTER_NOT_SUPPORTED, "Adapter not supported by flash firmware"},
    {WYX_CODE_INVALID_ISCSI_CONFIG, "Invalid iSCSI boot configuration"},
    {WYX_CODE_INVALID_FLB_FORMAT, "Invalid FLB File Format"},
};

const uint32_t WyxStatusTextCount = sizeof(WyxStatusTexts) / sizeof(WyxStatusTexts[0]);

KEP_STATUS WyxMakeStatus(uint32_t Code)
{
    const char *text = "WYX error";
    for (uint32_t i = 0; i < WyxStatusTextCount; i++) {
        if (WyxStatusTexts[i].Code == Code) {
            text = WyxStatusTexts[i].Text;
            break;
        }
    }
    return KepMakeStatusCode(KEP_SEVERITY_ERROR, KEP_COMPONENT_IMAGE_HELPERS, Code, text);
}
