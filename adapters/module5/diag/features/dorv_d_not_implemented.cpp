// The slot of the hook table this family fills with an explicit "not
// implemented": the multiple receive queue test.
#include "dorv_d_features.h"
#include "kepstatus.h"

KEP_STATUS _BroxDorvNotImplemented(BROX_ADAPTER_NODE *, BROX_TXRX_PARAMETERS *, KEP_LINK_SETTINGS *, int32_t *)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}
