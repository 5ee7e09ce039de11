/*
 * Base of the converter window's tab pages, which finds the host through its parent window and
 * filters keys before the focused control sees them.
 */
#include "dialog/CTabPage.h"

CTabPage::CTabPage(UINT templateId) : CDialog(templateId) {}

// The dynamic_cast yields null when the parent is not a ConverterHost.
ConverterHost* CTabPage::Host() const { return dynamic_cast<ConverterHost*>(GetParent()); }

BOOL CTabPage::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            // Returning TRUE marks the key as handled even when there is no host, so it never
            // reaches the dialog's default processing.
            case VK_RETURN: return TRUE;
            case VK_DOWN:
            case VK_NEXT:
                if (ConverterHost* host = Host()) host->NextPage();
                return TRUE;
            case VK_UP:
            case VK_PRIOR:
                if (ConverterHost* host = Host()) host->PreviousPage();
                return TRUE;
            default: break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
