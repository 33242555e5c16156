#pragma once
// The keyboard wizard: the popup list above the main frame's code-entry box that offers, while
// the user types, the shortcut commands and instruments matching the text (KeynavSearch.h), at
// most 8 rows at a time, and posts the chosen row to the main frame as WM_MAINFRAME_COMMAND.
// It never takes the activation: the box keeps the focus and the keyboard, and the frame hands
// the wizard the keys that move its selection (OnKey).
//
// Use: the main frame keeps one CDlgKeynav, sets the anchor (the box's skin control), opens it
// when the box's text first changes and searches again on each later change. The popup stays
// modeless and closes on a choice, an empty text, Esc, a press outside it and the box (a
// border or caption anywhere counts as outside), and when the frame is minimised or stops being
// the active window (the frame reports those).
#include <windows.h>

#include <vector>

#include "CWnd.h"
#include "KeynavSearch.h"
#include "quorguibase.h"

constexpr UINT kKeynavControlId = 312;
constexpr int kKeynavRows = 8;

class CDlgKeynav : public CWnd {
public:
    CDlgKeynav();
    ~CDlgKeynav() override;

    // The window that receives WM_MAINFRAME_COMMAND and the code-entry box the popup stands over.
    void SetMainFrame(HWND frame) { m_frame = frame; }
    // `window` is the skinned window the box belongs to (default: the main frame).
    void SetAnchor(SkinPlugin* anchor, HWND window = nullptr) {
        m_anchor = anchor;
        m_anchorWindow = window;
    }
    SkinPlugin* Anchor() const { return m_anchor; }

    // Opens the popup and runs the first search: false without an anchor, when the window cannot
    // be made or when the text is empty.
    bool Open();
    // Closes the popup: the window goes, the anchor is cleared.
    void Close();
    // A mouse press somewhere on the screen: outside the popup and the box it closes the popup.
    void PressedAt(POINT screen);
    bool IsOpen() const { return m_hWnd != nullptr && !m_done; }

    // Reads the anchor's text and fills the rows again.
    void Search();
    // Enter, Up, Down and Esc: true when the key was the wizard's.
    bool OnKey(UINT key);
    // Chooses result `index`: posts its command; false when nothing was posted.
    bool Choose(int index);

    const std::vector<KeynavResult>& Results() const { return m_results; }
    int FirstShown() const { return m_first; }
    int ShownCount() const { return m_shown; }
    // Result index of the selected row, -1 when none.
    int SelectedResult() const;
    // The instrument record posted with the last choice of an instrument.
    const tagStockBaseIndex& Item() const { return *m_item; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* top, UINT hitTest, UINT message);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnRowActivated(SkinPlugin*, int, int);
    LRESULT OnSelChange(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgKeynav> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    SkinPlugin* List() const;
    SkinPlugin* Template() const;
    void DeleteRows();
    void ShowRows(int first);
    void SelectRow(int resultIndex);
    void Scroll(bool down);
    void RecordSelection();

    HWND m_frame = nullptr;
    SkinPlugin* m_anchor = nullptr;
    HWND m_anchorWindow = nullptr;
    // The box's rectangle on the screen.
    RECT AnchorScreenRect() const;
    std::vector<KeynavResult> m_results;
    tagStockBaseIndex* m_item;
    int m_edge = 0;
    int m_atTop = 0;
    int m_atBottom = 0;
    int m_selected = -1;      // result index of the selected row
    int m_first = 0;          // result index of the first shown row
    int m_shown = 0;
    bool m_done = true;
};
