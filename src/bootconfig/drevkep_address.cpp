// The port and FCoE address blocks: the function's MAC address in each, the
// two world-wide-name prefix words of the FCoE block, and the world-wide-name
// texts built from them.
#include <cstring>

#include "drevkep.h"
#include "drevkep_i.h"
#include "wyxsupport.h"

namespace {

#define DREV_MAC_BYTES 6u
#define DREV_MAC_WORDS 3u

// Where a function's MAC address lies in an address block.
typedef struct {
    uint32_t PointerWord;
    uint32_t Function1Offset;
    uint32_t OtherOffset;
} DREV_MAC_PLACE;

const DREV_MAC_PLACE DrevPortMac = {DREV_WORD_PORT_ADDRESSES, 3, 0};
const DREV_MAC_PLACE DrevFcoeMac = {DREV_WORD_FCOE_ADDRESSES, 4, 1};
const uint8_t DrevUnsetMac[DREV_MAC_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

bool DrevIsPointerValid(uint16_t Pointer, bool Reading)
{
    return Pointer != 0 && Pointer != 0xFFFFu && !(Reading && Pointer == 0x7FFFu);
}

// The FCoE capability bit of word 0x33.
uint32_t DrevRequireFcoe(const DREV_ADAPTER *Adapter, uint32_t CodeWhenOff)
{
    uint16_t capabilities = 0;
    if (DrevReadWord(Adapter, DREV_WORD_CAPABILITIES, &capabilities) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return _DrevHasBits(capabilities, DREV_CAPABILITY_FCOE) ? DREV_SUCCESS : CodeWhenOff;
}

uint32_t DrevMacWord(const DREV_ADAPTER *Adapter, const DREV_MAC_PLACE &Place, uint16_t Pointer)
{
    return Pointer + (Adapter->FunctionNumber == 1 ? Place.Function1Offset : Place.OtherOffset);
}

uint32_t DrevReadMac(const DREV_ADAPTER *Adapter, const DREV_MAC_PLACE &Place, uint8_t *Mac)
{
    if (Adapter == nullptr || Mac == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    memset(Mac, 0xFF, DREV_MAC_BYTES);
    uint32_t code = DrevRequireFcoe(Adapter, DREV_NOT_ENABLED);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t pointer = 0;
    if (DrevReadWord(Adapter, Place.PointerWord, &pointer) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (!DrevIsPointerValid(pointer, true)) {
        return DREV_NOT_ENABLED;
    }
    uint16_t words[DREV_MAC_WORDS];
    if (DrevReadWords(Adapter, DrevMacWord(Adapter, Place, pointer), DREV_MAC_WORDS, words) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    _DrevWordsToBytes(words, DREV_MAC_WORDS, Mac);
    return memcmp(Mac, DrevUnsetMac, DREV_MAC_BYTES) == 0 ? DREV_NOT_SET : DREV_SUCCESS;
}

uint32_t DrevWriteMac(const DREV_ADAPTER *Adapter, const DREV_MAC_PLACE &Place, uint8_t *Mac)
{
    if (Adapter == nullptr || Mac == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t code = DrevRequireFcoe(Adapter, DREV_INVALID_ARGUMENT);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t pointer = 0;
    if (DrevReadWord(Adapter, Place.PointerWord, &pointer) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (!DrevIsPointerValid(pointer, false)) {
        memset(Mac, 0xFF, DREV_MAC_BYTES);
        return DREV_NOT_ENABLED;
    }
    uint16_t words[DREV_MAC_WORDS];
    _DrevBytesToWords(Mac, DREV_MAC_WORDS, words);
    if (DrevWriteWords(Adapter, DrevMacWord(Adapter, Place, pointer), DREV_MAC_WORDS, words) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DrevUpdateChecksum(Adapter);
}

// The word of a prefix in the FCoE address block; both address blocks must
// have a valid pointer.
uint32_t DrevPrefixWord(const DREV_ADAPTER *Adapter, uint32_t Prefix, bool Reading, uint32_t *Word)
{
    if (Adapter == nullptr || (Prefix != DREV_PREFIX_PORT_NAME && Prefix != DREV_PREFIX_NODE_NAME)) {
        return DREV_INVALID_ARGUMENT;
    }
    uint16_t port = 0;
    uint16_t fcoe = 0;
    if (DrevReadWord(Adapter, DREV_WORD_PORT_ADDRESSES, &port) != DREV_SUCCESS ||
        DrevReadWord(Adapter, DREV_WORD_FCOE_ADDRESSES, &fcoe) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (!DrevIsPointerValid(port, Reading) || !DrevIsPointerValid(fcoe, Reading)) {
        return DREV_NOT_ENABLED;
    }
    *Word = fcoe + Prefix;
    return DREV_SUCCESS;
}

uint32_t DrevWritePrefixWord(const DREV_ADAPTER *Adapter, uint32_t Prefix, uint16_t Value)
{
    uint32_t word = 0;
    uint32_t code = DrevPrefixWord(Adapter, Prefix, false, &word);
    if (code != DREV_SUCCESS) {
        return code;
    }
    if (DrevWriteWord(Adapter, word, Value) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DrevUpdateChecksum(Adapter);
}

void DrevDefaultPrefix(uint32_t Prefix, uint8_t *Bytes)
{
    Bytes[0] = Prefix == DREV_PREFIX_NODE_NAME ? 0x20 : 0x10;
    Bytes[1] = 0x00;
}

uint32_t DrevJoinWwn(const uint8_t *Prefix, const uint8_t *Mac, char *Buffer)
{
    uint8_t wwn[8] = {Prefix[0], Prefix[1]};
    memcpy(&wwn[2], Mac, DREV_MAC_BYTES);
    return WyxWwnToText(wwn, Buffer) == KEP_SUCCESS ? DREV_SUCCESS : DREV_INVALID_ARGUMENT;
}

}  // namespace

uint32_t DrevReadPortMac(const DREV_ADAPTER *Adapter, uint8_t *Mac) { return DrevReadMac(Adapter, DrevPortMac, Mac); }

uint32_t DrevReadFcoeMac(const DREV_ADAPTER *Adapter, uint8_t *Mac) { return DrevReadMac(Adapter, DrevFcoeMac, Mac); }

uint32_t DrevReadFcoeMacOrPortMac(const DREV_ADAPTER *Adapter, uint8_t *Mac)
{
    uint32_t code = DrevReadFcoeMac(Adapter, Mac);
    return code == DREV_SUCCESS ? code : DrevReadPortMac(Adapter, Mac);
}

uint32_t DrevWritePortMac(const DREV_ADAPTER *Adapter, uint8_t *Mac) { return DrevWriteMac(Adapter, DrevPortMac, Mac); }

uint32_t DrevWriteFcoeMac(const DREV_ADAPTER *Adapter, uint8_t *Mac) { return DrevWriteMac(Adapter, DrevFcoeMac, Mac); }

uint32_t DrevCompareMacs(const DREV_ADAPTER *Adapter)
{
    uint8_t fcoe[DREV_MAC_BYTES];
    uint8_t port[DREV_MAC_BYTES];
    uint32_t code = DrevReadFcoeMac(Adapter, fcoe);
    if (code != DREV_SUCCESS) {
        return code;
    }
    code = DrevReadPortMac(Adapter, port);
    if (code != DREV_SUCCESS) {
        return code;
    }
    return memcmp(fcoe, port, DREV_MAC_BYTES) == 0 ? DREV_NOT_SET : DREV_SUCCESS;
}

uint32_t DrevWritePortMacKeepingFcoe(const DREV_ADAPTER *Adapter, uint8_t *Mac)
{
    uint8_t address[DREV_MAC_BYTES];
    if (DrevReadFcoeMac(Adapter, address) == DREV_NOT_SET) {
        uint32_t code = DrevReadPortMac(Adapter, address);
        if (code == DREV_SUCCESS) {
            code = DrevWriteFcoeMac(Adapter, address);
        }
        if (code != DREV_SUCCESS) {
            return code;
        }
    }
    return DrevWritePortMac(Adapter, Mac);
}

uint32_t DrevCopyFcoeMacToPortMac(const DREV_ADAPTER *Adapter)
{
    uint8_t address[DREV_MAC_BYTES];
    uint32_t code = DrevReadFcoeMac(Adapter, address);
    return code != DREV_SUCCESS ? code : DrevWritePortMac(Adapter, address);
}

uint32_t DrevMoveFcoeMacToPortMac(const DREV_ADAPTER *Adapter)
{
    uint32_t code = DrevCopyFcoeMacToPortMac(Adapter);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint8_t unset[DREV_MAC_BYTES];
    memcpy(unset, DrevUnsetMac, sizeof(unset));
    return DrevWriteFcoeMac(Adapter, unset);
}

uint32_t DrevReadWwnPrefix(const DREV_ADAPTER *Adapter, uint32_t Prefix, uint8_t *Bytes)
{
    if (Bytes == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t word = 0;
    uint32_t code = DrevPrefixWord(Adapter, Prefix, true, &word);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t value = 0;
    if (DrevReadWord(Adapter, word, &value) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (value == 0 || value == 0xFFFFu) {
        return DREV_NOT_SET;
    }
    Bytes[0] = (uint8_t)(value >> 8);
    Bytes[1] = (uint8_t)(value & 0xFFu);
    return DREV_SUCCESS;
}

uint32_t DrevWriteWwnPrefix(const DREV_ADAPTER *Adapter, uint32_t Prefix, const char *WwnText)
{
    uint8_t wwn[8];
    if (Adapter == nullptr || !DrevIsWwnText(WwnText) || WyxParseWwn(WwnText, wwn) != KEP_SUCCESS) {
        return DREV_INVALID_ARGUMENT;
    }
    uint8_t port[DREV_MAC_BYTES];
    uint32_t code = DrevReadPortMac(Adapter, port);
    if (code != DREV_SUCCESS) {
        return code;
    }
    if (memcmp(&wwn[2], port, DREV_MAC_BYTES) != 0) {
        return DREV_INVALID_ARGUMENT;
    }
    return DrevWritePrefixWord(Adapter, Prefix, (uint16_t)(wwn[0] << 8 | wwn[1]));
}

uint32_t DrevClearWwnPrefix(const DREV_ADAPTER *Adapter, uint32_t Prefix)
{
    return DrevWritePrefixWord(Adapter, Prefix, 0xFFFFu);
}

uint32_t DrevGetDefaultWwnText(const DREV_ADAPTER *Adapter, uint32_t Prefix, char *Buffer, uint32_t Size)
{
    if (Buffer == nullptr || Size < DREV_WWN_TEXT_SIZE ||
        (Prefix != DREV_PREFIX_PORT_NAME && Prefix != DREV_PREFIX_NODE_NAME)) {
        return DREV_INVALID_ARGUMENT;
    }
    uint8_t mac[DREV_MAC_BYTES];
    uint32_t code = DrevReadFcoeMacOrPortMac(Adapter, mac);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint8_t prefix[2];
    DrevDefaultPrefix(Prefix, prefix);
    return DrevJoinWwn(prefix, mac, Buffer);
}

uint32_t DrevGetWwnText(const DREV_ADAPTER *Adapter, uint32_t Prefix, char *Buffer, uint32_t Size)
{
    if (Buffer == nullptr || Size < DREV_WWN_TEXT_SIZE) {
        return DREV_INVALID_ARGUMENT;
    }
    uint8_t prefix[2];
    uint32_t code = DrevReadWwnPrefix(Adapter, Prefix, prefix);
    if (code == DREV_NOT_SET) {
        // The default prefix stands only for an FCoE MAC of its own.
        code = DrevCompareMacs(Adapter);
        if (code != DREV_SUCCESS) {
            return code;
        }
        DrevDefaultPrefix(Prefix, prefix);
    } else if (code != DREV_SUCCESS) {
        return code;
    }
    uint8_t port[DREV_MAC_BYTES];
    code = DrevReadPortMac(Adapter, port);
    return code != DREV_SUCCESS ? code : DrevJoinWwn(prefix, port, Buffer);
}
