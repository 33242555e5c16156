/*
 * Ties a window's lifetime to the session: creation hands its handle to the socket and the data
 * cache, and destruction takes it back before the stores are deleted. In between, status messages
 * replace the connection text and ask for a repaint, which builds the lines afresh from the
 * globals and the quote store. Socket blocks are released unread.
 */
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "StandInFrame.h"

#include <cwchar>
#include <vector>

#include "AnsiText.h"
#include "CPaintDC.h"
#include "CcorvaneApp.h"
#include "SessionState.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "quormessages.h"
#include "unique_handle.h"

BEGIN_MESSAGE_MAP(CStandInFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SOCKET_DATA, &CStandInFrame::OnSocketData)
    ON_MESSAGE(WM_STATUS_TEXT, &CStandInFrame::OnStatusText)
END_MESSAGE_MAP()

CStandInFrame::CStandInFrame() = default;
CStandInFrame::~CStandInFrame() = default;

int CStandInFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 makes the window's creation fail, so nothing below is registered for a window
    // that will not exist.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    SetPropW(m_hWnd, kProgramName, reinterpret_cast<HANDLE>(1));
    quorMainFrameSocketComm(m_hWnd);
    quorMainFrameDataCache(m_hWnd);
    SetWindowPos(nullptr, 0, 0, 760, 520, SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

void CStandInFrame::OnDestroy() {
    RemovePropW(m_hWnd, kProgramName);
    // Comes before the deletes below, so the communication thread is told to stop while the stores
    // still exist.
    quorSocketExit();
    quorMainFrameSocketComm(nullptr);
    quorMainFrameDataCache(nullptr);
    delete _dataQuote;
    // ShownText tests this pointer, so clearing it makes a later call leave the markets out
    // instead of reading a deleted store.
    _dataQuote = nullptr;
    delete _dataFinance;
    _dataFinance = nullptr;
    delete _commonData;   // writes the user's settings as it goes
    _commonData = nullptr;
    g_loginReply.clear();
    CFrameWnd::OnDestroy();
}

LRESULT CStandInFrame::OnSocketData(WPARAM, LPARAM lParam) {
    char* block = reinterpret_cast<char*>(lParam);
    // The receiver of the message has to release the block, even though nothing here reads it.
    quor_memory_release(block);
    return 0;
}

LRESULT CStandInFrame::OnStatusText(WPARAM wParam, LPARAM lParam) {
    // For these two statuses alone lParam is read as text; for others it is left untouched.
    if (wParam == QUOR_STATUS_CONNECTION_LOST || wParam == QUOR_STATUS_CONNECTION_RESTORED) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
        m_connection = text ? text : L"";
    } else {
        m_connection = L"连接正常";   // the store's own messages only say the line is up
    }
    Invalidate(FALSE);
    return 0;
}

std::wstring CStandInFrame::ShownText() const {
    std::wstring out = L"Corvane 贵金属行情终端\n";
    out += L"用户：" + std::wstring(__user_name__) + (g_visitorLogin ? L"（游客）" : L"") + L"\n";
    out += L"服务器：" + WideFromAnsi(_mySocket.m_info.host, sizeof _mySocket.m_info.host) + L":" +
           std::to_wstring(_mySocket.m_info.port) + L"    " + m_connection + L"\n";
    out += L"主界面尚在建设中，已载入的行情数据：\n";
    // A null store ends the loop at once, so the user and server lines still show without it.
    for (int m = 0; m < kQuorNamedMarkets && _dataQuote; ++m) {
        const int count = _dataQuote->GetStockNumByIndex(m);
        if (count <= 0) continue;
        wchar_t line[96];
        swprintf(line, 96, L"  %-6ls %5d 个品种  交易日 %lu\n", _quorMarketName[m], count,
                 _dataQuote->GetLastTradeDate(m));
        out += line;
    }
    return out;
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CStandInFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CStandInFrame::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    quor::unique_hbrush black(CreateSolidBrush(RGB(0, 0, 0)));
    FillRect(dc.m_hDC, &client, black.get());
    quor::unique_hfont font(CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                                        L"微软雅黑"));
    // Declared after the font and so destroyed before it, as GDI wants a font out of the device
    // context before it is deleted.
    quor::select_guard selected(dc.m_hDC, font.get());
    SetBkMode(dc.m_hDC, TRANSPARENT);
    const std::wstring text = ShownText();
    int y = 16, line = 0;
    for (size_t start = 0; start < text.size(); ++line) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        SetTextColor(dc.m_hDC, line == 0 ? RGB(230, 230, 230) : line < 3 ? RGB(200, 200, 200) : RGB(140, 140, 140));
        TextOutW(dc.m_hDC, 20, y, text.c_str() + start, (int)(end - start));
        // The first line is drawn at 16 and the next ones at 46, 68 and 90.
        y += line == 0 ? 30 : 22;
        start = end + 1;
    }
}
