// The image helpers' status codes and their registered texts.
#include "wyxstatus.h"

const WYX_STATUS_TEXT WyxStatusTexts[] = {
#define KEP_STATUS_ROW(Name, Value, Text)
#define KEP_STATUS_TEXT_AGAIN(Name, Text)
#define KEP_STATUS_MADE_ROW(Name, Value, Text) {Value & 0xFFFFu, Text},
#include "kepstatuses.inc"
#undef KEP_STATUS_ROW
#undef KEP_STATUS_TEXT_AGAIN
#undef KEP_STATUS_MADE_ROW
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
