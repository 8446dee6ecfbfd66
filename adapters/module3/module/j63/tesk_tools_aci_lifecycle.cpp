// The J63 command interface's life with the adapter: its lock is made when
// the adapter is initialised and destroyed when it is released (both only
// when the driver's own window is used, as the bring-up decides).
#include "tesk_i.h"
#include "tesk_j63_aci.h"

KEP_STATUS _KepTeskInitAci(KEP_ADAPTER_STRUCTURE *Adapter)
{
    tesk_hw *hw = _KepTeskGetHw(Adapter);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_init_aci(hw);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskShutdownAci(KEP_ADAPTER_STRUCTURE *Adapter)
{
    tesk_hw *hw = _KepTeskGetHw(Adapter);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_shutdown_aci(hw);
    return KEP_SUCCESS;
}
