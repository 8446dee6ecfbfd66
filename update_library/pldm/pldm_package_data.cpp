// The firmware-device package data as a list of TLV nodes: read, counted,
// written, extended and released.
#include "pldm_package_data.h"

#include <cstdlib>
#include <cstring>

#include "kepbytes.h"
#include "pldm_layout_i.h"

namespace {

// What a node of a known type holds in its value: the bytes of its fixed
// fields and the bytes of its data. False for an unknown type.
bool ValueShape(const PldmTlvNode &Node, uint32_t *FixedBytes, uint32_t *DataBytes)
{
    switch (Node.type) {
    case PLDM_TLV_TYPE_PAIR:
        *FixedBytes = PLDM_TLV_PAIR_VALUE_SIZE;
        *DataBytes = PLDM_TLV_PAIR_VALUE_SIZE;
        return true;
    case PLDM_TLV_TYPE_PFA:
        *FixedBytes = 2u * PLDM_TLV_PFA_FIXED_WORDS;
        *DataBytes = 2u * Node.word_count;
        return true;
    case PLDM_TLV_TYPE_VALUE:
        *FixedBytes = 2u * PLDM_TLV_VALUE_FIXED_WORDS;
        *DataBytes = Node.byte_count;
        return true;
    default:
        return false;
    }
}

// 7 for an unknown type or a pair whose length is not 36; 6 when the value
// does not fit the node's stated length.
uint32_t CheckShape(const PldmTlvNode &Node, uint32_t *DataBytes)
{
    uint32_t fixedBytes = 0;
    if (!ValueShape(Node, &fixedBytes, DataBytes) ||
        (Node.type == PLDM_TLV_TYPE_PAIR && Node.length != PLDM_TLV_PAIR_LENGTH)) {
        return PLDM_ERROR_MALFORMED;
    }
    return fixedBytes + *DataBytes <= 2u * Node.length ? PLDM_SUCCESS : PLDM_ERROR_PAST_END;
}

// The fixed fields of a node from the start of its value.
void ReadFixedFields(const uint8_t *Value, PldmTlvNode *Node)
{
    switch (Node->type) {
    case PLDM_TLV_TYPE_PAIR:
        std::memcpy(Node->first_value, Value, PLDM_TLV_PAIR_VALUE_SIZE);
        break;
    case PLDM_TLV_TYPE_PFA:
        Node->pfa_tlv_type = KepGetLe16(Value);
        Node->word_offset = KepGetLe16(Value + 2);
        Node->word_count = KepGetLe16(Value + 4);
        break;
    case PLDM_TLV_TYPE_VALUE:
        Node->value = KepGetLe16(Value);
        Node->byte_count = KepGetLe16(Value + 2);
        break;
    }
}

void WriteFixedFields(const PldmTlvNode &Node, uint8_t *Value)
{
    switch (Node.type) {
    case PLDM_TLV_TYPE_PAIR:
        std::memcpy(Value, Node.first_value, PLDM_TLV_PAIR_VALUE_SIZE);
        break;
    case PLDM_TLV_TYPE_PFA:
        KepPutLe16(Value, Node.pfa_tlv_type);
        KepPutLe16(Value + 2, Node.word_offset);
        KepPutLe16(Value + 4, Node.word_count);
        break;
    case PLDM_TLV_TYPE_VALUE:
        KepPutLe16(Value, Node.value);
        KepPutLe16(Value + 2, Node.byte_count);
        break;
    }
}

// A copy of Size bytes into *Copy; none for 0.
uint32_t CopyData(const uint8_t *Source, uint32_t Size, uint8_t **Copy)
{
    *Copy = nullptr;
    if (Size == 0) {
        return PLDM_SUCCESS;
    }
    *Copy = static_cast<uint8_t *>(std::malloc(Size));
    if (*Copy == nullptr) {
        return PLDM_ERROR_NO_MEMORY;
    }
    std::memcpy(*Copy, Source, Size);
    return PLDM_SUCCESS;
}

// The link after the list's last node.
PldmTlvNode **EndLink(PldmPackageData *List)
{
    PldmTlvNode **link = &List->head;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    return link;
}

// Puts a node holding Node's fields and taking over its data at *Link and
// moves Link past it; false (the data is freed) when out of memory.
bool AppendNode(PldmTlvNode ***Link, const PldmTlvNode &Node)
{
    auto *node = static_cast<PldmTlvNode *>(std::malloc(sizeof(PldmTlvNode)));
    if (node == nullptr) {
        std::free(Node.data);
        return false;
    }
    *node = Node;
    node->next = nullptr;
    **Link = node;
    *Link = &node->next;
    return true;
}

// The TLV at Offset of Data into Node.
uint32_t ReadTlv(const uint8_t *Data, uint32_t Length, uint32_t Offset, PldmTlvNode *Node, uint32_t *TlvSize)
{
    if (!PldmFits(Offset, PLDM_TLV_HEADER_SIZE, Length)) {
        return PLDM_ERROR_PAST_END;
    }
    Node->type = KepGetLe16(Data + Offset);
    Node->length = KepGetLe16(Data + Offset + 2);
    *TlvSize = PLDM_TLV_HEADER_SIZE + 2u * Node->length;
    if (!PldmFits(Offset, *TlvSize, Length)) {
        return PLDM_ERROR_PAST_END;
    }
    uint32_t fixedBytes = 0;
    uint32_t dataBytes = 0;
    if (!ValueShape(*Node, &fixedBytes, &dataBytes) ||
        (Node->type == PLDM_TLV_TYPE_PAIR && Node->length != PLDM_TLV_PAIR_LENGTH)) {
        return PLDM_ERROR_MALFORMED;
    }
    if (fixedBytes > 2u * Node->length) {
        return PLDM_ERROR_PAST_END;
    }
    const uint8_t *value = Data + Offset + PLDM_TLV_HEADER_SIZE;
    ReadFixedFields(value, Node);
    uint32_t status = CheckShape(*Node, &dataBytes);
    if (status != PLDM_SUCCESS) {
        return status;
    }
    return CopyData(value + fixedBytes, dataBytes, &Node->data);
}

}  // namespace

uint32_t pldm_package_data_init(PldmPackageData *List)
{
    if (List == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    *List = PldmPackageData{};
    return PLDM_SUCCESS;
}

uint32_t pldm_package_data_free(PldmPackageData *List)
{
    if (List == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t status = PLDM_SUCCESS;
    PldmTlvNode *node = List->head;
    while (node != nullptr) {
        uint32_t fixedBytes = 0;
        uint32_t dataBytes = 0;
        if (!ValueShape(*node, &fixedBytes, &dataBytes)) {
            status = PLDM_ERROR_INVALID_ARGUMENT;
        }
        PldmTlvNode *next = node->next;
        std::free(node->data);
        std::free(node);
        node = next;
    }
    List->head = nullptr;
    std::memset(List->leading, 0, sizeof(List->leading));
    return status;
}

uint32_t pldm_package_data_deserialize_data(const uint8_t *Data, uint32_t Length, PldmPackageData *List)
{
    if (Data == nullptr || List == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length < PLDM_PACKAGE_DATA_LEADING_SIZE) {
        return PLDM_ERROR_PAST_END;
    }
    std::memcpy(List->leading, Data, PLDM_PACKAGE_DATA_LEADING_SIZE);
    uint32_t offset = PLDM_PACKAGE_DATA_LEADING_SIZE;
    // A TLV joins the list only when it was read whole.
    PldmTlvNode **end = EndLink(List);
    while (offset < Length) {
        PldmTlvNode node{};
        uint32_t tlvSize = 0;
        uint32_t status = ReadTlv(Data, Length, offset, &node, &tlvSize);
        if (status != PLDM_SUCCESS) {
            return status;
        }
        if (!AppendNode(&end, node)) {
            return PLDM_ERROR_NO_MEMORY;
        }
        offset += tlvSize;
    }
    return PLDM_SUCCESS;
}

uint32_t pldm_package_data_count_length(const PldmPackageData *List, uint32_t *Length)
{
    if (List == nullptr || Length == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint64_t length = PLDM_PACKAGE_DATA_LEADING_SIZE;
    for (const PldmTlvNode *node = List->head; node != nullptr; node = node->next) {
        length += PLDM_TLV_HEADER_SIZE + 2u * node->length;
        if (length > UINT32_MAX) {
            return PLDM_ERROR_MALFORMED;
        }
    }
    *Length = static_cast<uint32_t>(length);
    return PLDM_SUCCESS;
}

uint32_t pldm_package_data_serialize_data(const PldmPackageData *List, uint8_t *Buffer, uint32_t Length)
{
    if (List == nullptr || Buffer == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length < PLDM_PACKAGE_DATA_LEADING_SIZE) {
        return PLDM_ERROR_PAST_END;
    }
    std::memcpy(Buffer, List->leading, PLDM_PACKAGE_DATA_LEADING_SIZE);
    uint32_t offset = PLDM_PACKAGE_DATA_LEADING_SIZE;
    for (const PldmTlvNode *node = List->head; node != nullptr; node = node->next) {
        uint32_t dataBytes = 0;
        uint32_t status = CheckShape(*node, &dataBytes);
        if (status != PLDM_SUCCESS) {
            return status == PLDM_ERROR_PAST_END ? PLDM_ERROR_INVALID_ARGUMENT : status;
        }
        if (dataBytes != 0 && node->data == nullptr) {
            return PLDM_ERROR_INVALID_ARGUMENT;
        }
        uint32_t tlvSize = PLDM_TLV_HEADER_SIZE + 2u * node->length;
        if (!PldmFits(offset, tlvSize, Length)) {
            return PLDM_ERROR_PAST_END;
        }
        uint8_t *tlv = Buffer + offset;
        std::memset(tlv, 0, tlvSize);
        KepPutLe16(tlv, node->type);
        KepPutLe16(tlv + 2, node->length);
        uint8_t *value = tlv + PLDM_TLV_HEADER_SIZE;
        WriteFixedFields(*node, value);
        uint32_t fixedBytes = 0;
        ValueShape(*node, &fixedBytes, &dataBytes);
        if (dataBytes != 0) {
            std::memcpy(value + fixedBytes, node->data, dataBytes);
        }
        offset += tlvSize;
    }
    return PLDM_SUCCESS;
}

uint32_t pldm_package_data_add_tlv(PldmPackageData *List, const PldmTlvNode *Tlv)
{
    if (List == nullptr || Tlv == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t dataBytes = 0;
    uint32_t status = CheckShape(*Tlv, &dataBytes);
    if (status != PLDM_SUCCESS) {
        return status == PLDM_ERROR_PAST_END ? PLDM_ERROR_INVALID_ARGUMENT : status;
    }
    if (dataBytes != 0 && Tlv->data == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    PldmTlvNode node = *Tlv;
    status = CopyData(Tlv->data, dataBytes, &node.data);
    if (status != PLDM_SUCCESS) {
        return status;
    }
    PldmTlvNode **end = EndLink(List);
    return AppendNode(&end, node) ? PLDM_SUCCESS : PLDM_ERROR_NO_MEMORY;
}
