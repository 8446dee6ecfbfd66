// Running a register script: each line read, compared, written or waited
// for in turn, a failing compare ending the run; and the bit routines the
// masked compares and writes use.
#include "broxdiag_engine.h"
#include "broxdiag_script.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "pci_i.h"

namespace {
struct MemoryKind {
    uint32_t Kind;
    const char *Name;
    uint32_t Width; // bits; 0: no access
};
constexpr MemoryKind kKinds[] = {
    {BROX_SCRIPT_MEMORY_CSR, "CSR", 32},     {BROX_SCRIPT_MEMORY_PHY, "PHY", 16},
    {BROX_SCRIPT_MEMORY_FIFO, "FIFO", 32},   {BROX_SCRIPT_MEMORY_EEPROM, "EEPROM", 16},
    {BROX_SCRIPT_MEMORY_FLASH, "FLASH", 8},  {BROX_SCRIPT_MEMORY_PCI, "PCI", 32},
    {BROX_SCRIPT_MEMORY_MSIX, "MSIX", 0},
};
constexpr MemoryKind kUnknown = {0, "Unknown", 0};

const MemoryKind &KindOf(uint32_t Kind)
{
    for (const MemoryKind &k : kKinds) {
        if (k.Kind == Kind) {
            return k;
        }
    }
    return kUnknown;
}

// Reads the location of a line; kinds without access leave *Value as it was.
void ReadLocation(BROX_ADAPTER_NODE *Node, const BROX_REGISTER_SCRIPT_LINE &Line, uint32_t *Value)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    switch (Line.MemoryKind) {
    case BROX_SCRIPT_MEMORY_CSR:
        (void)KepReadMacRegister32(handle, Line.Offset, Value);
        break;
    case BROX_SCRIPT_MEMORY_PHY: {
        uint16_t word = 0;
        (void)KepReadPhyRegister16Ex(handle, Line.Offset >> 16, Line.Offset & 0xFFFFu, &word);
        *Value = word;
        break;
    }
    case BROX_SCRIPT_MEMORY_FIFO:
        (void)KepReadFifo32(handle, Line.Offset, Value);
        break;
    case BROX_SCRIPT_MEMORY_EEPROM: {
        uint16_t word = 0;
        (void)KepReadEeprom16(handle, Line.Offset, &word);
        *Value = word;
        break;
    }
    case BROX_SCRIPT_MEMORY_FLASH: {
        uint8_t byte = 0;
        (void)KepReadFlash8(handle, Line.Offset, &byte);
        *Value = byte;
        break;
    }
    case BROX_SCRIPT_MEMORY_PCI:
        (void)KepReadPciConfigDword(Node->DeviceLocation, Line.Offset, Value);
        break;
    default:
        break;
    }
}

void WriteLocation(BROX_ADAPTER_NODE *Node, const BROX_REGISTER_SCRIPT_LINE &Line, uint32_t Value)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    switch (Line.MemoryKind) {
    case BROX_SCRIPT_MEMORY_CSR:
        (void)KepWriteMacRegister32(handle, Line.Offset, Value);
        break;
    case BROX_SCRIPT_MEMORY_PHY:
        (void)KepWritePhyRegister16Ex(handle, Line.Offset >> 16, Line.Offset & 0xFFFFu, static_cast<uint16_t>(Value));
        break;
    case BROX_SCRIPT_MEMORY_FIFO:
        (void)KepWriteFifo32(handle, Line.Offset, Value);
        break;
    case BROX_SCRIPT_MEMORY_EEPROM:
        (void)KepWriteEeprom16(handle, Line.Offset, static_cast<uint16_t>(Value));
        break;
    case BROX_SCRIPT_MEMORY_FLASH:
        (void)KepWriteFlash8(handle, Line.Offset, static_cast<uint8_t>(Value));
        break;
    case BROX_SCRIPT_MEMORY_PCI:
        (void)KepWritePciConfigDword(Node->DeviceLocation, Line.Offset, Value);
        break;
    default:
        break;
    }
}

bool HasAccess(uint32_t Kind) { return KindOf(Kind).Width != 0; }
} // namespace

bool _BroxCompareMaskedBits(uint32_t A, uint32_t B, uint32_t Mask, uint32_t Width)
{
    for (uint32_t bit = 0; bit < Width && bit < 32; bit++) {
        const uint32_t one = 1u << bit;
        if ((Mask & one) != 0 && ((A ^ B) & one) != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Bit %d mismatch error", bit);
            return false;
        }
    }
    return true;
}

uint32_t _BroxMergeMaskedBits(uint32_t Old, uint32_t New, uint32_t Mask, uint32_t Width)
{
    uint32_t merged = 0;
    for (uint32_t bit = 0; bit < Width && bit < 32; bit++) {
        const uint32_t one = 1u << bit;
        merged |= ((Mask & one) != 0 ? New : Old) & one;
    }
    return merged;
}

KEP_STATUS _BroxExecuteRegisterScript(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, uint32_t *ValueRead,
                                      uint32_t *FailingLine)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    uint32_t width = 0; // of the last location read: kinds without access keep it
    for (const BROX_REGISTER_SCRIPT_LINE *line = Node->RegisterScript; line != nullptr; line = line->Next) {
        const MemoryKind &kind = KindOf(line->MemoryKind);
        switch (line->Operation) {
        case BROX_SCRIPT_OP_READ:
        case BROX_SCRIPT_OP_COMPARE: {
            if (HasAccess(line->MemoryKind)) {
                ReadLocation(Node, *line, &value);
                width = kind.Width;
            }
            if (line->Operation == BROX_SCRIPT_OP_READ) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "Line %d: Read 0x%x from %s register 0x%x", line->LineNumber, value,
                              kind.Name, line->Offset);
                break;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE, "Line %d: Comparing value 0x%x against 0x%x from %s register 0x%x...\n",
                          line->LineNumber, value, line->Value & line->Mask, kind.Name, line->Offset);
            const bool pass = line->Mask == BROX_SCRIPT_WHOLE_VALUE
                                  ? value == line->Value
                                  : _BroxCompareMaskedBits(value, line->Value, line->Mask, width);
            if (pass) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "PASS\n");
                break;
            }
            if (FailingOffset != nullptr) {
                *FailingOffset = line->Offset;
            }
            if (ValueRead != nullptr) {
                *ValueRead = value;
            }
            if (FailingLine != nullptr) {
                *FailingLine = line->LineNumber;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Line %d: Compare failed! Read 0x%x. Expected 0x%x\n",
                          line->LineNumber, value, line->Value);
            return BROX_STATUS_REGISTER_TEST_FAILED;
        }
        case BROX_SCRIPT_OP_WRITE: {
            uint32_t written = line->Value;
            if (line->Mask != BROX_SCRIPT_WHOLE_VALUE) {
                uint32_t old = 0;
                ReadLocation(Node, *line, &old);
                written = _BroxMergeMaskedBits(old, line->Value, line->Mask, kind.Width);
            }
            if (HasAccess(line->MemoryKind)) {
                WriteLocation(Node, *line, written);
                width = kind.Width;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE, "Line %d: Wrote %s offset 0x%x = 0x%x\n", line->LineNumber, kind.Name,
                          line->Offset, written);
            break;
        }
        case BROX_SCRIPT_OP_DELAY:
            KepDebugPrint(BROX_DEBUG_ENGINE, "Line %d: Delay %d microseconds\n", line->LineNumber, line->Value);
            KepDelayMicroseconds(line->Value);
            break;
        default:
            KepDebugPrint(BROX_DEBUG_ENGINE, "Line %d: Unknown operation %d\n", line->LineNumber, line->Operation);
            break;
        }
    }
    return KEP_SUCCESS;
}
