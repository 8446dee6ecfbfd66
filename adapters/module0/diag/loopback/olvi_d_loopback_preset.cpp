// The 1-gigabit preconfigured loopback tests: a fixed parameter set, the
// loopback the port can make, one run on the oldest MAC ids and two runs
// with the receive packet buffer at its minimum and maximum split on the
// others, the second with segmentation offload in the extended form.
#include <cstdint>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_loopback.h"
#include "olvi_link.h"
#include "olvi_pktbuf.h"
#include "olvi_table.h"

namespace {

// Runs loopback traffic with a fixed parameter set on an opened node and hands back the status of
// the last run made. The two entry points at the end differ only in the extended flag and share
// one dispatcher, which sends MAC ids 53 to 62 down a short path of their own and for the rest
// picks a loopback routine and runs it once or twice. The port's settings are shared state: TsoRun
// puts back the offload mode, the dispatcher the packet buffer register up to MAC id 63, so runs
// on one node must not overlap.
constexpr uint32_t kPacketBufferAllocation = 0x1000;
constexpr uint32_t kTsoCapability = 0x2000;
constexpr uint32_t kTsoOffloadMode = 0x2000;
constexpr uint32_t kTsoDescriptorType = 1;
constexpr uint32_t kPbaReceiveMinimum = 1;
constexpr uint32_t kPbaReceiveMaximum = 2;
constexpr uint32_t kPbaDebugMask = 0x200;
constexpr uint64_t kPacketFormatPlain = 0xFF020001ull;
constexpr uint64_t kPacketFormatTso = 0xFF060001ull;
constexpr uint32_t kMediaType3 = 3;

// The MAC, PHY and transceiver tests share this signature, so the routine is picked once and
// passed down. The parameters go by value: a test cannot alter the set that the next pass uses.
typedef KEP_STATUS (*LOOPBACK_TEST)(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *, uint32_t, const uint8_t *, int32_t *,
                                    BROX_TXRX_PARAMETERS);

// The whole set is zeroed first, so a field not named here is 0, DontResetAdapter among them; only
// TsoRun sets that one. Random sizes run from 64 up to MaxRandomSize, which is 1024 for MAC ids 53
// to 62 and 4096 for the rest.
BROX_TXRX_PARAMETERS PresetParameters(KEP_ADAPTER_HANDLE Handle, uint32_t MaxRandomSize)
{
    BROX_TXRX_PARAMETERS p = {};
    p.PacketsToSend = _KepOlviIsFpgaPlatform(Handle) ? 500 : 50000;
    p.PacketSize = 1008;
    p.MinRandomPacketSize = 64;
    p.MaxRandomPacketSize = MaxRandomSize;
    p.HwStatErrorThreshold = 1;
    p.DiagTestMaxMissingPackets = 10;
    p.PacketFormat = kPacketFormatPlain;
    p.PacketVerifyPercentage = 100;
    p.ClearStatsCounts = 1;
    p.StopOnDescWbError = 1;
    p.ConfirmEveryTransmit = 1;
    p.GenerateRandomPacketData = 1;
    p.GenerateRandomPayloadData = 1;
    p.GenerateRandomPacketSize = 1;
    p.StopOnHwStatError = 1;
    p.VerifyReceiveData = 1;
    return p;
}

KEP_STATUS PlainRun(BROX_ADAPTER_NODE *Node, LOOPBACK_TEST Test, const BROX_TXRX_PARAMETERS &Parameters,
                    int32_t *StopFlag)
{
    const KEP_STATUS status = Test(Node, nullptr, 0, nullptr, StopFlag, Parameters);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Loopback function returned %08x\n", status);
    return status;
}

KEP_STATUS TsoRun(BROX_ADAPTER_NODE *Node, LOOPBACK_TEST Test, BROX_TXRX_PARAMETERS Parameters, int32_t *StopFlag,
                  bool DescriptorType)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // Read before the reset, so that the value put back at the end is the one in force when the
    // run was asked for.
    const uint32_t saved = KepGetOffloadMode(handle);
    (void)KepResetAdapter(handle);
    (void)KepSetOffloadMode(handle, kTsoOffloadMode);
    if (DescriptorType) {
        (void)KepSetTxDescriptorType(handle, kTsoDescriptorType);
    }
    // Asks the test to leave out its own reset, since the mode and descriptor type have just been
    // set after the one above.
    Parameters.DontResetAdapter = 1;
    Parameters.PacketFormat = kPacketFormatTso;
    // The TCP packets carry the builder's default headers: a zeroed custom
    // block would give them IP protocol 0, which the builder refuses.
    Parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running Loopback with TSO enabled\n");
    // Keep the path from this call to the restore below free of returns: a failed run has to put
    // the saved mode back too.
    const KEP_STATUS status = Test(Node, nullptr, 0, nullptr, StopFlag, Parameters);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Loopback function returned %08x\n", status);
    (void)KepSetOffloadMode(handle, saved);
    return status;
}

bool TsoAvailable(KEP_ADAPTER_HANDLE Handle) { return (KepGetOffloadCapabilities(Handle) & kTsoCapability) != 0; }

// Leaves the chosen split in place for the pass that follows; the dispatcher restores the register
// afterwards, on MAC ids up to 63.
void _BroxOlviSetPbaForTest(BROX_ADAPTER_NODE *Node, bool Maximum)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, Maximum ? "Setting PBA to max for RX\n" : "Setting PBA to min for RX\n");
    // The output narrows to the packet buffer's category only while that
    // category is on; the level stays out of reach when nothing was pushed.
    uint32_t level = UINT32_MAX;
    (void)KepPushDebugMaskIfEnabled(kPbaDebugMask, kPbaDebugMask, &level, false);
    (void)_KepOlviSetPacketBufferAllocation(Node->AdapterHandle, Maximum ? kPbaReceiveMaximum : kPbaReceiveMinimum);
    (void)KepPopDebugMaskIfEnabled(kPbaDebugMask, level);
}

// The LOM parts: one run, PHY or MAC loopback, no packet buffer passes.
KEP_STATUS _BroxVogPerformPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, uint8_t Phy, bool Extended,
                                                    int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxVogPerformPreconfiguredLoopbackTest\n");
    const BROX_TXRX_PARAMETERS parameters = PresetParameters(Node->AdapterHandle, 1024);
    // These parts skip ChooseTest: a nonzero Phy means PHY loopback whatever the media or link
    // state.
    const LOOPBACK_TEST test = Phy != 0 ? BroxTestPhyLoopback : BroxTestMacLoopback;
    if (Extended && TsoAvailable(Node->AdapterHandle)) {
        return TsoRun(Node, test, parameters, StopFlag, true);
    }
    return PlainRun(Node, test, parameters, StopFlag);
}

LOOPBACK_TEST ChooseTest(BROX_ADAPTER_NODE *Node, uint8_t Phy)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // Above MAC id 65 the link can overrule the caller, so these checks come before Phy is looked
    // at. For example, Phy 1 in SGMII mode with non-copper media gives MAC loopback here, while on
    // MAC id 65 the same request goes on to transceiver loopback.
    if (KepGetMacType(handle) > KEP_MAC_TYPE_1G_65) {
        KEP_LINK_STATE state = {};
        (void)KepGetLinkState(handle, &state);
        const uint32_t media = BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_MEDIA_TYPE);
        const bool linkUp = BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_LINK_UP) != 0;
        // In SGMII mode the media alone decides; in other modes it takes both a missing link and
        // media type 3 to force MAC loopback.
        if (KepGetLinkMode(handle) == OLVI_LINK_MODE_SGMII) {
            if (media != KEP_MEDIA_COPPER) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "PHY loopback not supported - forcing MAC loopback");
                return BroxTestMacLoopback;
            }
        } else if (!linkUp && media == kMediaType3) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Link not found - forcing MAC loopback");
            return BroxTestMacLoopback;
        }
    }
    if (Phy == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running MAC loopback\n");
        return BroxTestMacLoopback;
    }
    if (KepGetMediaType(handle) != KEP_MEDIA_COPPER) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running Transceiver loopback\n");
        return BroxTestTcvrLoopback;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running PHY loopback\n");
    return BroxTestPhyLoopback;
}

KEP_STATUS _BroxOlviPerformPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, uint8_t Phy, bool Extended,
                                                     int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macId = KepGetMacType(handle);
    if (macId >= KEP_MAC_TYPE_1G_53 && macId <= KEP_MAC_TYPE_1G_62) {
        return _BroxVogPerformPreconfiguredLoopbackTest(Node, Phy, Extended, StopFlag);
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxOlviPerformPreconfiguredLoopbackTest\n");
    const BROX_TXRX_PARAMETERS parameters = PresetParameters(handle, 4096);
    // Picked once, before the packet buffer is touched, so both passes use the same loopback even
    // if the link changes between them.
    const LOOPBACK_TEST test = ChooseTest(Node, Phy);
    const bool keepsPba = macId <= KEP_MAC_TYPE_1G_63;
    uint32_t savedPba = 0;
    if (keepsPba) {
        (void)KepReadMacRegister32(handle, kPacketBufferAllocation, &savedPba);
    }
    const bool tso = Extended && TsoAvailable(handle);
    // From MAC id 20 on the segmentation is carried by descriptor format 1
    // only: in the legacy format the TSO run's packets would leave whole.
    const bool descriptorType = macId >= KEP_MAC_TYPE_1G_20;
    KEP_STATUS status = KEP_SUCCESS;
    if (macId < KEP_MAC_TYPE_1G_11) {  // MAC ids up to 10: one run
        status = tso ? TsoRun(Node, test, parameters, StopFlag, descriptorType)
                     : PlainRun(Node, test, parameters, StopFlag);
    } else {
        // The first pass is plain even for an extended request. On MAC id 63 with the offload
        // capability, for example, that request gives PlainRun at the minimum split, then TsoRun
        // with descriptor type 1 at the maximum.
        _BroxOlviSetPbaForTest(Node, false);
        status = PlainRun(Node, test, parameters, StopFlag);
        // A failed first pass is the result of the whole test, and the maximum split is then not
        // set.
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Not running second pass because first pass failed 0x%08x - %s\n",
                          status, KepGetStatusCodeTextOrEmpty(status));
        } else {
            _BroxOlviSetPbaForTest(Node, true);
            status = tso ? TsoRun(Node, test, parameters, StopFlag, descriptorType)
                         : PlainRun(Node, test, parameters, StopFlag);
        }
    }
    if (!(Extended && macId > KEP_MAC_TYPE_1G_51 && status == KEP_SUCCESS)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Qorvix test not supported\n");
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Restoring original PBA value of 0x%08x\n", savedPba);
    uint32_t pba = 0;
    // Reached after a failed pass as well as a good one. The register is written only when it
    // reads back different, and the result returned stays that of the loopback run.
    if (keepsPba && KepReadMacRegister32(handle, kPacketBufferAllocation, &pba) == KEP_SUCCESS && pba != savedPba) {
        (void)KepWriteMacRegister32(handle, kPacketBufferAllocation, savedPba);
    }
    return status;
}

} // namespace

KEP_STATUS _BroxOlviPreconfiguredLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag)
{
    return _BroxOlviPerformPreconfiguredLoopbackTest(Node, Phy, false, StopFlag);
}

KEP_STATUS _BroxOlviPreconfiguredExtendedLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag)
{
    return _BroxOlviPerformPreconfiguredLoopbackTest(Node, Phy, true, StopFlag);
}
