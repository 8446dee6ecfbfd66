// The firmware-service, link and Shadow RAM slots of a 100-gigabit adapter
// on their own: the rows of sivo_svc_slots.inc, which the operation
// installer also runs among its lists.
#include <cstring>

#include "kepslotlist.h"
#include "sivo_eeprom.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"
#include "sivo_slot_facts.h"

namespace {
using namespace sivo_slot_conditions;

#define SIVO_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#include "sivo_svc_slots.inc"
#undef SIVO_SLOT

const KEP_SLOT_LIST_ROW<SIVO_FILL_FACTS> kSivoServiceRows[] = {
#define SIVO_SLOT KEP_SLOT_LIST_ROW_OF
#include "sivo_svc_slots.inc"
#undef SIVO_SLOT
};
constexpr uint32_t kSivoServiceRowCount = sizeof(kSivoServiceRows) / sizeof(kSivoServiceRows[0]);
} // namespace

void _KepSivoFillServiceOperations(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode)
{
    if (t == nullptr) {
        return;
    }
    SIVO_FILL_FACTS facts = {};
    facts.InitFlags = InitFlags;
    facts.FlashMode = FlashMode;
    // The rows write an adapter's table: run them on a scratch record that
    // holds a copy of this table, and copy the result back.
    KEP_ADAPTER_STRUCTURE scratch;
    std::memset(&scratch, 0, sizeof(scratch));
    scratch.FunctionTable = *t;
    KepRunSlotList(kSivoServiceRows, kSivoServiceRowCount, &facts, &scratch);
    *t = scratch.FunctionTable;
}
