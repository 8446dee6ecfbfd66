// The register-script list of an adapter node: lines appended at the tail
// and freed together.
#include "broxdiag_script.h"

#include "kepos_debug.h"
#include "kepos_memory.h"

KEP_STATUS _BroxAddRegisterScriptLine(BROX_ADAPTER_NODE *Node, uint32_t Operation, uint32_t MemoryKind,
                                      uint32_t Offset, uint32_t Value, uint32_t Mask, uint32_t LineNumber)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *line = static_cast<BROX_REGISTER_SCRIPT_LINE *>(KEP_ALLOCATE(sizeof(BROX_REGISTER_SCRIPT_LINE)));
    if (line == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    BROX_REGISTER_SCRIPT_LINE **tail = &Node->RegisterScript;
    while (*tail != nullptr) {
        tail = &(*tail)->Next;
    }
    *tail = line;
    KepDebugPrint(0x100000u, "Adding Line %3d) %d, %d, 0x%x, 0x%x, Mask 0x%x\n", LineNumber, Operation, MemoryKind,
                  Offset, Value, Mask);
    line->Operation = Operation;
    line->MemoryKind = MemoryKind;
    line->Offset = Offset;
    line->Value = Value;
    line->Mask = Mask;
    line->LineNumber = LineNumber;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxFreeRegisterScript(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_SUCCESS;
    }
    BROX_REGISTER_SCRIPT_LINE *line = Node->RegisterScript;
    while (line != nullptr) {
        BROX_REGISTER_SCRIPT_LINE *next = line->Next;
        KEP_FREE(line);
        line = next;
    }
    Node->RegisterScript = nullptr;
    return KEP_SUCCESS;
}
