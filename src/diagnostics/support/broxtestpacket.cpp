// The packet builder by kind and data pattern, over the custom packets.
#include "broxtestpacket.h"

#include "broxsupport.h"

uint32_t BroxMakeTestPacket(BROX_ADAPTER_NODE *Node, const char *Name, uint32_t Kind, uint32_t Pattern, uint32_t Size,
                            const uint8_t *PatternData, uint16_t PatternLength, uint8_t *Buffer)
{
    (void)Name;
    if (Node == nullptr || Buffer == nullptr) {
        return 0;
    }
    return BroxBuildCustomPacket(Node, nullptr, Kind, Pattern, Size, PatternData, PatternLength, Buffer);
}
