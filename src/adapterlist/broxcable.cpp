// The library's cable-quality entry over the node's slot 44.
#include "broxapi.h"

KEP_STATUS BroxGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->Functions.FuncGetCableQuality == nullptr) {
        return BROX_EMPTY_FuncGetCableQuality;
    }
    return Node->Functions.FuncGetCableQuality(Node, Quality, Details);
}
