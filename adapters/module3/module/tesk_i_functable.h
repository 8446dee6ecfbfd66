// The 10-gigabit operation table's rows and the filler's facts, for the
// filler and for whoever checks which implementation a slot gets.
#pragma once

#include <cstdint>

#include "kepflash.h"
#include "kepslotlist.h"
#include "tesk_slot_facts.h"

typedef KEP_SLOT_LIST_ROW<TESK_FILL_FACTS> TESK_FILL_ROW;

// One row of the private operation table.
struct TESK_PRIVATE_FILL_ROW {
    uint32_t Slot;
    bool (*Condition)(const TESK_FILL_FACTS *Facts);
    void (*Write)(KEP_PRIVATE_FUNCTION_TABLE *Table);
    bool Built;
    const char *Implementation;
};

extern const TESK_FILL_ROW _KepTeskFillRows[];
extern const uint32_t _KepTeskFillRowCount;
extern const TESK_PRIVATE_FILL_ROW _KepTeskPrivateFillRows[];
extern const uint32_t _KepTeskPrivateFillRowCount;
extern const TESK_FILL_ROW _KepTeskJ47FlashRows[];
extern const uint32_t _KepTeskJ47FlashRowCount;
extern const TESK_FILL_ROW _KepTeskJ63FlashRows[];
extern const uint32_t _KepTeskJ63FlashRowCount;

// The J63 flash mode the filler reads: the flash-mode operation when the
// table has one, else the NVM facts read at start (4 blank, 5 global blank).
uint32_t _KepTeskFlashModeOf(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskGatherFillFacts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags, TESK_FILL_FACTS *Facts);
void _KepTeskFillFunctionTableWithFacts(KEP_ADAPTER_STRUCTURE *Adapter, const TESK_FILL_FACTS *Facts);

[[nodiscard]] KEP_STATUS _KepTeskInitializeAdapterSlot(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device,
                                                       KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
KEP_STATUS _KepTeskNoOperation(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskReadNvmFeatureConfigNotImplemented(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer,
                                                      uint16_t BufferSize, uint16_t *Count);
// The slot forms of the forced register road (with the adapter's own
// flags) and of the generic shared-image write.
[[nodiscard]] KEP_STATUS _KepTeskForceAccessToFlashByRegistersSlot(KEP_ADAPTER_HANDLE Handle, bool Force);
[[nodiscard]] KEP_STATUS _KepTeskGenericWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image,
                                                                uint32_t ImageSize, uint32_t Flags,
                                                                KEP_PROGRESS_CALLBACK Progress);
