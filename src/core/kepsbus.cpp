// The SerDes bus (SBus) of the QEB PHY, reached through MDIO device 31:
// command execution, data words, receiver register reads and writes, and
// interrupts with their answer check.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyroute_i.h"
#include "kepqeb.h"

namespace {
constexpr uint32_t kMaskFail = 0x180;
constexpr uint32_t kDevice = 31;
constexpr uint32_t kCommand = 0xF441;
constexpr uint32_t kAddress = 0xF442;
constexpr uint32_t kExecute = 0xF443;
constexpr uint32_t kWriteLow = 0xF444;
constexpr uint32_t kWriteHigh = 0xF445;
constexpr uint32_t kReadLow = 0xF448;
constexpr uint32_t kReadHigh = 0xF449;
constexpr uint16_t kWriteCommand = 0x21;
constexpr uint16_t kReadCommand = 0x22;
constexpr uint32_t kPolls = 20;
constexpr uint32_t kPollUs = 100;
constexpr uint32_t kInterruptReceiver = 0xFD;

KEP_STATUS Fail(KEP_STATUS Status, const char *Message)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(kMaskFail, "%s", Message);
    }
    return Status;
}

KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepPhyWriteEx(Handle, kDevice, Register, Value);
}

// Polls the execute register until its busy bits clear: true when they did.
KEP_STATUS WaitIdle(KEP_ADAPTER_HANDLE Handle, bool *Idle)
{
    *Idle = false;
    for (uint32_t poll = 0; poll < kPolls; poll++) {
        uint16_t execute = 0;
        KEP_STATUS status = _KepPhyReadEx(Handle, kDevice, kExecute, &execute);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if ((execute & 0x3) == 0) {
            *Idle = true;
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kPollUs);
    }
    return KEP_SUCCESS;
}

// Selects the command and the receiver register.
KEP_STATUS Select(KEP_ADAPTER_HANDLE Handle, uint16_t Command, uint32_t Receiver, uint32_t Register)
{
    KEP_STATUS status = Fail(Write(Handle, kCommand, Command), "Can't set SBus command.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Fail(Write(Handle, kAddress, static_cast<uint16_t>((Receiver & 0xFF) << 8 | (Register & 0xFF))),
                "Can't set SBus address.\n");
}

// Polls a receiver register until BusyBit clears: the answer word in *Word.
KEP_STATUS PollAnswer(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, uint32_t Register, uint32_t BusyBit, uint32_t *Word)
{
    for (uint32_t poll = 0; poll < kPolls; poll++) {
        KEP_STATUS status = _KepSbusRead(Handle, Receiver, Register, Word);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kMaskFail, "Can't read data via SBus interface.\n");
            return status;
        }
        if ((*Word & BusyBit) == 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kPollUs);
    }
    return KEP_STATUS_TIMEOUT;
}
} // namespace

KEP_STATUS _KepSbusExecuteCommand(KEP_ADAPTER_HANDLE Handle)
{
    bool idle = false;
    KEP_STATUS status = WaitIdle(Handle, &idle);
    if (status != KEP_SUCCESS || !idle) {
        return status != KEP_SUCCESS ? status : KEP_STATUS_TIMEOUT;
    }
    status = Write(Handle, kExecute, 1);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WaitIdle(Handle, &idle);
    if (status != KEP_SUCCESS || !idle) {
        return status != KEP_SUCCESS ? status : KEP_STATUS_TIMEOUT;
    }
    KepDebugPrint(kMaskFail, "Command executed correctly.\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepSbusWriteData(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    KEP_STATUS status = Fail(Write(Handle, kWriteHigh, static_cast<uint16_t>(Value >> 16)), "Can't write high data word.\n");
    if (status == KEP_SUCCESS) {
        status = Fail(Write(Handle, kWriteLow, static_cast<uint16_t>(Value)), "Can't write low data word.\n");
    }
    if (status == KEP_SUCCESS) {
        status = Fail(_KepSbusExecuteCommand(Handle), "Can't execute SBus command.\n");
    }
    return status;
}

KEP_STATUS _KepSbusReadData(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = Fail(_KepSbusExecuteCommand(Handle), "Can't execute SBus command.\n");
    uint16_t high = 0;
    uint16_t low = 0;
    if (status == KEP_SUCCESS) {
        status = Fail(_KepPhyReadEx(Handle, kDevice, kReadHigh, &high), "Can't read high data word.\n");
    }
    if (status == KEP_SUCCESS) {
        status = Fail(_KepPhyReadEx(Handle, kDevice, kReadLow, &low), "Can't read low data word.\n");
    }
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint32_t>(high) << 16 | low;
    }
    return status;
}

KEP_STATUS _KepSbusWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, uint32_t Register, uint32_t Value)
{
    KEP_STATUS status = Select(Handle, kWriteCommand, Receiver, Register);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Fail(_KepSbusWriteData(Handle, Value), "Can't write data through SBus.\n");
}

KEP_STATUS _KepSbusRead(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, uint32_t Register, uint32_t *Value)
{
    KEP_STATUS status = Select(Handle, kReadCommand, Receiver, Register);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Fail(_KepSbusReadData(Handle, Value), "Can't read data via SBus.\n");
}

KEP_STATUS _KepSbusSendInterrupt(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, KEP_SBUS_INTERRUPT Interrupt,
                                 uint16_t Data, uint16_t *Result)
{
    if (Result == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t word = 0;
    KEP_STATUS status = KEP_SUCCESS;
    uint16_t answer = 0;
    if (Interrupt.Kind == 1) {
        status = Fail(_KepSbusWrite(Handle, Receiver, 2, Interrupt.Code | static_cast<uint32_t>(Data) << 16),
                      "Can't set selected interrupt.\n");
        if (status == KEP_SUCCESS) {
            status = Fail(_KepSbusWrite(Handle, kInterruptReceiver, 7, 1), "Can't select interrupt for SBus module.\n");
        }
        if (status == KEP_SUCCESS) {
            status = PollAnswer(Handle, Receiver, 8, 0x8000, &word);
        }
        answer = static_cast<uint16_t>(word >> 16);
    } else if (Interrupt.Kind == 2) {
        status = Fail(_KepSbusWrite(Handle, Receiver, 3, Interrupt.Code | Data), "Can't set selected interrupt.\n");
        if (status == KEP_SUCCESS) {
            status = PollAnswer(Handle, Receiver, 4, 0x10000, &word);
        }
        answer = static_cast<uint16_t>(word);
    } else {
        return KEP_INVALID_PARAMETER;
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Result = answer;
    uint16_t mask = static_cast<uint16_t>(Interrupt.Check);
    uint16_t expected = static_cast<uint16_t>(Interrupt.Check >> 16);
    return (answer & mask) == expected ? KEP_SUCCESS : KEP_STATUS_IO_FAILURE;
}
