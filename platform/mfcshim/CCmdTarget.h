#pragma once
// The base of every class with a message map. Commands (WM_COMMAND ids) are routed through
// OnCmdMsg, which looks them up in the object's map chain.
#include "CObject.h"
#include "MessageMap.h"

class MFCSHIM_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Runs the handler of command `nID` with notification code `nCode` when the map has one.
    // `pExtra` and `pHandlerInfo` are accepted for compatibility and unused.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
