// The public view of a node's corrupt-packet store: there only while a
// failed compare is stored.
#include "broxsupport.h"

BROX_CORRUPT_PACKET_STORE *BroxGetCorruptPacketStore(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return nullptr;
    }
    BROX_CORRUPT_PACKET_STORE *store = _BroxCorruptPacketStoreOf(Node);
    return store->Stored != 0 ? store : nullptr;
}
