// The caller's pointer kept in an adapter record.
#include "kepusercontext.h"

#include "device_priv_i.h"

void KepSetUserContext(KEP_ADAPTER_HANDLE Handle, void *Context)
{
    if (KepIsAdapterHandleValid(Handle)) {
        _KepGetAdapterStructure(Handle)->UserContext = Context;
    }
}

void *KepGetUserContext(KEP_ADAPTER_HANDLE Handle)
{
    return KepIsAdapterHandleValid(Handle) ? _KepGetAdapterStructure(Handle)->UserContext : nullptr;
}
