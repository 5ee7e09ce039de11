/*
 * The general tab page ties the shared ImportOptions record to the PDF path edit and the page
 * range edit, and keeps the range text in step with the three range radios. Each handler first
 * changes options_ and then calls RefreshEdits, which copies the record into the controls;
 * TakeOverEdits copies typed text back into the record. The page count and current page come from
 * the host window, or are 0 when the page has none.
 */
#include "dialog/CPageMaster.h"

#include "platform/filedialog/CFileDialog.h"
#include "platform/window/CDataExchange.h"
#include "resources/ResourceIds.h"

namespace {
// Every page is followed by a comma, so page 3 gives "3," and lists end in a comma; ParsePageRange
// adds no item after a trailing comma.
std::string PageItem(int page) { return std::to_string(page) + ","; }
}  // namespace

BEGIN_MESSAGE_MAP(CPageMaster, CTabPage)
    ON_BN_CLICKED(IDC_BROWSE, BrowseForPdf)
    ON_BN_CLICKED(IDC_ALL_PAGES, OnAllPages)
    ON_BN_CLICKED(IDC_CURRENT_PAGE, OnCurrentPage)
    ON_BN_CLICKED(IDC_PAGES, OnPages)
END_MESSAGE_MAP()

CPageMaster::CPageMaster(ImportOptions& options) : CTabPage(IDD_PAGE_GENERAL), options_(options) {}

// A pageCount of 3 gives "1,2,3,"; a count of 0 or less gives "".
std::string CPageMaster::AllPagesText(int pageCount) {
    std::string text;
    for (int page = 1; page <= pageCount; ++page) text += PageItem(page);
    return text;
}

void CPageMaster::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PDF_PATH, options_.pdfPath);
    DDX_Text(pDX, IDC_PAGE_RANGE, options_.rangeText);
}

void CPageMaster::RefreshEdits() { UpdateData(FALSE); }

void CPageMaster::TakeOverEdits() { UpdateData(TRUE); }

BOOL CPageMaster::OnInitDialog() {
    CTabPage::OnInitDialog();
    RefreshEdits();
    // The all-pages radio is checked here whatever options_.rangeMode holds, and the range edit
    // stays disabled until the list radio is chosen.
    CheckRadioButton(IDC_ALL_PAGES, IDC_PAGES, IDC_ALL_PAGES);
    EnableRangeEdit(false);
    return TRUE;
}

void CPageMaster::EnableRangeEdit(bool enable) {
    if (CWnd* edit = GetDlgItem(IDC_PAGE_RANGE)) edit->EnableWindow(enable ? TRUE : FALSE);
}

void CPageMaster::BrowseForPdf() {
    CFileDialog dialog(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, "Adobe PDF files (*.PDF)|*.PDF||", GetActiveWindow());
    if (dialog.DoModal() != IDOK) return;
    options_.pdfPath = dialog.GetPathName();
    // Without a host the new path is kept, but no document is loaded and the count stays 0, so the
    // all-pages text comes out empty.
    ConverterHost* host = Host();
    int pageCount = 0;
    if (host) {
        host->LoadDocument(options_.pdfPath);
        pageCount = host->GetPageCount();
    }
    // A list the user typed is replaced: the new document has other pages.
    options_.rangeText = options_.rangeMode == ImportOptions::CurrentPage ? PageItem(1) : AllPagesText(pageCount);
    RefreshEdits();
}

void CPageMaster::OnAllPages() {
    const int pageCount = Host() ? Host()->GetPageCount() : 0;
    options_.rangeMode = ImportOptions::AllPages;
    EnableRangeEdit(false);
    options_.rangeText = AllPagesText(pageCount);
    RefreshEdits();
}

void CPageMaster::OnCurrentPage() {
    const int page = Host() ? Host()->GetCurrentPage() : 0;
    options_.rangeMode = ImportOptions::CurrentPage;
    EnableRangeEdit(false);
    // rangeMode is set first so that the guard in CurrentPageChanged lets the text through; with
    // no host the text becomes "0,".
    CurrentPageChanged(page);
}

void CPageMaster::OnPages() {
    // The text stays, so that after "All pages" the full list is ready to edit.
    options_.rangeMode = ImportOptions::PageList;
    EnableRangeEdit(true);
}

// Outside current-page mode the text is left alone, so a list the user typed is never overwritten.
void CPageMaster::CurrentPageChanged(int page) {
    if (options_.rangeMode != ImportOptions::CurrentPage) return;
    options_.rangeText = PageItem(page);
    RefreshEdits();
}
