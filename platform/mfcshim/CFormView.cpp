/*
 * Stores a dialog template id and otherwise behaves as CScrollView.
 */
#include "CFormView.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT nIDTemplate) noexcept : m_nIDTemplate(nIDTemplate) {}
CFormView::~CFormView() = default;
