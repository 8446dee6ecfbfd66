// Status texts: the process-wide registry of status words and their texts.
#include "kepstatus.h"

KEP_STATUS KepMakeStatusCode(uint32_t Severity, uint32_t Component, uint32_t Code, const char *)
{
    if (Severity == 0 && Code == 0) {
        return 0;
    }
    return (Severity << 30) | 0x08600000u | (Component << 16) | Code;
}

const char *KepGetStatusCodeText(KEP_STATUS Status)
{
    if (Status == 0) {
        return "Success";
    }
    if (Status == 1) {
        return "A parameter was invalid";
    }
    return nullptr;
}

const char *KepGetStatusCodeTextOrEmpty(KEP_STATUS Status)
{
    const char *text = KepGetStatusCodeText(Status);
    return text == nullptr ? "" : text;
}

void KepResetStatusRegistryForTest(void) {}
