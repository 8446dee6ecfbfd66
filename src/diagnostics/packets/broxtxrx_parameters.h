// The parameter record of every transmit/receive test, as the packet
// builder reads it: sizes, the packet format word, the custom protocol
// information and the test's flags.
#pragma once

#include <cstdint>

typedef struct {
    uint8_t CustomSourceMacAddress[6];
    uint8_t CustomLlcDsap;
    uint8_t CustomLlcSsap;
    uint8_t CustomSnapOui[3];
    uint32_t CustomIpv4DestinationAddress;
    uint32_t CustomIpv4SourceAddress;
    uint8_t CustomIpv6SourceAddress[16];
    uint8_t CustomIpv6DestinationAddress[16];
    uint16_t CustomVlanTag;
    uint8_t CustomIpv6HopLimit;
    uint8_t CustomIpv4Protocol;
    uint32_t CustomSctpVerificationTag;
    uint16_t CustomSourcePort;
    uint16_t CustomDestinationPort;
    uint16_t CustomTcpFlags;
    uint16_t CustomIpv4FragmentWord;
    uint16_t CustomNvgreFlags;
    uint32_t CustomCtsL3Word;
    uint8_t UseDefaultProtocolInfo;
} BROX_CUSTOM_PROTOCOL_INFO;

typedef struct {
    uint64_t PacketCountLimit;
    uint64_t PacketsToSend;
    uint64_t PacketsToReceive;
    uint64_t TxDataDescriptor[2];
    uint64_t TxContextDescriptor[2];
    uint8_t UseTxDescriptors;
    uint32_t PacketSize;
    uint32_t MinRandomPacketSize;
    uint32_t MaxRandomPacketSize;
    uint32_t HwStatErrorThreshold;
    uint32_t PacketPacingMicrosecondValue;
    uint32_t TxQueueNumber;
    uint32_t RxQueueNumber;
    int32_t TxFifoCfg;
    int32_t RxFifoCfg;
    uint8_t ExpectedSourceAddress[6];
    uint32_t NumberOfDestinationAddresses;
    uint32_t DiagTestMaxMissingPackets;
    uint32_t EnableOffloads;
    uint64_t PacketFormat;
    BROX_CUSTOM_PROTOCOL_INFO CustomProtocolInfo;
    uint32_t PacketVerifyPercentage;
    uint32_t BytesPerTransmit;
    uint32_t Threads;
    int32_t TestComplexity;
    uint8_t ClearStatsCounts;
    uint8_t StopOnDescWbError;
    uint8_t IgnoreLinkStatus;
    uint8_t UseBroxHardwareStats;
    uint8_t ContinueAfterVerifyError;
    uint8_t ConfirmEveryTransmit;
    uint8_t DontResetAdapter;
    uint8_t DontStartAdapter;
    uint8_t ContinueOnMissingPacket;
    uint8_t AcceptBroadcastPackets;
    uint8_t CalculatePacketDataCrc;
    uint8_t GenerateRandomPacketData;
    uint8_t GenerateRandomPayloadData;
    uint8_t GenerateRandomPacketSize;
    uint8_t GenerateRandomPayloadSize;
    uint8_t SmartEchoDisabled;
    uint8_t TxPacketPacingDisabled;
    uint8_t StopOnHwStatError;
    uint8_t VlanStrippingEnabled;
    uint8_t VlanFilteringEnabled;
    uint8_t AddFabricTag;
    uint8_t EnableCustomProtocolInfo;
    uint8_t VerifyHwGeneratedCrc;
    uint8_t VerifyPacketDataCrc;
    uint8_t VerifyReceiveData;
    uint8_t RestrictToExpectedSource;
    uint8_t EnableThreadedTxrx;
    uint8_t DropBadPackets;
    uint8_t LineLoopback;
    uint8_t DisableK1;
} BROX_TXRX_PARAMETERS;

static_assert(sizeof(BROX_CUSTOM_PROTOCOL_INFO) == 80, "the custom protocol-info block is 80 bytes");

// The two parts of the packet format word.
inline uint32_t BroxPacketPattern(uint64_t PacketFormat) { return static_cast<uint32_t>(PacketFormat & 0xFFFFu); }
inline uint32_t BroxPacketTypeOf(uint64_t PacketFormat) { return static_cast<uint32_t>((PacketFormat >> 16) & 0xFFu); }
