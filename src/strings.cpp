// Status texts: the process-wide registry of status words and their texts.
//
// The registry is a fixed table of KEP_STATUS_REGISTRY_SIZE entries whose
// used entries always form a prefix. Its first KEP_STATUS_PREFILLED_COUNT
// entries are constant-initialised from status_texts.inc, so they are in
// place before any code runs; the image helpers register more as they make
// their statuses. No operation allocates and none takes a lock: both tools
// use the registry from their single thread.
#include <array>
#include <cstddef>

#include "kepstatus.h"

namespace {

struct KEP_STATUS_TEXT_ENTRY {
    uint8_t Used;
    KEP_STATUS Status;
    const char *Text;
};

struct KEP_STATUS_TEXT_ROW {
    KEP_STATUS Status;
    const char *Text;
};

// The pre-filled rows, in table order. 0xC86B6012 appears on two
// neighbouring rows; lookups find the first.
constexpr KEP_STATUS_TEXT_ROW kPrefilledRows[] = {
#include "status_texts.inc"
};

static_assert(std::size(kPrefilledRows) == KEP_STATUS_PREFILLED_COUNT);

using KEP_STATUS_REGISTRY = std::array<KEP_STATUS_TEXT_ENTRY, KEP_STATUS_REGISTRY_SIZE>;

constexpr KEP_STATUS_REGISTRY MakeInitialRegistry()
{
    KEP_STATUS_REGISTRY registry{};
    for (size_t i = 0; i < std::size(kPrefilledRows); i++) {
        registry[i] = {1, kPrefilledRows[i].Status, kPrefilledRows[i].Text};
    }
    return registry;
}

constinit KEP_STATUS_REGISTRY gStatusRegistry = MakeInitialRegistry();

} // namespace

KEP_STATUS KepMakeStatusCode(uint32_t Severity, uint32_t Component, uint32_t Code, const char *Text)
{
    if (Severity == 0 && Code == 0) {
        return 0;
    }
    KEP_STATUS status = (Severity << 30) | 0x08600000u | (Component << 16) | Code;

    // Every entry is compared, free ones included: the first registration
    // of a status wins, and a status already present is left as it is.
    KEP_STATUS_TEXT_ENTRY *firstFree = nullptr;
    for (KEP_STATUS_TEXT_ENTRY &entry : gStatusRegistry) {
        if (entry.Used == 0 && firstFree == nullptr) {
            firstFree = &entry;
        }
        if (entry.Status == status) {
            return status;
        }
    }
    // A full registry is not an error: the status only goes without text.
    if (firstFree != nullptr) {
        firstFree->Used = 1;
        firstFree->Status = status;
        firstFree->Text = Text;
    }
    return status;
}

const char *KepGetStatusCodeText(KEP_STATUS Status)
{
    if (Status == KEP_SUCCESS) {
        return "Success";
    }
    if (Status == KEP_INVALID_PARAMETER) {
        return "A parameter was invalid";
    }
    for (const KEP_STATUS_TEXT_ENTRY &entry : gStatusRegistry) {
        if (entry.Used == 0) {
            break;
        }
        if (entry.Status == Status) {
            return entry.Text;
        }
    }
    return nullptr;
}

const char *KepGetStatusCodeTextOrEmpty(KEP_STATUS Status)
{
    const char *text = KepGetStatusCodeText(Status);
    return text == nullptr ? "" : text;
}

bool KepGetStatusRegistryEntryForTest(uint32_t Index, KEP_STATUS *Status, const char **Text)
{
    if (Index >= KEP_STATUS_REGISTRY_SIZE || gStatusRegistry[Index].Used == 0) {
        return false;
    }
    *Status = gStatusRegistry[Index].Status;
    *Text = gStatusRegistry[Index].Text;
    return true;
}

void _KepResetStatusRegistryStateForTest(void)
{
    gStatusRegistry = MakeInitialRegistry();
}
