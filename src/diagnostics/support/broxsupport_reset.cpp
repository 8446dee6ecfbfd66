// Resetting an adapter over and over while another party (a periodic
// callback) lets it run, counting the resets.
#include "broxsupport.h"
#include "devicegen_i.h"

KEP_STATUS BroxResetAdapterUntilDone(KEP_ADAPTER_HANDLE *Handle, volatile uint8_t *Done, uint32_t *ResetCount)
{
    if (Handle == nullptr || Done == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Done = 0;
    if (ResetCount != nullptr) {
        *ResetCount = 0;
    }
    while (*Done != 1) {
        (void)KepResetAdapter(*Handle);
        if (ResetCount != nullptr) {
            (*ResetCount)++;
        }
    }
    return KEP_SUCCESS;
}
