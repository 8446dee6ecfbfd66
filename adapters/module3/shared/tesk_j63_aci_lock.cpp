// The lock hooks of the shared code (empty in this single-threaded build)
// and the ACI lock's life with the adapter.
#include "tesk_j63_aci.h"
#include "tesk_j63_aci_lock.h"

void tesk_init_lock(tesk_lock *) {}
void tesk_acquire_lock(tesk_lock *) {}
void tesk_release_lock(tesk_lock *) {}
void tesk_destroy_lock(tesk_lock *) {}

void tesk_init_aci(tesk_hw *hw)
{
    if (hw != nullptr) {
        tesk_init_lock(&hw->aci_lock);
    }
}

void tesk_shutdown_aci(tesk_hw *hw)
{
    if (hw != nullptr) {
        tesk_destroy_lock(&hw->aci_lock);
    }
}
