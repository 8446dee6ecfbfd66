// The entry points that follow the plain pattern exactly, generated from the
// slot list: check the handle, look at the slot, call it with the caller's
// arguments and return its result unchanged.
#include "kepfunctiontable.h"
#include "kepslotparams.h"

#define KEP_DEFINE_GEN(Operation, Entry, Result, Invalid, Empty, ...)                                    \
    Result Entry(KEP_PARAMS(__VA_ARGS__))                                                               \
    {                                                                                                   \
        return _KepCallSlot<&KEP_ADAPTER_FUNCTION_TABLE::Operation, Result>(Invalid, Empty,              \
                                                                            a1 KEP_ARGS(__VA_ARGS__));  \
    }
#define KEP_DEFINE_HAND(Operation, Entry, Result, Invalid, Empty, ...)
#define KEP_DEFINE_NONE(Operation, Entry, Result, Invalid, Empty, ...)
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...) \
    KEP_DEFINE_##Kind(Operation, Entry, Result, Invalid, Empty, __VA_ARGS__)
#include "kepslots.inc"
#undef KEP_SLOT
