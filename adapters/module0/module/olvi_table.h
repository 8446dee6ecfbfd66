// The 1-gigabit operation table: the rows of olvi_slots.inc expanded into
// fill rows, the facts their conditions read, and the small operations that
// exist only as table entries.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepprivatetable.h"
#include "kepslotlist.h"
#include "kepstatus.h"
#include "olvi_slot_facts.h"

typedef KEP_SLOT_LIST_ROW<OLVI_FILL_FACTS> OLVI_FILL_ROW;

typedef KEP_PRIVATE_SLOT_LIST_ROW OLVI_PRIVATE_FILL_ROW;

// The name a row that empties its slot on purpose carries.
#define OLVI_SLOT_CLEARED_NAME "cleared"

extern const OLVI_FILL_ROW _KepOlviFillRows[];
extern const uint32_t _KepOlviFillRowCount;
extern const OLVI_PRIVATE_FILL_ROW _KepOlviPrivateFillRows[];
extern const uint32_t _KepOlviPrivateFillRowCount;

// The facts of a run of the filler.
void _KepOlviGatherFillFacts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags, OLVI_FILL_FACTS *Facts);
// The row that decides a slot for the facts (the last one whose condition
// holds), or null when no row writes it.
const OLVI_FILL_ROW *_KepOlviDecidingRow(const OLVI_FILL_FACTS *Facts, uint32_t Slot);

// ---- Operations that exist only as table entries --------------------------------------------
uint8_t _KepOlviIsFpgaPlatform(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetAdapterModuleId(KEP_ADAPTER_HANDLE Handle);
bool _KepOlviIsMacTypeVariant(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviNoReset(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviCalculateEepromSizeWordNone(KEP_ADAPTER_HANDLE Handle, uint16_t *Word);
KEP_STATUS _KepOlviUpdateEepromSizeWordNone(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Words, bool *Updated);
KEP_STATUS _KepOlviVerifyEepromSizeWordNone(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviAdjustFlashVerifyStart(KEP_ADAPTER_HANDLE Handle, uint32_t *StartOffset);
KEP_STATUS _KepOlviGetMaxFlashWindowSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
KEP_STATUS _KepOlviGetPrivateCount(uint32_t *Count);
