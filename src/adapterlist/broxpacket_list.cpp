// Allocation and release of an adapter node's test-packet header list.
#include "broxpacket_list.h"

#include "kepos_memory.h"

KEP_STATUS _BroxAllocatePacketHeaderList(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_SUCCESS;
    }
    auto *list = static_cast<BROX_PACKET_HEADER_LIST *>(KEP_ALLOCATE(sizeof(BROX_PACKET_HEADER_LIST)));
    if (list == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    list->TcpSequenceNumber = 0;
    list->PacketCounter = 1;
    list->RawHeaders = 0;
    Node->PacketHeaders = list;
    return KEP_SUCCESS;
}

void _BroxFreePacketHeaderList(BROX_ADAPTER_NODE *Node)
{
    if (Node != nullptr) {
        KEP_FREE(Node->PacketHeaders);
        Node->PacketHeaders = nullptr;
    }
}
