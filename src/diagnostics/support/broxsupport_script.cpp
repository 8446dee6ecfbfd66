// Register scripts and register tables on a node, for the library's
// callers: loading a script file into the node, running it, both in one,
// and the register-table test.
#include "broxdiag_script.h"
#include "broxsupport.h"
#include "kepos_debug.h"
#include "kepos_file.h"

KEP_STATUS BroxLoadRegisterScript(BROX_ADAPTER_NODE *Node, const char *Path, uint32_t *Line)
{
    if (Node == nullptr || Path == nullptr) {
        return KEP_SUCCESS;
    }
    FILE *file = KepOpenFile(Path, "r");
    if (file == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Cannot open script file '%s'\n", Path);
        return BROX_STATUS_SCRIPT_SYNTAX_ERROR;
    }
    (void)_BroxFreeRegisterScript(Node);
    const KEP_STATUS status = _BroxParseRegisterScript(Node, file, Line);
    (void)KepCloseFile(file);
    return status;
}

KEP_STATUS BroxRunRegisterScript(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, uint32_t *ValueRead,
                                 uint32_t *FailingLine)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _BroxExecuteRegisterScript(Node, FailingOffset, ValueRead, FailingLine);
}

KEP_STATUS BroxLoadAndRunRegisterScript(BROX_ADAPTER_NODE *Node, const char *Path, uint32_t *FailingOffset,
                                        uint32_t *ValueRead, uint32_t *FailingLine)
{
    const KEP_STATUS status = BroxLoadRegisterScript(Node, Path, FailingLine);
    if (status != KEP_SUCCESS) {
        if (FailingLine != nullptr) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Parsing register script file failed line %d\n",
                          static_cast<int>(*FailingLine));
        }
        return status;
    }
    return BroxRunRegisterScript(Node, FailingOffset, ValueRead, FailingLine);
}

KEP_STATUS BroxRegisterTableTest(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Table, uint32_t Count,
                                 int32_t *ResultWord)
{
    if (Node == nullptr || Table == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    int32_t local = 0;
    return _BroxRegisterTableTest(Node, Table, Count, ResultWord != nullptr ? ResultWord : &local);
}
