// The protocol-engine basic test of a 40-gigabit adapter.
#include "dorv_d_pe.h"
#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorv_d_rdma.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint16_t kPeVsi = 0;
constexpr uint16_t kArpIndex = 0;

KEP_STATUS Fail(const char *Message)
{
    KepDebugPrint(DORV_PE_FAILURE_MASK, "%s", Message);
    return BROX_STATUS_KEP_INITIALIZE_FAILED;
}
} // namespace

KEP_STATUS _BroxDorvPreconfiguredPeBasicTest(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(DORV_PE_FAILURE_MASK, "Entering %s\n", "_BroxDorvPreconfiguredPeBasicTest");
    if (Node == nullptr || Node->AdapterHandle == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (_KepDorvInitializeProtocolEngine(handle, kPeVsi, true) != KEP_SUCCESS) {
        return Fail("Failed to initialize PE: Protocol Engine is disabled\n");
    }
    // Every failure after the bring-up still releases the engine, so that
    // the adapter is left as it was.
    KEP_STATUS status = KEP_SUCCESS;
    if (KepReadAdapterMacAddress(handle, Node->MacAddress) != KEP_SUCCESS) {
        status = Fail("Failed to read MAC address\n");
    } else if (_KepDorvManagePeArpTable(handle, Node->MacAddress, kArpIndex) != KEP_SUCCESS) {
        status = BROX_STATUS_KEP_INITIALIZE_FAILED;
    } else if (_KepDorvManagePeArpTable(handle, nullptr, kArpIndex) != KEP_SUCCESS) {
        status = Fail("Manage ARP Table failed to remove entry\n");
    }
    if (_KepDorvReleaseProtocolEngine(handle) != KEP_SUCCESS) {
        const KEP_STATUS released = Fail("Failed to free PE\n");
        status = status != KEP_SUCCESS ? status : released;
    }
    return status;
}
