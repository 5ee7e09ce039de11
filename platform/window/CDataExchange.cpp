/*
 * Runs the DDX functions that UpdateData calls. Each one finds its control through PrepareCtrl or
 * PrepareEditCtrl, which record the last control reached. A failed check calls Fail, which moves
 * focus back there and throws CUserException to stop the rest of the exchange.
 */
#include "platform/window/CDataExchange.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/TextHelper.h"
#include "platform/window/CWnd.h"
#include "platform/window/MessageBoxService.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate),
      m_pDlgWnd(pDlgWnd) {}

CWnd* CDataExchange::PrepareCtrl(int nIDC) {
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    // Fail throws, so a missing control is not recorded: focus goes to the control prepared before
    // it.
    if (!control) Fail();
    m_lastControl = control;
    m_lastIsEdit = false;
    return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC) {
    CWnd* control = PrepareCtrl(nIDC);
    // Set after PrepareCtrl cleared it, so Fail selects this control's text.
    m_lastIsEdit = true;
    return control;
}

void CDataExchange::Fail() {
    // Focus moves only when reading controls and only if the control still exists.
    if (m_bSaveAndValidate && m_lastControl && CWnd::FromHandlePermanent(m_lastControl)) {
        // Back to the control the user has to correct.
        m_lastControl->SetFocus();
        if (m_lastIsEdit) m_lastControl->SendMessage(EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
    // Already bound, or no dialog: nothing happens, so repeated exchanges bind once.
    if (control.m_hWnd || !pDX->m_pDlgWnd) return;
    // A missing control leaves the object unbound; the dialog goes on.
    control.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd);
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
    CWnd* edit = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = edit->GetWindowText();
    else
        edit->SetWindowText(value);
}

namespace {

// A decimal number: optional sign, digits with an optional point, optional
// exponent. Infinities, NaNs and hexadecimal forms are not numbers a user
// types; values beyond the double range are refused too.
bool ParseDecimal(const std::string& text, double& value) {
    std::string s = TextHelper::Trim(text, TextHelper::kBlanks);
    // from_chars accepts no leading plus, so it is removed here.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // ".5" and "5." pass; "." and "-" have no digits and fail; "1e" fails on the exponent below.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != s.size()) return false;
    double parsed = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // "1e400" matches the pattern but from_chars reports it out of range, so it is refused.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    CWnd* edit = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double parsed = 0;
        if (!ParseDecimal(edit->GetWindowText(), parsed)) {
            AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION);
            // Fail throws, so the assignment below runs only for a parsed number and the old value
            // stays.
            pDX->Fail();
        }
        value = parsed;
    } else {
        char buffer[64];
        // 0.1 shows "0.1", 1.0 shows "1", 1e20 shows "1e+20".
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        edit->SetWindowText(buffer);
    }
}
