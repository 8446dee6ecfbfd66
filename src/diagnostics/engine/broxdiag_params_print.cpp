// The dump of a test's parameter record: one line per field, in record
// order but for the two counts and two random flags the dump has always
// swapped.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "broxdiag_engine.h"
#include "kepos_debug.h"

namespace {
// The width the field name is padded to with dots.
constexpr size_t kNameWidth = 31;
constexpr char kRule[] = "------------------------------------------------------\n";

std::string Label(const char *Name)
{
    std::string label = Name;
    if (label.size() < kNameWidth) {
        label.append(kNameWidth - label.size(), '.');
    }
    return "TxrxParameters->" + label + " ";
}

void Line(const char *Name, const char *Format, ...) __attribute__((format(printf, 2, 3)));
void Line(const char *Name, const char *Format, ...)
{
    char value[128];
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(value, sizeof value, Format, arguments);
    va_end(arguments);
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "%s%s\n", Label(Name).c_str(), value);
}

const char *Truth(uint8_t Flag) { return Flag ? "TRUE" : "FALSE"; }
} // namespace

void _BroxPrintTxrxParameters(const BROX_TXRX_PARAMETERS *Parameters)
{
    if (Parameters == nullptr) {
        return;
    }
    const BROX_TXRX_PARAMETERS &p = *Parameters;
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "%s", kRule);
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "           BROX_TXRX_PARAMETERS\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "%s", kRule);
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "--- Packet tx/rx options ---\n");
    Line("PacketCountLimit", "%llu", static_cast<unsigned long long>(p.PacketCountLimit));
    Line("PacketsToReceive", "%llu", static_cast<unsigned long long>(p.PacketsToReceive));
    Line("PacketsToSend", "%llu", static_cast<unsigned long long>(p.PacketsToSend));
    Line("PacketSize", "%u", p.PacketSize);
    Line("MinRandomPacketSize", "%u", p.MinRandomPacketSize);
    Line("MaxRandomPacketSize", "%u", p.MaxRandomPacketSize);
    Line("HwStatErrorThreshold", "%u", p.HwStatErrorThreshold);
    Line("PacketPacingMicrosecondValue", "%u", p.PacketPacingMicrosecondValue);
    Line("TxQueueNumber", "%u", p.TxQueueNumber);
    Line("RxQueueNumber", "%u", p.RxQueueNumber);
    Line("TxFifoCfg", "%d", p.TxFifoCfg);
    Line("RxFifoCfg", "%d", p.RxFifoCfg);
    const uint8_t *a = p.ExpectedSourceAddress;
    Line("ExpectedSourceAddress", "%02x-%02x-%02x-%02x-%02x-%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
    Line("NumberOfDestinationAddresses", "%u", p.NumberOfDestinationAddresses);
    Line("DiagTestMaxMissingPackets", "%u", p.DiagTestMaxMissingPackets);
    Line("EnableOffloads", "%d", static_cast<int>(p.EnableOffloads));
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "--- Miscellaneous tx/rx options ---\n");
    Line("PacketFormat", "0x%lx", static_cast<unsigned long>(p.PacketFormat));
    Line("PacketVerifyPercentage", "%u", p.PacketVerifyPercentage);
    Line("BytesPerTransmit", "%u", p.BytesPerTransmit);
    Line("Threads", "%u", p.Threads);
    Line("TestComplexity", "%d", p.TestComplexity);
    Line("ClearStatsCounts", "%s", Truth(p.ClearStatsCounts));
    Line("StopOnDescWbError", "%s", Truth(p.StopOnDescWbError));
    Line("IgnoreLinkStatus", "%s", Truth(p.IgnoreLinkStatus));
    Line("UseBroxHardwareStats", "%s", Truth(p.UseBroxHardwareStats));
    Line("ContinueAfterVerifyError", "%s", Truth(p.ContinueAfterVerifyError));
    Line("ConfirmEveryTransmit", "%s", Truth(p.ConfirmEveryTransmit));
    Line("DontResetAdapter", "%s", Truth(p.DontResetAdapter));
    Line("DontStartAdapter", "%s", Truth(p.DontStartAdapter));
    Line("ContinueOnMissingPacket", "%s", Truth(p.ContinueOnMissingPacket));
    Line("AcceptBroadcastPackets", "%s", Truth(p.AcceptBroadcastPackets));
    Line("CalculatePacketDataCrc", "%s", Truth(p.CalculatePacketDataCrc));
    Line("GenerateRandomPacketData", "%s", Truth(p.GenerateRandomPacketData));
    Line("GenerateRandomPacketSize", "%s", Truth(p.GenerateRandomPacketSize));
    Line("GenerateRandomPayloadData", "%s", Truth(p.GenerateRandomPayloadData));
    Line("GenerateRandomPayloadSize", "%s", Truth(p.GenerateRandomPayloadSize));
    Line("SmartEchoDisabled", "%s", Truth(p.SmartEchoDisabled));
    Line("TxPacketPacingDisabled", "%s", Truth(p.TxPacketPacingDisabled));
    Line("StopOnHwStatError", "%s", Truth(p.StopOnHwStatError));
    Line("VlanStrippingEnabled", "%s", Truth(p.VlanStrippingEnabled));
    Line("VlanFilteringEnabled", "%s", Truth(p.VlanFilteringEnabled));
    Line("AddFabricTag", "%s", Truth(p.AddFabricTag));
    Line("EnableCustomProtocolInfo", "%s", Truth(p.EnableCustomProtocolInfo));
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "--- Packet/data verification options ---\n");
    Line("VerifyHwGeneratedCrc", "%s", Truth(p.VerifyHwGeneratedCrc));
    Line("VerifyPacketDataCrc", "%s", Truth(p.VerifyPacketDataCrc));
    Line("VerifyReceiveData", "%s", Truth(p.VerifyReceiveData));
    Line("RestrictToExpectedSource", "%s", Truth(p.RestrictToExpectedSource));
    Line("EnableThreadedTxrx", "%s", Truth(p.EnableThreadedTxrx));
    Line("DropBadPackets", "%s", Truth(p.DropBadPackets));
    Line("LineLoopback", "%s", Truth(p.LineLoopback));
    Line("DisableK1", "%s", Truth(p.DisableK1));
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "%s", kRule);
}
