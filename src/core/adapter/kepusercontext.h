// The caller's pointer kept in an adapter record (the adapter list stores
// the node of an opened adapter there).
#pragma once

#include "kephandle.h"

// Ignored for a handle that is not registered.
void KepSetUserContext(KEP_ADAPTER_HANDLE Handle, void *Context);
// Null for a handle that is not registered.
void *KepGetUserContext(KEP_ADAPTER_HANDLE Handle);
