// The 40-gigabit module map as data: one row per module id, resolved for a
// device (MAC type, PCI device and revision, flat or structured NVM, a
// running structure transition, the NVM map version).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// What the map depends on.
typedef struct {
    uint64_t MacType;
    uint16_t DeviceId;
    uint8_t RevisionId;
    bool Flat;               // the device's NVM is flat
    bool Transition;         // a flat/structured transition runs
    uint32_t MapVersion;     // 0 when unreadable
} DORV_NVM_MAP_FACTS;

// How a module's size is found.
#define DORV_MODULE_SIZE_FIXED 0u     // Size bytes
#define DORV_MODULE_SIZE_WORD 1u      // Shadow RAM word SizeWord times 4 KB
#define DORV_MODULE_SIZE_UNKNOWN 2u   // not defined: the output is left as the caller set it

#define DORV_MODULE_NO_POINTER 0xFFFFu
#define DORV_MODULE_NO_FPA 0xFFFFu

// One module resolved for a device.
typedef struct {
    uint32_t ModuleId;
    uint32_t Pointer;    // Shadow RAM pointer word, DORV_MODULE_NO_POINTER for none
    uint32_t SizeKind;   // DORV_MODULE_SIZE_*
    uint32_t Size;
    uint32_t SizeWord;
    uint32_t Fpa;        // module id of its free provision area, DORV_MODULE_NO_FPA for none
    bool Signed;
} DORV_NVM_MODULE;

// The facts of the adapter's own NVM (reads the control word on the second
// generation; the map version when the map needs it).
void _KepDorvGatherNvmMapFacts(KEP_ADAPTER_HANDLE Handle, DORV_NVM_MAP_FACTS *Facts);
// False for ids without an entry.
bool _KepDorvResolveModule(const DORV_NVM_MAP_FACTS *Facts, uint32_t ModuleId, DORV_NVM_MODULE *Module);
// Support of a module id (the rules beyond the map read adapter-module queries).
bool _KepDorvIsModuleSupportedFor(KEP_ADAPTER_HANDLE Handle, const DORV_NVM_MAP_FACTS *Facts, uint32_t ModuleId);
