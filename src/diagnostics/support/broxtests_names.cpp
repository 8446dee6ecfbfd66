// The names of the test ids: what failure messages and callers print.
#include "broxtests.h"

const BROX_TEST_NAME_ROW BROX_TEST_NAME_TABLE[BROX_TEST_NAME_ROWS + 1] = {
    {1, "EEPROM"},
    {2, "FIFO"},
    {3, "Register"},
    {4, "Interrupt"},
    {5, "MAC Loopback"},
    {6, "PHY Loopback"},
    {7, "Tranceiver Loopback"},
    {8, "External Loopback"},
    {11, "Link"},
    {12, "Network"},
    {13, "TDR"},
    {14, "IPSecurity"},
    {15, "Modem"},
    {16, "Tarvo(R) XRQ"},
    {17, "Loopback"},
    {18, "Extended Loopback"},
    {19, "TSO"},
    {20, "TX Checksum Offload"},
    {21, "RX Checksum Offload"},
    {22, "VLAN"},
    {23, "Qorvix"},
    {24, "NFS"},
    {25, "DCE"},
    {26, "Rx Queues"},
    {27, "Quellbind"},
    {28, "IPSec"},
    {29, "IPSec w/ TSO"},
    {30, "Time Sync"},
    {31, "Rx Filters"},
    {32, "5 tuple filter Offload"},
    {33, "SCTP Crc Offload"},
    {34, "BCN CM Tag Offload"},
    {35, "Short BCN Rx Filters"},
    {36, "BCN RX Filter"},
    {37, "RSC Offload"},
    {38, "IOV"},
    {39, "FCoE Tx/Rx Features"},
    {40, "SCTP Rx CRC Offload"},
    {41, "RSS Offload"},
    {42, "PHY Power Down"},
    {43, "PHY Link Disconnect"},
    {44, "MSIX Interrupts"},
    {45, "Gorlance filter Offload"},
    {46, "Wake Up Filters"},
    {47, "HW Alarms"},
    {48, "EEE"},
    {49, "Shadow RAM"},
    {50, "DMAC"},
    {51, "QAV Bandwidth 1Q"},
    {52, "QAV Bandwidth 2Q"},
    {53, "QAV Priority"},
    {54, "QAV Fetch Const Time"},
    {55, "NVM Security"},
    {56, "Switch Loopback"},
    {57, "NVGRE Filtering"},
    {58, "NVGRE Offload"},
    {59, "VXLAN Filtering"},
    {60, "VXLAN Offload"},
    {61, "Push Mode TX"},
    {62, "RDMA"},
    {63, "FLASH"},
    {64, "NVM Autoload"},
    {65, "PCS PHY Loopback"},
    {66, "Port VLAN"},
    {BROX_TEST_NAME_END, "Unknown"},
};

namespace {

const BROX_TEST_NAME_ROW *RowOf(uint64_t TestId)
{
    for (const BROX_TEST_NAME_ROW *row = BROX_TEST_NAME_TABLE; row->TestId != BROX_TEST_NAME_END; row++) {
        if (row->TestId == TestId) {
            return row;
        }
    }
    return nullptr;
}

}  // namespace

const char *BroxGetTestName(uint64_t TestId)
{
    const BROX_TEST_NAME_ROW *row = RowOf(TestId);
    return row != nullptr ? row->Name : BROX_TEST_NAME_TABLE[BROX_TEST_NAME_ROWS].Name;
}

bool _BroxHasTestName(uint64_t TestId) { return RowOf(TestId) != nullptr; }
