// The IEEE test-mode entries of the diagnostics library: a test run until
// the caller's done flag is set, with or without its two pattern values,
// and the 10-gigabit test bits read or set through an adapter handle.
#include <memory>

#include "broxsupport.h"
#include "ieee.h"
#include "ieee_tesk.h"

KEP_STATUS BroxRunIeeeTest(BROX_ADAPTER_NODE *Node, uint32_t TestId, int *Done, uint32_t, uint32_t, uint32_t)
{
    if (Node == nullptr || Done == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return IeeeRunTest(Node, TestId, Done);
}

KEP_STATUS BroxRunIeeeTestWithValues(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t First, uint32_t Second,
                                     int *Done)
{
    if (Node == nullptr || Done == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _IeeeRunPatternTest(Node, TestId, First, Second, Done);
}

namespace {

// A node that carries the caller's adapter handle alone, for the test-bit
// routines that take a node.
std::unique_ptr<BROX_ADAPTER_NODE> NodeOfHandle(KEP_ADAPTER_HANDLE Handle)
{
    auto node = std::make_unique<BROX_ADAPTER_NODE>();
    node->AdapterHandle = Handle;
    return node;
}

}  // namespace

KEP_STATUS BroxGetIeeeTestBits(KEP_ADAPTER_HANDLE *Handle, uint8_t *Bits)
{
    if (Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _IeeeGetTeskTestBits(NodeOfHandle(*Handle).get(), Bits);
}

KEP_STATUS BroxSetIeeeTestBits(KEP_ADAPTER_HANDLE *Handle, uint32_t Bits)
{
    if (Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _IeeeSetTeskTestBits(NodeOfHandle(*Handle).get(), Bits);
}
