// Support entries that hand their callers on to the test engine: a control
// packet sent to a responder, and the wait for a bridge control frame.
#include "broxeng_feature.h"
#include "broxeng_responder.h"
#include "broxsupport.h"

KEP_STATUS BroxSendCommandPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t Command,
                                 const void *Data, uint32_t DataSize)
{
    if (Node == nullptr || Destination == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _BroxSendCommandPacket(Node, Destination, Command, Data, DataSize);
}

KEP_STATUS BroxWaitForControlFrame(KEP_ADAPTER_HANDLE *Handle, uint32_t TimeoutMilliseconds, uint8_t *Found,
                                   int32_t *StopFlag)
{
    return _BroxWaitForControlFrame(Handle, TimeoutMilliseconds, Found, StopFlag);
}
