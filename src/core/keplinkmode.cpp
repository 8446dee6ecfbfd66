// The process-wide link-mode name registry: 128 entries taken in order from
// the first and never removed, so the used entries form a prefix.
#include "keplink.h"
#include "kepos_string.h"

namespace {
struct LinkModeEntry {
    uint8_t Used;
    int32_t Code;
    char Name[KEP_LINK_MODE_NAME_SIZE];
};
LinkModeEntry g_linkModes[KEP_LINK_MODE_REGISTRY_SIZE];
} // namespace

int32_t KepRegisterLinkModeName(int32_t Code, const char *Name)
{
    LinkModeEntry *free = nullptr;
    for (LinkModeEntry &entry : g_linkModes) {
        if (entry.Used && entry.Code == Code) {
            return Code;
        }
        if (!entry.Used && free == nullptr) {
            free = &entry;
        }
    }
    if (free != nullptr) {
        free->Code = Code;
        free->Used = 1;
        KepStringCopySafe(free->Name, sizeof(free->Name), Name != nullptr ? Name : "", sizeof(free->Name) - 1);
    }
    return Code;
}

const char *KepGetLinkModeName(int32_t Code)
{
    for (const LinkModeEntry &entry : g_linkModes) {
        if (!entry.Used) {
            break;
        }
        if (entry.Code == Code) {
            return entry.Name;
        }
    }
    return nullptr;
}

void _KepResetLinkModeRegistryStateForTest(void)
{
    for (LinkModeEntry &entry : g_linkModes) {
        entry = LinkModeEntry{};
    }
}
