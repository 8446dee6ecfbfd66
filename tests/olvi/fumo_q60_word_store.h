// An NVM word store behind a shared-code record's NVM read and write
// operations, for the server family's tests: words, failing reads and
// writes, and a log of what was written.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "fumo_hw.h"

struct FumoWordStore {
    std::vector<uint16_t> Words;
    std::set<uint32_t> FailingReads;
    std::set<uint32_t> FailingWrites;
    std::vector<std::pair<uint32_t, uint16_t>> Written;
    uint32_t Reads = 0;

    // Installs this store as the record's NVM (size words, all 0xFFFF).
    void Attach(fumo_hw *hw, uint32_t Size)
    {
        Words.assign(Size, 0xFFFF);
        s_current = this;
        hw->nvm.word_size = static_cast<uint16_t>(Size);
        hw->nvm.ops.read = Read;
        hw->nvm.ops.write = Write;
    }
    ~FumoWordStore()
    {
        if (s_current == this) {
            s_current = nullptr;
        }
    }

    static int32_t Read(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
    {
        FumoWordStore *store = s_current;
        if (words == 0 || offset + words > store->Words.size()) {
            return FUMO_ERR_NVM;
        }
        for (uint16_t i = 0; i < words; i++) {
            store->Reads++;
            if (store->FailingReads.count(offset + i) != 0) {
                return FUMO_ERR_NVM;
            }
            data[i] = store->Words[offset + i];
        }
        return FUMO_SUCCESS;
    }

    static int32_t Write(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
    {
        FumoWordStore *store = s_current;
        if (words == 0 || offset + words > store->Words.size()) {
            return FUMO_ERR_NVM;
        }
        for (uint16_t i = 0; i < words; i++) {
            if (store->FailingWrites.count(offset + i) != 0) {
                return FUMO_ERR_NVM;
            }
            store->Words[offset + i] = data[i];
            store->Written.emplace_back(offset + i, data[i]);
        }
        return FUMO_SUCCESS;
    }

    static inline FumoWordStore *s_current = nullptr;
};
