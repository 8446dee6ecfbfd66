// The adapter walk: a context for every adapter of the host's adapter list.
#include "drevkep.h"
#include "drevkep_i.h"

namespace {

#define DREV_WALK_SCAN_KIND 3u
#define DREV_WALK_INIT_FLAGS 0x60000000u

const DREV_WALK_SERVICES DrevAdapterListLibrary = {
    BroxGenerateAdapterList, BroxGetAdapterCount, BroxGetNthAdapter,
    BroxInitializeAdapter,   VudGetKepAdapterHandle, BroxFreeAdapterList,
};

const DREV_WALK_SERVICES *DrevWalkInUse = &DrevAdapterListLibrary;

}  // namespace

const DREV_WALK_SERVICES *_DrevWalkServices(void) { return DrevWalkInUse; }

void _DrevSetWalkServicesForTest(const DREV_WALK_SERVICES *Services)
{
    DrevWalkInUse = Services == nullptr ? &DrevAdapterListLibrary : Services;
}

uint32_t DrevGetAllAdapters(uint32_t Capacity, DREV_ADAPTER *Adapters, uint32_t *Count)
{
    if (Adapters == nullptr || Count == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    *Count = 0;
    const DREV_WALK_SERVICES *walk = _DrevWalkServices();
    BROX_ADAPTER_LIST list = nullptr;
    if (walk->GenerateAdapterList(DREV_WALK_SCAN_KIND, 0, &list) != KEP_SUCCESS) {
        walk->FreeAdapterList(&list);
        return DREV_ACCESS_FAILED;
    }
    uint32_t nodes = walk->GetAdapterCount(list);
    if (nodes > Capacity) {
        walk->FreeAdapterList(&list);
        return DREV_ARRAY_TOO_SMALL;
    }
    uint32_t made = 0;
    for (uint32_t i = 0; i < nodes; i++) {
        BROX_ADAPTER_NODE *node = walk->GetNthAdapter(list, (int32_t)i);
        if (node == nullptr || walk->InitializeAdapter(DREV_WALK_INIT_FLAGS, node) != KEP_SUCCESS) {
            if (nodes == 1) {
                walk->FreeAdapterList(&list);
                return DREV_ACCESS_FAILED;
            }
            continue;
        }
        if (DrevInitAdapter(walk->GetKepAdapterHandle(node), &Adapters[made]) != DREV_SUCCESS) {
            for (uint32_t j = 0; j <= made; j++) {
                DrevReleaseAdapter(&Adapters[j]);
            }
            walk->FreeAdapterList(&list);
            return DREV_ACCESS_FAILED;
        }
        Adapters[made].AdapterList = list;
        made++;
    }
    if (made == 0) {
        // No context holds the list, so nobody would release it later.
        walk->FreeAdapterList(&list);
    }
    *Count = made;
    return DREV_SUCCESS;
}

void DrevFreeAllAdapters(uint32_t Count, DREV_ADAPTER *Adapters)
{
    if (Count == 0 || Adapters == nullptr) {
        return;
    }
    BROX_ADAPTER_LIST list = Adapters[0].AdapterList;
    for (uint32_t i = 0; i < Count; i++) {
        DrevReleaseAdapter(&Adapters[i]);
        Adapters[i].AdapterList = nullptr;
    }
    _DrevWalkServices()->FreeAdapterList(&list);
}
