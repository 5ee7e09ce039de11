/*
 * A tab page that edits the drawing part of an ImportOptions it holds by reference and shares with
 * the converter window. The scale text travels through data exchange. Each radio or check click
 * writes its flag straight into the options. CollectDrawingOptions must run before the options are
 * read, since it takes the typed scale over and lets scale-to-fit override it.
 */
#include "dialog/CPageAdvance.h"

#include "platform/window/CDataExchange.h"
#include "resources/ResourceIds.h"

BEGIN_MESSAGE_MAP(CPageAdvance, CTabPage)
    ON_BN_CLICKED(IDC_SCALE_TO_FIT, OnScaleToFit)
    ON_BN_CLICKED(IDC_SOLID, OnSolidEntity)
    ON_BN_CLICKED(IDC_OUTLINE, OnOutline)
    ON_BN_CLICKED(IDC_KEEP_WIDTH, OnKeepWidth)
    ON_BN_CLICKED(IDC_THIN_WIDTH, OnThinWidth)
END_MESSAGE_MAP()

CPageAdvance::CPageAdvance(ImportOptions& options) : CTabPage(IDD_PAGE_DRAWING), options_(options) {}

void CPageAdvance::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SCALE, options_.scale);
}

BOOL CPageAdvance::OnInitDialog() {
    CTabPage::OnInitDialog();
    UpdateData(FALSE);
    // The boxes start as solid fill, kept line width and no fit; the handlers below write options_
    // only when one is clicked.
    CheckDlgButton(IDC_SCALE_TO_FIT, BST_UNCHECKED);
    CheckDlgButton(IDC_SOLID, BST_CHECKED);
    CheckDlgButton(IDC_KEEP_WIDTH, BST_CHECKED);
    EnableScaleEdit();
    return TRUE;
}

void CPageAdvance::EnableScaleEdit() {
    if (CWnd* edit = GetDlgItem(IDC_SCALE)) edit->EnableWindow(options_.scaleToFit == 0);
}

void CPageAdvance::OnScaleToFit() {
    // Flips 0 and 1; the scale edit stays enabled only while the value is 0.
    options_.scaleToFit = 1 - options_.scaleToFit;
    EnableScaleEdit();
}

void CPageAdvance::OnSolidEntity() { options_.fillSolid = 1; }
void CPageAdvance::OnOutline() { options_.fillSolid = 0; }
void CPageAdvance::OnKeepWidth() { options_.keepLineWidth = 1; }
void CPageAdvance::OnThinWidth() { options_.keepLineWidth = 0; }

bool CPageAdvance::CollectDrawingOptions() {
    // Taken over whether the edit is enabled or not.
    const bool accepted = UpdateData(TRUE) != FALSE;
    // With fitting on, -1.0 replaces whatever scale was typed, so the edit keeps its text but the
    // options do not.
    if (options_.scaleToFit == 1) options_.scale = -1.0;
    return accepted;
}
