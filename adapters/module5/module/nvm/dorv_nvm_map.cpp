// The 40-gigabit module map: the rows of the module table and the device
// rules that refine them, and which module ids a device supports.
#include "dorv_nvm_map.h"

#include "dorv_i.h"
#include "dorv_nvm_layout.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {

// Signed column of the table.
enum Signing : uint8_t { kNever, kAlways, kOnGeneration1, kOnGeneration2 };

struct Row {
    uint8_t id;
    uint16_t pointer;
    uint32_t sizeKind;
    uint32_t size; // bytes, or the size word
    uint16_t fpa;
    Signing signing;
};

constexpr uint16_t kNone = DORV_MODULE_NO_POINTER;
constexpr uint16_t kNoFpa = DORV_MODULE_NO_FPA;
constexpr uint32_t kFixed = DORV_MODULE_SIZE_FIXED;
constexpr uint32_t kWord = DORV_MODULE_SIZE_WORD;
constexpr uint32_t kSmall = 0x2000;
constexpr uint32_t kLargeGeneration2 = 0x138000;
constexpr uint32_t kLargeOthers = 0x122000;
constexpr uint32_t kOptionRomTransitionSize = 0x96000;
constexpr uint32_t kNvmBankTransitionSize = 0x1F9000;

// The rows before the device rules (those rows whose cells depend on the
// device carry the value of the most common case and are refined below).
constexpr Row kRows[] = {
    {0, kNone, kFixed, DORV_SR_BANK_SIZE, kNoFpa, kNever},
    {1, 0x03, kFixed, kSmall, 31, kOnGeneration1},
    {2, 0x04, kFixed, kSmall, 31, kOnGeneration1},
    {3, 0x09, kFixed, kSmall, 31, kNever},
    {5, 0x0E, kFixed, kSmall, 31, kNever},
    {6, 0x0F, kFixed, kSmall, 31, kNever},
    {7, 0x05, kFixed, 0, 30, kAlways},
    {8, 0x0C, kFixed, kLargeOthers, 30, kAlways},
    {9, 0x4F, kFixed, 0x20000, 32, kNever},
    {10, 0x53, kFixed, kSmall, 31, kNever},
    {11, 0x3D, kFixed, kSmall, 31, kNever},
    {12, 0x4D, kFixed, 0x20000, 32, kNever},
    {14, 0x42, kWord, 0x43, 14, kAlways},
    {16, 0x04, kFixed, kSmall, 31, kOnGeneration2},
    {17, 0x54, kFixed, kSmall, 31, kOnGeneration2},
    {18, 0x56, kFixed, kSmall, 31, kOnGeneration2},
    {19, 0x57, kFixed, kSmall, 31, kOnGeneration2},
    {20, 0x70, kFixed, 0x1000, 34, kNever},
    {21, 0x0B, kFixed, kLargeOthers, 30, kAlways},
    {30, 0x40, kWord, 0x41, kNoFpa, kNever},
    {31, 0x46, kWord, 0x47, kNoFpa, kNever},
    {32, 0x44, kWord, 0x45, kNoFpa, kNever},
    {33, 0x42, kWord, 0x43, kNoFpa, kNever},
    {34, 0x71, kWord, 0x51, kNoFpa, kNever},
    {35, 0x71, kWord, 0x72, kNoFpa, kNever},
    {39, kNone, kFixed, kSmall, 31, kAlways},
};

bool Generation1(const DORV_NVM_MAP_FACTS *F) { return F->MacType == KEP_MAC_TYPE_40G_GENERATION_1; }
bool Generation2(const DORV_NVM_MAP_FACTS *F) { return F->MacType == KEP_MAC_TYPE_40G_GENERATION_2; }
// PCI devices 0x15FF, 0x101F and 0x0DD2.
bool ThreeDevices(const DORV_NVM_MAP_FACTS *F)
{
    return F->DeviceId == 0x15FF || F->DeviceId == 0x101F || F->DeviceId == 0x0DD2;
}
// Module 7 lives in its own area (pointer 0x44): a flat NVM without a
// transition, or a structured one while a transition runs.
bool OptionRomInOwnArea(const DORV_NVM_MAP_FACTS *F) { return F->Flat != F->Transition; }
bool Module10AtPointer53(const DORV_NVM_MAP_FACTS *F)
{
    return (F->RevisionId == 1 && F->MapVersion > 0x100024) || (F->RevisionId == 0 && F->MapVersion > 0x100034);
}
bool Module11Present(const DORV_NVM_MAP_FACTS *F)
{
    return (F->RevisionId == 1 && F->MapVersion > 0x100024) || (F->RevisionId == 0 && F->MapVersion >= 0x100035);
}

void SetFixed(DORV_NVM_MODULE *M, uint32_t Size)
{
    M->SizeKind = DORV_MODULE_SIZE_FIXED;
    M->Size = Size;
}

// The device rules of the table.
void Refine(const DORV_NVM_MAP_FACTS *F, DORV_NVM_MODULE *M)
{
    const uint32_t large = Generation2(F) ? kLargeGeneration2 : kLargeOthers;
    switch (M->ModuleId) {
    case DORV_MODULE_OPTION_ROM:
        if (OptionRomInOwnArea(F)) {
            M->Pointer = 0x44;
            M->Fpa = DORV_MODULE_OPTION_ROM;
        }
        if (F->Flat && !F->Transition) {
            M->SizeKind = DORV_MODULE_SIZE_WORD;
            M->SizeWord = 0x45;
        } else if (!F->Flat && F->Transition) {
            SetFixed(M, kOptionRomTransitionSize);
        } else if (!F->Flat) {
            SetFixed(M, large);
        } else {
            M->SizeKind = DORV_MODULE_SIZE_UNKNOWN;
        }
        break;
    case DORV_MODULE_LARGE:
    case DORV_MODULE_EMP_IMAGE:
        SetFixed(M, large);
        break;
    case DORV_MODULE_9:
        if (ThreeDevices(F)) {
            M->Pointer = 0x52;
            SetFixed(M, 0x40000);
            M->Fpa = 34;
        }
        break;
    case DORV_MODULE_10:
        if (!Generation1(F) && !(Generation2(F) && Module10AtPointer53(F))) {
            M->Pointer = 0x3D;
        }
        break;
    case DORV_MODULE_11:
        if (Generation2(F) && !Module11Present(F)) {
            M->Pointer = DORV_MODULE_NO_POINTER;
        }
        break;
    case DORV_MODULE_NVM_BANK:
        if (!F->Flat && F->Transition) {
            SetFixed(M, kNvmBankTransitionSize);
        }
        break;
    case DORV_MODULE_PRESERVATION_RULES:
        M->Fpa = Generation1(F) ? 35 : 34;
        break;
    case 34:
        M->Pointer = ThreeDevices(F) ? 0x50 : 0x71;
        M->SizeWord = Generation2(F) ? 0x72 : 0x51;
        break;
    default:
        break;
    }
}
} // namespace

void _KepDorvGatherNvmMapFacts(KEP_ADAPTER_HANDLE Handle, DORV_NVM_MAP_FACTS *Facts)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    *Facts = {};
    Facts->MacType = adapter->MacType;
    Facts->DeviceId = adapter->DeviceId;
    Facts->RevisionId = adapter->RevisionId;
    Facts->Transition = _KepDorvHw(Handle)->nvm_structure_transition != 0;
    bool flat = false;
    (void)_KepDorvIsFlatNvm(Handle, &flat, nullptr, 0);
    Facts->Flat = flat;
    uint32_t map = 0;
    if (_KepDorvGetNvmMapVersion(Handle, &map, nullptr, nullptr, 0) == KEP_SUCCESS) {
        Facts->MapVersion = map;
    }
}

bool _KepDorvResolveModule(const DORV_NVM_MAP_FACTS *Facts, uint32_t ModuleId, DORV_NVM_MODULE *Module)
{
    for (const Row &row : kRows) {
        if (row.id != ModuleId) {
            continue;
        }
        *Module = {};
        Module->ModuleId = ModuleId;
        Module->Pointer = row.pointer;
        Module->SizeKind = row.sizeKind;
        Module->Size = row.sizeKind == kFixed ? row.size : 0;
        Module->SizeWord = row.sizeKind == kWord ? row.size : 0;
        Module->Fpa = row.fpa;
        Module->Signed = row.signing == kAlways || (row.signing == kOnGeneration1 && Generation1(Facts)) ||
                         (row.signing == kOnGeneration2 && Generation2(Facts));
        Refine(Facts, Module);
        return true;
    }
    return false;
}

bool _KepDorvIsModuleSupportedFor(KEP_ADAPTER_HANDLE Handle, const DORV_NVM_MAP_FACTS *F, uint32_t ModuleId)
{
    if (F->Flat && !F->Transition) {
        return ModuleId == DORV_MODULE_SHADOW_RAM || ModuleId == DORV_MODULE_OPTION_ROM ||
               ModuleId == DORV_MODULE_NVM_BANK;
    }
    if (!F->Flat && F->Transition) {
        return ModuleId == DORV_MODULE_SHADOW_RAM || ModuleId == DORV_MODULE_OPTION_ROM ||
               ModuleId == DORV_MODULE_NVM_BANK || ModuleId == DORV_MODULE_EMP_IMAGE ||
               ModuleId == DORV_MODULE_FPA_FIRST;
    }
    bool preservation = false;
    switch (ModuleId) {
    case 0: case 3: case 5: case 6: case 7: case 21: case 30: case 31: case 32: case 33:
        return true;
    case 1: case 2:
        return Generation1(F);
    case 8: case 10:
        return Generation2(F);
    case DORV_MODULE_9:
        return ThreeDevices(F) || F->DeviceId == 0x158A || F->DeviceId == 0x158B;
    case DORV_MODULE_11:
        return Generation1(F) || (Generation2(F) && ((F->RevisionId == 0 && F->MapVersion >= 0x100035) ||
                                                     (F->RevisionId == 1 && F->MapVersion >= 0x100025)));
    case DORV_MODULE_CONFIG_METADATA:
        if (_KepDorvIsAnvmSupportedByFw(Handle)) {
            return true;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "WARNING: FW do not support ANVM images - skipping Configuration Metadata module update.\n");
        return false;
    case 16: case 17: case 18: case 19:
        return Generation2(F) && F->MapVersion >= 0x100088;
    case DORV_MODULE_PRESERVATION_RULES:
        return _KepDorvIsPreservationRulesModuleSupported(Handle, &preservation) == KEP_SUCCESS && preservation;
    case 34:
        if (ThreeDevices(F) && !Generation2(F)) {
            return true;
        }
        return Generation2(F) && _KepDorvIsPreservationRulesModuleSupported(Handle, &preservation) == KEP_SUCCESS &&
               preservation;
    case 35:
        return Generation1(F) && _KepDorvIsPreservationRulesModuleSupported(Handle, &preservation) == KEP_SUCCESS &&
               preservation;
    case DORV_MODULE_RO_UPDATE: {
        if (!Generation1(F)) {
            return false;
        }
        uint32_t version = 0;
        if (_KepDorvReadFwVersionFromFlash(Handle, &version) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read flash module.\n");
            return false;
        }
        return version > 0x5FFFF;
    }
    default:
        return false;
    }
}
