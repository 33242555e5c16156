#pragma once
// CFileDialog: the system's Open or Save As dialog.
//
// The filter is written as the framework writes it, pairs of display text and pattern separated
// by '|' and ended by "||" ("图片文件(*.bmp)|*.bmp||"). The default extension is given without
// dot or star ("bmp"); the dialog appends it when the user types a name without one. With
// OFN_OVERWRITEPROMPT a Save As dialog asks before it names an existing file.
//
// DoModal shows the dialog modal to the parent's top-level window (else the application's main
// window) and returns IDOK with the chosen path, or IDCANCEL when the user cancelled or the
// dialog failed (CommDlgExtendedError tells which). The dialog's own window is not bound to this
// object.
#include "CDialog.h"

#include <commdlg.h>

#include <string>

class MFCSHIM_API CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    INT_PTR DoModal() override;
    // The full path chosen (meaningful after DoModal returned IDOK).
    CString GetPathName() const;
    // The file name part of it, with its extension.
    CString GetFileName() const;

    // Filled by the constructor; callers may change flags, title or initial folder before DoModal.
    OPENFILENAMEW m_ofn;

private:
    BOOL open_;
    std::wstring filter_;     // '|' already turned into the NUL separators the system wants
    std::wstring defExt_;
    std::wstring fileBuf_;    // in: the initial name; out: the chosen path
};
