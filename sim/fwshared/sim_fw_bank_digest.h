// The firmware's account of a module bank the host is writing: a digest of
// the data each write command carried and the ranges they covered, kept
// from the bank's erase to its activation. Before it activates the bank the
// firmware reads those ranges back from the flash and compares their digest
// with its own: a write that landed damaged fails the bank's
// authentication. The account lives in the firmware's RAM (one process); a
// bank with no account (written by another process) is not checked.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sim_fw_common.h"

// The firmware's answer to an activation whose bank fails authentication:
// an I/O error of the NVM, as for any bank it cannot take.
#define SIM_FW_RC_AUTHENTICATION_FAILED SIM_FW_RC_EIO

struct SimFwBankDigest {
    bool kept = false; // an erase started the account
    uint64_t digest = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // bank offset, length, in the order written
};

// Reads length bytes of the bank at offset; false when the flash cannot.
using SimFwBankRead = std::function<bool(uint32_t offset, uint8_t *data, uint32_t length)>;

// The bank was erased: a new account starts.
void SimFwBankDigestStart(SimFwBankDigest *bank);
// A write command handed the firmware length bytes for the bank at offset.
void SimFwBankDigestAdd(SimFwBankDigest *bank, uint32_t offset, const uint8_t *data, uint32_t length);
// Whether the bank's flash holds what the writes carried (true without an
// account).
bool SimFwBankDigestAuthentic(const SimFwBankDigest &bank, const SimFwBankRead &read);
// The account ends (the bank was activated or dropped).
void SimFwBankDigestForget(SimFwBankDigest *bank);
