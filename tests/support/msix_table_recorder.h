// Records the MSI-X table writes an adapter's operation table passes on,
// in order, while the recorder lives; each write still reaches the device.
#pragma once

#include <cstdint>
#include <vector>

#include "device_entry_i.h"

struct MsixTableWrite {
    uint32_t Index;
    uint32_t Value;
    // Lets a test compare the whole recorded list with an expected vector.
    bool operator==(const MsixTableWrite &) const = default;
};

// The table slot is a plain function pointer with no room for an object, so the list and the
// forward target are static. All recorders share them, so only one may live at a time.
class MsixTableRecorder {
public:
    explicit MsixTableRecorder(KEP_ADAPTER_HANDLE Handle) : record_(_KepRegisteredRecord(Handle))
    {
        Writes().clear();
        // Saved before the slot is replaced; the other way round Recorded would forward to itself
        // without end.
        Forward() = record_->FunctionTable.WriteMsixTable32;
        record_->FunctionTable.WriteMsixTable32 = Recorded;
    }
    ~MsixTableRecorder() { record_->FunctionTable.WriteMsixTable32 = Forward(); }
    MsixTableRecorder(const MsixTableRecorder &) = delete;
    MsixTableRecorder &operator=(const MsixTableRecorder &) = delete;

    static std::vector<MsixTableWrite> &Writes()
    {
        static std::vector<MsixTableWrite> writes;
        return writes;
    }

private:
    using WriteFunction = KEP_STATUS (*)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t);
    static WriteFunction &Forward()
    {
        static WriteFunction forward = nullptr;
        return forward;
    }
    static KEP_STATUS Recorded(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
    {
        // Noted before it is forwarded, so a write the device refuses is listed too.
        Writes().push_back({Index, Value});
        return Forward()(Handle, Index, Value);
    }

    KEP_ADAPTER_STRUCTURE *record_;
};
