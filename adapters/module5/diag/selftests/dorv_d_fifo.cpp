// The 40-gigabit FIFO test of the 25-gigabit boards: a burst of 256 frames
// on the function's transmit queue must make the MAC see backpressure from
// its transmit FIFO (the latch register shows it) and the backpressure
// signal must be idle again once the burst drained.
#include <vector>

#include "broxdiag_engine.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "dorv_d_selftests.h"
#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_txrx.h"
#include "kepeeprom.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kPortConfiguration = 0x88108;
constexpr uint32_t kPortMismatch = 0x8;  // bit 3: the register is another port's
constexpr uint32_t kPortField = 0x3;
constexpr uint32_t kBackpressureStatus = 0x8817C;
constexpr uint32_t kBackpressureLatch = 0x88180;
// The backpressure bit of this port, or of the other ports' view.
constexpr uint32_t kOwnPortBit = 0x4;
constexpr uint32_t kOtherPortBit = 0x1000;

constexpr uint32_t kDescriptors = 256;
// The transmit resources the adapter starts with (the module's default
// amount), given back once the test's own are freed.
constexpr uint32_t kDefaultAmount = 0xFFFFFFFFu;
constexpr uint32_t kPacketSize = 1008;
constexpr uint64_t kPacketFormat = 0xFF020000u;
constexpr uint32_t kBufferBytes = 16384;
constexpr uint32_t kDrainMs = 200;
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

KEP_STATUS Failed(const char *Message)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "%s", Message);
    return BROX_STATUS_FIFO_TEST_FAILED;
}

// The burst and the two checks, on an adapter started for the test.
KEP_STATUS Burst(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Bit)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t idle = KepReadMacRegister32Value(handle, kBackpressureStatus) & Bit;
    std::vector<uint8_t> buffer(kBufferBytes);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    const uint32_t size = BroxBuildTestPacket(Node, Parameters, kBroadcast, 0, nullptr, buffer.data());
    const uint32_t queue = _KepDorvHw(handle)->current_tx_queue;
    uint32_t count = kDescriptors;
    if (size == 0 || KepLoadPackets(handle, queue, buffer.data(), size, size, &count) != KEP_SUCCESS) {
        return Failed("ERROR - Can't load packets.\n");
    }
    (void)KepWriteMacRegister32(handle, kBackpressureLatch, Bit);
    count = kDescriptors;
    (void)_KepDorvTransmitPackets(handle, queue, nullptr, 0, size, &count);
    KepDelayMilliseconds(kDrainMs);
    if ((KepReadMacRegister32Value(handle, kBackpressureLatch) & Bit) == 0) {
        return Failed("MAC did't get backpressure signal.\n");
    }
    if ((KepReadMacRegister32Value(handle, kBackpressureStatus) & Bit) != idle) {
        return Failed("Backpressure signal didn't switch to inactive.\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS Run(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t port = 0;
    if (_KepDorvMapPfToPort(handle, _KepDorvHw(handle)->pf_id, &port, nullptr, 0) != KEP_SUCCESS) {
        return Failed("Can't start adapter for the tests.\n");
    }
    const uint32_t configuration = KepReadMacRegister32Value(handle, kPortConfiguration);
    const bool otherPort = (configuration & kPortMismatch) != 0 || (configuration & kPortField) != port;
    const uint32_t bit = otherPort ? kOtherPortBit : kOwnPortBit;
    (void)KepFreeTransmitResources(handle);
    if (KepAllocateTransmitResources(handle, kDescriptors, 0) != KEP_SUCCESS) {
        return Failed("Can't allocate transmit resources.\n");
    }
    if (_BroxStartAdapterForTest(Node, Parameters, nullptr, true) != KEP_SUCCESS) {
        return Failed("Can't start adapter for the tests.\n");
    }
    return Burst(Node, Parameters, bit);
}

}  // namespace

KEP_STATUS _BroxDorvTestFifo(BROX_ADAPTER_NODE *Node, int32_t *)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketSize = kPacketSize;
    parameters.PacketFormat = kPacketFormat;
    KEP_LINK_SETTINGS saved = {};
    (void)KepGetLinkSettings(handle, &saved);
    KEP_STATUS status = Run(Node, &parameters);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "FIFO test succeeded.\n");
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "FIFO test failed.\n");
    }
    (void)KepResetLink(handle, &saved, nullptr);
    (void)KepFreeTransmitResources(handle);
    (void)KepAllocateTransmitResources(handle, kDefaultAmount, 0);
    (void)KepStopAdapter(handle);
    return status;
}
