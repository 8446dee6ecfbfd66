// Status texts: the process-wide registry of status words and their texts.
//
// The registry is a fixed table of KEP_STATUS_REGISTRY_SIZE entries whose
// used entries always form a prefix. Its first KEP_STATUS_PREFILLED_COUNT
// entries are constant-initialised from the pre-filled rows of
// kepstatuses.inc, so they are in place before any code runs; the image
// helpers register more as they make their statuses. No operation allocates
// and none takes a lock: both tools use the registry from their single
// thread.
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

// The pre-filled rows, in table order. One status appears on two
// neighbouring rows; lookups find the first.
constexpr KEP_STATUS_TEXT_ROW kPrefilledRows[] = {
#define KEP_STATUS_ROW(Name, Value, Text) {Name, Text},
#define KEP_STATUS_TEXT_AGAIN(Name, Text) {Name, Text},
#define KEP_STATUS_MADE_ROW(Name, Value, Text)
#include "kepstatuses.inc"
#undef KEP_STATUS_ROW
#undef KEP_STATUS_TEXT_AGAIN
#undef KEP_STATUS_MADE_ROW
};

static_assert(std::size(kPrefilledRows) == KEP_STATUS_PREFILLED_COUNT);

// Every name of the list with its value, for the checks below.
struct KEP_STATUS_NAMED_VALUE {
    const char *Name;
    KEP_STATUS Value;
};

constexpr KEP_STATUS_NAMED_VALUE kNamedStatuses[] = {
#define KEP_STATUS_ROW(Name, Value, Text) {#Name, Name},
#define KEP_STATUS_TEXT_AGAIN(Name, Text)
#define KEP_STATUS_MADE_ROW(Name, Value, Text) {#Name, Name},
#include "kepstatuses.inc"
#undef KEP_STATUS_ROW
#undef KEP_STATUS_TEXT_AGAIN
#undef KEP_STATUS_MADE_ROW
};

constexpr bool StartsWith(const char *Text, const char *Prefix)
{
    for (; *Prefix != '\0'; Text++, Prefix++) {
        if (*Text != *Prefix) {
            return false;
        }
    }
    return true;
}

// The component a name's prefix stands for, 0 for an unknown prefix.
constexpr uint32_t ComponentOfName(const char *Name)
{
    if (StartsWith(Name, "KEP_STATUS_")) {
        return KEP_COMPONENT_ACCESS_LAYER;
    }
    if (StartsWith(Name, "BROX_STATUS_")) {
        return KEP_COMPONENT_DIAGNOSTICS;
    }
    if (StartsWith(Name, "QEL_STATUS_")) {
        return KEP_COMPONENT_CONSOLE;
    }
    if (StartsWith(Name, "WYX_STATUS_")) {
        return KEP_COMPONENT_IMAGE_HELPERS;
    }
    return 0;
}

// Each value follows the scheme, with the component its name's prefix says.
constexpr bool EveryValueFollowsTheScheme()
{
    for (const KEP_STATUS_NAMED_VALUE &row : kNamedStatuses) {
        if ((row.Value & 0x3FF00000u) != KEP_STATUS_FACILITY ||
            ((row.Value >> 16) & 0x0Fu) != ComponentOfName(row.Name)) {
            return false;
        }
    }
    return true;
}

// No two names share a value.
constexpr bool NoValueIsNamedTwice()
{
    for (size_t i = 0; i < std::size(kNamedStatuses); i++) {
        for (size_t j = i + 1; j < std::size(kNamedStatuses); j++) {
            if (kNamedStatuses[i].Value == kNamedStatuses[j].Value) {
                return false;
            }
        }
    }
    return true;
}

static_assert(EveryValueFollowsTheScheme(), "a status value breaks the scheme or its name's prefix");
static_assert(NoValueIsNamedTwice(), "two status names share one value");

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
    KEP_STATUS status = (Severity << 30) | KEP_STATUS_FACILITY | (Component << 16) | Code;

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
