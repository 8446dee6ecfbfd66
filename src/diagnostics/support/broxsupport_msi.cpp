// The memory of the interrupt tests: one record per enabled MSI-X vector,
// pointing at the vector's 32-bit slot in a DMA page that the vectors'
// messages are aimed at, and a second page for MSI messages.
#include <bit>

#include "broxsupport.h"
#include "kepmemoryaccess.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {

// Every vector's message is one 32-bit word of the page.
constexpr uint32_t kSlotBytes = sizeof(uint32_t);

void FreeVectors(BROX_ADAPTER_NODE *Node)
{
    KEP_FREE(Node->MsixVectors);
    Node->MsixVectors = nullptr;
    Node->MsixVectorCount = 0;
}

void SetUpMsix(BROX_ADAPTER_NODE *Node)
{
    uint32_t causeMask = 0;
    bool found = false;
    if (KepGetMsixConfiguration(Node->AdapterHandle, &causeMask, &Node->MsixTableAddress, &Node->MsixTableOffset,
                                &Node->MsixCapabilityOffset, &found) != KEP_SUCCESS ||
        !found) {
        return;
    }
    Node->MsixVectorCount = static_cast<uint32_t>(std::popcount(causeMask));
    if (Node->MsixVectorCount == 0) {
        return;
    }
    auto *vectors = static_cast<BROX_MSIX_VECTOR *>(KEP_ALLOCATE(Node->MsixVectorCount * sizeof(BROX_MSIX_VECTOR)));
    if (vectors == nullptr) {
        Node->MsixVectorCount = 0;
        return;
    }
    Node->MsixVectors = vectors;
    uint64_t physical = 0;
    auto *page = static_cast<uint8_t *>(KepAllocateDeviceDmaMemory(Node->AdapterHandle, BROX_MSI_MESSAGE_PAGE_SIZE,
                                                                   BROX_MSI_MESSAGE_PAGE_SIZE, &physical));
    if (page == nullptr) {
        FreeVectors(Node);
        return;
    }
    Node->MsixMessagePage = page;
    uint32_t index = 0;
    for (uint32_t bit = 0; bit < 32; bit++) {
        const uint32_t cause = 1u << bit;
        if ((causeMask & cause) == 0) {
            continue;
        }
        BROX_MSIX_VECTOR &vector = vectors[index];
        vector.MessageAddress = physical + kSlotBytes * index;
        vector.Slot = reinterpret_cast<uint32_t *>(page + kSlotBytes * index);
        vector.ClearMask = ~cause;
        vector.CauseBit = cause;
        index++;
    }
}

void SetUpMsi(BROX_ADAPTER_NODE *Node)
{
    bool found = false;
    if (KepGetMsiConfiguration(Node->AdapterHandle, &Node->MsiCapabilityOffset, &found) != KEP_SUCCESS || !found) {
        return;
    }
    Node->MsiMessagePage = KepAllocateDeviceDmaMemory(Node->AdapterHandle, BROX_MSI_MESSAGE_PAGE_SIZE,
                                                      BROX_MSI_MESSAGE_PAGE_SIZE, &Node->MsiMessagePagePhysical);
}

}  // namespace

void BroxAllocateMsiTestMemory(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return;
    }
    Node->MsixVectorCount = 0;
    SetUpMsix(Node);
    SetUpMsi(Node);
}

void _BroxFreeMsiTestMemory(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return;
    }
    FreeVectors(Node);
    if (Node->MsixMessagePage != nullptr) {
        KepFreeDeviceDmaMemory(Node->AdapterHandle, Node->MsixMessagePage);
        Node->MsixMessagePage = nullptr;
    }
    if (Node->MsiMessagePage != nullptr) {
        KepFreeDeviceDmaMemory(Node->AdapterHandle, Node->MsiMessagePage);
        Node->MsiMessagePage = nullptr;
        Node->MsiMessagePagePhysical = 0;
    }
}

BROX_MSIX_VECTOR *_BroxMsixVectorsOf(const BROX_ADAPTER_NODE *Node)
{
    return static_cast<BROX_MSIX_VECTOR *>(Node->MsixVectors);
}

uint32_t _BroxMsixMessageOf(const BROX_MSIX_VECTOR &Vector)
{
    uint32_t message = 0;
    (void)KepKtoUMemcpy(&message, Vector.Slot, sizeof(message));
    return message;
}
