// The adapter handle of the access layer: the address of the adapter's
// record, valid while it is registered in the access layer's handle table.
#pragma once

typedef void *KEP_ADAPTER_HANDLE;
