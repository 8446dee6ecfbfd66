// A 100-gigabit port-tool device for tests: one opened port whose adapter
// is a test adapter with the given admin-queue, pending-update and checksum
// slots, firmware API 1.7.9 and the back end's operation table.
#pragma once

#include <gtest/gtest.h>

#include "kepos_memory.h"
#include "kord_sivo_device.h"
#include "test_adapter.h"

// Builds a device that looks opened and initialised without going through the tool's own
// discovery. The constructor fills the adapter's slots, links the node to the adapter and the
// device to the node, and then installs the operation table. The device points into its sibling
// members, so the object must stay where it was built and outlive each use of Device().
class KordSivoTestDevice {
public:
    KordSivoTestDevice(decltype(KEP_ADAPTER_FUNCTION_TABLE::SendAdminQCmd) Send,
                       decltype(KEP_ADAPTER_FUNCTION_TABLE::IsPendingUpdate) Pending,
                       decltype(KEP_ADAPTER_FUNCTION_TABLE::UpdateEepromChecksum) Checksum)
    {
        m_adapter.Table().SendAdminQCmd = Send;
        m_adapter.Table().IsPendingUpdate = Pending;
        m_adapter.Table().UpdateEepromChecksum = Checksum;
        m_node.AdapterHandle = m_adapter.Handle();
        // The same node fills both node fields of the port, and it is the main adapter as well, so
        // there is just one adapter behind the device.
        KORD_PORT port = {&m_node, &m_node, KORD_PORT_OPENED};
        EXPECT_EQ(KordListAddItemData(&m_device.Ports, &port, sizeof(port)), KORD_SUCCESS);
        m_device.MainAdapter = &m_node;
        m_device.Status = KORD_DEVICE_OPENED;
        m_device.ApiMajor = 1;
        m_device.ApiMinor = 7;
        m_device.ApiPatch = 9;
        EXPECT_EQ(_KordSivoInitializeTdiFunctions(&m_device), KORD_SUCCESS);
    }

    ~KordSivoTestDevice()
    {
        // OptionState is read as firmware options only when OptionKind says so; the array read by
        // then belongs to the device and is freed here.
        if (m_device.OptionKind == KORD_OPTION_KIND_FIRMWARE) {
            KEP_FREE(m_device.OptionState.Sivo.Options);
        }
        (void)KordListClear(&m_device.Ports);
    }

    // A copy would keep pointers to the m_node of the object it was copied from.
    KordSivoTestDevice(const KordSivoTestDevice &) = delete;
    KordSivoTestDevice &operator=(const KordSivoTestDevice &) = delete;

    KORD_DEVICE *Device() { return &m_device; }
    TestAdapter &Adapter() { return m_adapter; }
    BROX_ADAPTER_NODE *Node() { return &m_node; }

private:
    TestAdapter m_adapter;
    BROX_ADAPTER_NODE m_node = {};
    KORD_DEVICE m_device = {};
};
