// The iWARP loopback test of a 40-gigabit adapter: two queue pairs that
// reach each other through the adapter's own MAC address, five registered
// buffers on each side, five receives posted on queue 2 and five sends on
// queue 1, and the received bytes compared with the sent ones.
#include <initializer_list>
#include <memory>
#include <vector>

#include "broxpacket.h"
#include "dorv_d_pe.h"
#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorv_d_rdma.h"
#include "dorviw_layout.h"
#include "kepeeprom.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint16_t kPeVsi = 0;
constexpr uint32_t kBuffers = 5;
constexpr uint32_t kBufferBytes = 1024;
constexpr uint16_t kPort = 1234;
constexpr uint32_t kAddress1 = 0xC0A80101; // 192.168.1.1
constexpr uint32_t kAddress2 = 0xC0A80102; // 192.168.1.2
constexpr uint16_t kPdId = 0;
constexpr uint16_t kStagAccess = DORVIW_ACCESS_LOCAL_READ | DORVIW_ACCESS_LOCAL_WRITE;
constexpr uint32_t kMacBytes = 6;

struct Queue {
    const char *allocateFailure;
    const char *freeFailure;
    uint32_t stagBase; // the first of its buffers' STag indexes
    KEP_DORV_IWARP_CONFIG config;
    KEP_DORV_IWARP_RESOURCES resources;
    KEP_DORV_STAG stags[kBuffers];
};

struct Loopback {
    uint8_t mac[kMacBytes] = {};
    Queue q1 = {"Failed to allocate iWARP resources for queue #1\n", "Failed to free iWARP resources for queue #1\n",
                1, {}, {}, {}};
    Queue q2 = {"Failed to allocate iWARP resources for queue #2\n", "Failed to free iWARP resources for queue #2\n",
                1 + kBuffers, {}, {}, {}};
    std::vector<std::vector<uint8_t>> sent;
};

KEP_STATUS Fail(KEP_STATUS Status, const char *Message)
{
    KepDebugPrint(DORV_PE_FAILURE_MASK, "%s", Message);
    return Status;
}

void Describe(Queue *Q, const uint8_t *Mac, uint16_t Id, uint32_t Local, uint32_t Remote)
{
    KEP_DORV_IWARP_CONFIG &c = Q->config;
    c.MacAddress = Mac;
    c.ArpIndex = Id;
    c.LocalIpv4 = Local;
    c.RemoteIpv4 = Remote;
    c.LocalPort = kPort;
    c.RemotePort = kPort;
    c.PdId = kPdId;
    c.QpId = Id;
    c.CqId = Id;
}

KEP_STATUS RegisterStags(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_NODE *Node, Loopback *L)
{
    for (uint32_t i = 0; i < kBuffers; ++i) {
        std::vector<uint8_t> &bytes = L->sent[i];
        if (_KepDorvRegisterPeSteeringTag(Handle, &L->q1.resources.Pd, L->q1.stagBase + i, kBufferBytes, kStagAccess,
                                          &L->q1.stags[i]) != KEP_SUCCESS) {
            return Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, "Failed to allocate STag resources for queue #1\n");
        }
        (void)_BroxFillPayload(Node, BROX_PATTERN_RANDOM, bytes.data(), kBufferBytes, nullptr, 0);
        (void)KepUtoKMemcpy(L->q1.stags[i].Va, bytes.data(), kBufferBytes);
    }
    for (uint32_t i = 0; i < kBuffers; ++i) {
        if (_KepDorvRegisterPeSteeringTag(Handle, &L->q2.resources.Pd, L->q2.stagBase + i, kBufferBytes, kStagAccess,
                                          &L->q2.stags[i]) != KEP_SUCCESS) {
            return BROX_STATUS_KEP_INITIALIZE_FAILED;
        }
    }
    return KEP_SUCCESS;
}

// Five receives on queue 2, then five sends on queue 1, each followed by a
// poll of its queue's completions. Nothing can have reached queue 2 when
// it is polled, so only the sends' completions are judged.
KEP_STATUS Transfer(Loopback *L)
{
    for (uint32_t i = 0; i < kBuffers; ++i) {
        if (_KepDorvPostWorkRequestToIwarpReceiveQueue(&L->q2.stags[i], &L->q2.resources, i) != KEP_SUCCESS) {
            return Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, "Failed to post receive work request on queue #2\n");
        }
        dorviw_cq_poll_info info = {};
        (void)_KepDorvGetWorkQueueCompletion(&L->q2.resources, &info);
    }
    for (uint32_t i = 0; i < kBuffers; ++i) {
        if (_KepDorvPostWorkRequestToIwarpSendQueue(&L->q1.stags[i], &L->q1.resources, i) != KEP_SUCCESS) {
            return Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, "Failed to post send work request on queue #1\n");
        }
        dorviw_cq_poll_info info = {};
        if (_KepDorvGetWorkQueueCompletion(&L->q1.resources, &info) != KEP_SUCCESS ||
            info.comp_status != DORVIW_COMPL_STATUS_SUCCESS || info.wr_id != i) {
            KepDebugPrint(DORV_PE_FAILURE_MASK, "Send work request %u on queue #1 did not complete\n", i);
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
    }
    std::vector<uint8_t> received(kBufferBytes);
    for (uint32_t i = 0; i < kBuffers; ++i) {
        (void)KepKtoUMemcpy(received.data(), L->q2.stags[i].Va, kBufferBytes);
        if (received != L->sent[i]) {
            KepDebugPrint(DORV_PE_FAILURE_MASK, "Data of buffer %u received on queue #2 differs from the data sent\n",
                          i);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS Run(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_NODE *Node, Loopback *L)
{
    for (Queue *q : {&L->q1, &L->q2}) {
        if (_KepDorvInitializeIwarpResources(Handle, &q->config, &q->resources) != KEP_SUCCESS) {
            return Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, q->allocateFailure);
        }
    }
    const KEP_STATUS status = RegisterStags(Handle, Node, L);
    return status != KEP_SUCCESS ? status : Transfer(L);
}

// What the run made goes again, the engine included; the first failure of
// a removal becomes the status when the run itself succeeded.
KEP_STATUS TearDown(KEP_ADAPTER_HANDLE Handle, Loopback *L, KEP_STATUS Status)
{
    for (Queue *q : {&L->q1, &L->q2}) {
        for (KEP_DORV_STAG &stag : q->stags) {
            if (stag.Va != nullptr) {
                (void)_KepDorvFreePeSteeringTag(Handle, &stag);
            }
        }
    }
    for (Queue *q : {&L->q2, &L->q1}) {
        if (_KepDorvFreeIwarpResources(Handle, &q->resources) != KEP_SUCCESS) {
            const KEP_STATUS failed = Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, q->freeFailure);
            Status = Status != KEP_SUCCESS ? Status : failed;
        }
    }
    if (_KepDorvReleaseProtocolEngine(Handle) != KEP_SUCCESS) {
        const KEP_STATUS failed = Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, "Failed to free PE\n");
        Status = Status != KEP_SUCCESS ? Status : failed;
    }
    return Status;
}
} // namespace

KEP_STATUS _BroxDorvPreconfiguredIwarpLoopbackTest(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(DORV_PE_FAILURE_MASK, "Entering %s\n", "_BroxDorvPreconfiguredIwarpLoopbackTest");
    if (Node == nullptr || Node->AdapterHandle == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    auto loopback = std::make_unique<Loopback>();
    Loopback &l = *loopback;
    l.sent.assign(kBuffers, std::vector<uint8_t>(kBufferBytes));
    if (KepReadAdapterMacAddress(handle, l.mac) != KEP_SUCCESS) {
        return Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, "Failed to read MAC address\n");
    }
    Describe(&l.q1, l.mac, 1, kAddress1, kAddress2);
    Describe(&l.q2, l.mac, 2, kAddress2, kAddress1);
    if (_KepDorvInitializeProtocolEngine(handle, kPeVsi, true) != KEP_SUCCESS) {
        return Fail(BROX_STATUS_KEP_INITIALIZE_FAILED, "Failed to initialize PE: Protocol Engine is disabled\n");
    }
    return TearDown(handle, &l, Run(handle, Node, &l));
}
