#include "dialog/CPDFtoDWG3Dlg.h"

#include <utility>

#include <strings.h>

#include "dialog/CAboutaDlg.h"
#include "dialog/PageRange.h"
#include "platform/GdiDefs.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/system/Shell.h"
#include "platform/window/CDataExchange.h"
#include "platform/window/WindowManager.h"
#include "preview/PageImageFile.h"
#include "preview/RenderWatch.h"
#include "resources/ResourceIds.h"

namespace {
// Fetching ahead starts once the window has been idle this long after a
// page was shown.
constexpr UINT_PTR kFetchAheadTimer = 1;
constexpr UINT kFetchAheadDelayMs = 120;

constexpr int kGeneralTab = 0;
constexpr int kAdvancedTab = 1;

// On the 96-dpi layout; the screen's scale applies to them.
constexpr int kTabPictures = 3;  // side by side in the tab bitmap, each a square
constexpr int kTabPictureSize = 16;
constexpr int kPageInset = 3;  // the pages inside the tab control's display area
constexpr int kStepIconSize = 32;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr COLORREF kLinkGrey = RGB(128, 128, 128);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
}  // namespace

BEGIN_MESSAGE_MAP(CPDFtoDWG3Dlg, CDialog)
    ON_WM_CREATE()
    ON_WM_QUERYDRAGICON()
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB, OnTabSelChange)
    ON_BN_CLICKED(IDC_PREVIOUS_PAGE, OnPreviousButton)
    ON_BN_CLICKED(IDC_NEXT_PAGE, OnNextButton)
    ON_STN_CLICKED(IDC_OPEN_LINK, OnOpenLink)
    ON_COMMAND(IDM_ABOUT, OnAbout)
    ON_COMMAND(IDM_HELP, OnHelp)
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CPDFtoDWG3Dlg::CPDFtoDWG3Dlg(CWnd* parent)
    : CDialog(IDD_CONVERTER, parent),
      generalPage_(options_),
      imagePage_(options_.imageOptions),
      drawingPage_(options_) {}

CPDFtoDWG3Dlg::CPDFtoDWG3Dlg(CWnd* parent, std::string imageSettingsPath)
    : CDialog(IDD_CONVERTER, parent),
      generalPage_(options_),
      imagePage_(options_.imageOptions, std::move(imageSettingsPath)),
      drawingPage_(options_) {}

CPDFtoDWG3Dlg::~CPDFtoDWG3Dlg() {
    if (linkCursor_) DestroyCursor(linkCursor_);
}

void CPDFtoDWG3Dlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, convertButton_);
    DDX_Control(pDX, IDC_OPEN_LINK, openLink_);
    DDX_Control(pDX, IDC_DESCRIPTION, descriptionLabel_);
    DDX_Control(pDX, IDC_TITLE, titleLabel_);
    DDX_Control(pDX, IDC_PAGE_NUMBER, pageLabel_);
    DDX_Control(pDX, IDC_PAGE_COUNT, countLabel_);
    DDX_Control(pDX, IDC_PREVIOUS_PAGE, previousButton_);
    DDX_Control(pDX, IDC_NEXT_PAGE, nextButton_);
    DDX_Control(pDX, IDC_PREVIEW, previewPane_);
    DDX_Control(pDX, IDC_TAB, tabControl_);
}

int CPDFtoDWG3Dlg::OnCreate(LPCREATESTRUCT createStruct) {
    if (CDialog::OnCreate(createStruct) == -1) return -1;
    // The pages' templates are not visible: all three stay hidden for now.
    generalPage_.Create(IDD_PAGE_GENERAL, this);
    imagePage_.Create(IDD_PAGE_IMAGE, this);
    drawingPage_.Create(IDD_PAGE_DRAWING, this);
    return 0;
}

BOOL CPDFtoDWG3Dlg::OnInitDialog() {
    CDialog::OnInitDialog();
    DecorateLabels();
    SetUpTabs();
    DecorateStepButtons();
    convertButton_.SetFlat(FALSE, TRUE);
    convertButton_.SetBitmapImages(IDB_CONVERT, kWhite, 0, 0);
    previousButton_.EnableWindow(FALSE);
    nextButton_.EnableWindow(FALSE);
    DecorateHelpButton();
    pageLabel_.SetBold(1);
    countLabel_.SetBold(1);
    DecorateOpenLink();
    return TRUE;
}

void CPDFtoDWG3Dlg::DecorateLabels() {
    // The banner labels stay hidden; they are dressed all the same.
    titleLabel_.SetPointSize(14);
    titleLabel_.SetBold(1);
    titleLabel_.SetBackground(kWhite, 0, 0);
    descriptionLabel_.SetBackground(kWhite, 0, 0);
    titleLabel_.SetFaceName("Arial", 0);
    descriptionLabel_.SetFaceName("Arial", 0);
}

void CPDFtoDWG3Dlg::SetUpTabs() {
    CBitmap strip;
    strip.LoadBitmap(IDB_TABS);
    // The pictures take their size from the strip as loaded, which is drawn
    // for the screen's scale.
    const int picture =
        strip.IsCreated() ? int(strip.GetSize().cx) / kTabPictures : DisplayScale::Scale(kTabPictureSize);
    tabImages_.Create(picture, picture, ILC_COLOR32 | ILC_MASK, 1, 3);
    tabImages_.Add(&strip, kWhite);
    tabControl_.SetImageList(&tabImages_);
    tabControl_.InsertItem(kGeneralTab, "General", 0);
    tabControl_.InsertItem(kAdvancedTab, "Advanced", 2);

    CRect item;
    tabControl_.GetItemRect(0, &item);
    CRect page;
    tabControl_.GetWindowRect(&page);
    ScreenToClient(&page);
    const int inset = DisplayScale::Scale(kPageInset);
    page.left += inset;
    page.right -= inset;
    page.bottom -= inset;
    page.top += item.Height() + inset;

    generalPage_.MoveWindow(&page);
    generalPage_.ShowWindow(SW_SHOW);
    imagePage_.MoveWindow(&page);
    imagePage_.ShowWindow(SW_HIDE);
    drawingPage_.MoveWindow(&page);
    drawingPage_.ShowWindow(SW_HIDE);
}

void CPDFtoDWG3Dlg::DecorateStepButtons() {
    const int icon = DisplayScale::Scale(kStepIconSize);
    previousButton_.SetIcons(IDI_PREVIOUS_PAGE, icon, icon, 0, 0, 0);
    previousButton_.OffsetColour(CIconButton::BackIn, 30, TRUE);
    previousButton_.SetColour(CIconButton::ForeIn, kGreen, TRUE);
    previousButton_.SetToolTipText("Previous Page", TRUE);

    nextButton_.SetIcons(IDI_NEXT_PAGE, icon, icon, 0, 0, 0);
    nextButton_.SetToolTipText("Next Page", TRUE);
    nextButton_.OffsetColour(CIconButton::BackIn, 30, TRUE);
    nextButton_.SetColour(CIconButton::ForeIn, kGreen, TRUE);
}

void CPDFtoDWG3Dlg::DecorateHelpButton() {
    helpButton_.SubclassDlgItem(IDC_HELP_BUTTON, this);
    helpButton_.SetCommandTarget(this);
    helpButton_.SetFaceBitmap(IDB_HELP, kMagenta);
    const ResourceTable& resources = ResourceTable::Instance();
    helpButton_.AppendMenuEntry(IDM_ABOUT, resources.LoadString(IDS_ABOUT), 0);
    helpButton_.AppendMenuEntry(IDM_HELP, resources.LoadString(IDS_HELP), 0);
}

void CPDFtoDWG3Dlg::DecorateOpenLink() {
    openLink_.SetWebLink(1, 1);
    openLink_.SetForeground(kLinkBlue);
    openLink_.SetUnderline(1);
    if (!linkCursor_) linkCursor_ = ResourceTable::Instance().LoadCursor(IDC_POINTING_HAND);
    openLink_.SetHoverCursor(linkCursor_);
    SetOpenLinkEnabled(false);
}

void CPDFtoDWG3Dlg::SetOpenLinkEnabled(bool enabled) {
    openLink_.EnableWindow(enabled ? TRUE : FALSE);
    openLink_.SetForeground(enabled ? kLinkBlue : kLinkGrey);
}

void CPDFtoDWG3Dlg::OnTabSelChange(NMHDR*, LRESULT* result) {
    *result = 0;
    switch (tabControl_.GetCurSel()) {
        case kGeneralTab:
            generalPage_.ShowWindow(SW_SHOW);
            imagePage_.ShowWindow(SW_HIDE);
            drawingPage_.ShowWindow(SW_HIDE);
            break;
        case kAdvancedTab:
            generalPage_.ShowWindow(SW_HIDE);
            imagePage_.ShowWindow(SW_HIDE);
            drawingPage_.ShowWindow(SW_SHOW);
            break;
        default: break;
    }
}

void CPDFtoDWG3Dlg::LoadDocument(const std::string& path) {
    if (m_renderingPage) {
        // Chosen while a page renders: that render stops, and the file is
        // loaded once it has.
        m_documentWaiting = path;
        return;
    }
    documentPath_ = path;
    try {
        OpenDocument();
        ServeWantedPage();
    } catch (...) {
        // A failure inside the PDF library or an allocation ends the load
        // quietly; nothing is left open to render from.
        rasterizer_.ReleaseDocument();
    }
}

void CPDFtoDWG3Dlg::OpenDocument() {
    KillTimer(kFetchAheadTimer);
    rasterizer_.ReleaseDocument();
    renderedPages_.clear();
    m_notAhead.clear();
    options_.pageRefs.clear();
    m_shownPage = 0;
    m_wantedPage = 0;
    tempDir_ = GetTempDirectory();
    // The page count changes only when the file is a readable PDF; the
    // controls are set before page 1 renders, so that the user can step on
    // while it does.
    int pageCount = pageCount_;
    const bool opened = rasterizer_.Open(documentPath_, pageCount);
    pageCount_ = pageCount;
    if (opened && pageCount_ >= 1) {
        pageLabel_.ChangeText("1");
        countLabel_.ChangeText(std::to_string(pageCount_).c_str());
        previewPane_.SetPageNumbers(1, pageCount_);
        m_wantedPage = 1;
    } else {
        rasterizer_.ReleaseDocument();
    }
    currentPage_ = 1;
    previousButton_.EnableWindow(FALSE);
    nextButton_.EnableWindow(pageCount_ > 1 ? TRUE : FALSE);
    SetOpenLinkEnabled(pageCount_ > 0);
}

void CPDFtoDWG3Dlg::ShowPage(int page) {
    pageLabel_.ChangeText(std::to_string(page).c_str());
    previewPane_.SetPageNumbers(page, pageCount_);
    m_wantedPage = page;
    // A render under way sees the new wish: it stops unless it is of this
    // very page, and the page is served once it has.
    if (!m_renderingPage) ServeWantedPage();
}

void CPDFtoDWG3Dlg::ServeWantedPage() {
    while (!m_documentWaiting && !WindowEnding() && m_wantedPage >= 1 && m_wantedPage != m_shownPage) {
        const int page = m_wantedPage;
        const std::string imagePath = PageRasterizer::PageImagePath(tempDir_, page);
        if (FindRenderedPage(imagePath)) {
            // Rendered before for this document: loaded again, no rendering.
            previewPane_.LoadPageImage(imagePath);
            m_shownPage = page;
        } else if (!rasterizer_.IsOpen() || RenderPage(page, false) == RenderEnd::Failed) {
            // Nothing to render from: the pane keeps its picture rather than
            // show an older file of that name.
            m_shownPage = page;
        }
    }
    if (m_documentWaiting) {
        const std::string path = *m_documentWaiting;
        m_documentWaiting.reset();
        LoadDocument(path);
        return;
    }
    ScheduleFetchAhead();
}

CPDFtoDWG3Dlg::RenderEnd CPDFtoDWG3Dlg::RenderPage(int page, bool ahead) {
    m_renderingPage = page;
    m_fetchingAhead = ahead;
    m_wasModal = IsInModalLoop();
    m_userActed = false;
    if (!ahead) m_waitCursor.emplace();
    RenderWatch watch([this, page] { return KeepRendering(page); });
    bool complete = false;
    try {
        complete = rasterizer_.Render(page, previewPane_.GetDrawRect(), watch);
    } catch (...) {
        // The library or an allocation failed on this page; nothing of it is kept.
    }
    m_renderingPage = 0;
    m_waitCursor.reset();
    if (complete) {
        TakeRenderedPage(page);
        return RenderEnd::Complete;
    }
    return watch.Stopped() ? RenderEnd::Stopped : RenderEnd::Failed;
}

bool CPDFtoDWG3Dlg::KeepRendering(int page) {
    WindowManager::Instance().PumpArrived();
    if (WindowEnding() || m_documentWaiting) return false;
    if (m_wantedPage == page) {
        if (m_fetchingAhead) {
            // The user stepped to the page being fetched: it goes on, now
            // awaited.
            m_fetchingAhead = false;
            m_waitCursor.emplace();
        }
        return true;
    }
    // Fetching ahead yields to the first key or press; the page the user
    // waits for yields to any other wish.
    return m_fetchingAhead && !m_userActed;
}

void CPDFtoDWG3Dlg::TakeRenderedPage(int page) {
    const std::string imagePath = PageRasterizer::PageImagePath(tempDir_, page);
    if (PageImageFile::Write(imagePath, rasterizer_.Image()))
        renderedPages_.push_back(imagePath);
    else
        m_notAhead.insert(page);  // shown from what was rendered, never from an older file
    if (page != m_wantedPage) return;
    if (!m_shownPage) {
        previewPane_.refWidth = PageRasterizer::kPaperWidth;
        previewPane_.refHeight = PageRasterizer::kPaperHeight;
    }
    previewPane_.LoadPageImageBytes(rasterizer_.Image());
    m_shownPage = page;
}

bool CPDFtoDWG3Dlg::WindowEnding() const { return !GetSafeHwnd() || (m_wasModal && !IsInModalLoop()); }

void CPDFtoDWG3Dlg::ScheduleFetchAhead() {
    if (NeighbourToFetch()) SetTimer(kFetchAheadTimer, kFetchAheadDelayMs);
}

int CPDFtoDWG3Dlg::NeighbourToFetch() const {
    if (!rasterizer_.IsOpen() || m_shownPage < 1 || m_shownPage != m_wantedPage) return 0;
    // The next page first: the user reads on more often than back.
    for (const int page : {m_shownPage + 1, m_shownPage - 1})
        if (page >= 1 && page <= pageCount_ && !m_notAhead.count(page) &&
            !FindRenderedPage(PageRasterizer::PageImagePath(tempDir_, page)))
            return page;
    return 0;
}

void CPDFtoDWG3Dlg::OnTimer(UINT_PTR id) {
    if (id != kFetchAheadTimer) return;
    KillTimer(kFetchAheadTimer);
    // A render under way schedules this again when it ends.
    if (m_renderingPage) return;
    const int page = NeighbourToFetch();
    if (!page) return;
    if (RenderPage(page, true) == RenderEnd::Failed) m_notAhead.insert(page);
    ServeWantedPage();
}

BOOL CPDFtoDWG3Dlg::OnSetCursor(CWnd*, UINT, UINT) {
    // While the user waits for a page the whole window says so.
    if (!m_waitCursor) return BOOL(Default());
    ::SetCursor(LoadStockCursor(IDC_WAIT));
    return TRUE;
}

bool CPDFtoDWG3Dlg::FindRenderedPage(const std::string& imagePath) const {
    for (const std::string& rendered : renderedPages_)
        if (strcasecmp(rendered.c_str(), imagePath.c_str()) == 0) return true;
    return false;
}

std::optional<PageObjectRef> CPDFtoDWG3Dlg::PageReference(int page) const {
    const auto ref = rasterizer_.PageReference(page);
    if (!ref) return std::nullopt;
    return PageObjectRef{ref->number, ref->generation};
}

void CPDFtoDWG3Dlg::EnableStepButtons() {
    nextButton_.EnableWindow(currentPage_ != pageCount_ ? TRUE : FALSE);
    previousButton_.EnableWindow(currentPage_ != 1 ? TRUE : FALSE);
}

// The buttons and the page range follow the step at once; the page may
// take a while to render, and the user may step on meanwhile.
void CPDFtoDWG3Dlg::NextPage() {
    if (currentPage_ >= pageCount_) return;
    ++currentPage_;
    EnableStepButtons();
    generalPage_.CurrentPageChanged(currentPage_);
    ShowPage(currentPage_);
}

void CPDFtoDWG3Dlg::PreviousPage() {
    if (currentPage_ <= 1) return;
    --currentPage_;
    EnableStepButtons();
    generalPage_.CurrentPageChanged(currentPage_);
    ShowPage(currentPage_);
}

void CPDFtoDWG3Dlg::OnPreviousButton() { PreviousPage(); }
void CPDFtoDWG3Dlg::OnNextButton() { NextPage(); }

BOOL CPDFtoDWG3Dlg::PreTranslateMessage(MSG* pMsg) {
    switch (pMsg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK: m_userActed = true; break;
        default: break;
    }
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            case VK_DOWN:
            case VK_NEXT: NextPage(); return TRUE;
            case VK_UP:
            case VK_PRIOR: PreviousPage(); return TRUE;
            default: break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPDFtoDWG3Dlg::OnOK() {
    if (converted_) return;
    generalPage_.TakeOverEdits();
    imagePage_.SaveImageSettings();
    // A rejected scale text has been reported by the page; Convert goes on
    // with the previous scale.
    drawingPage_.CollectDrawingOptions();
    options_.pageRefs.clear();
    options_.pageList = ParsePageRange(options_.rangeText, pageCount_);
    options_.pageRefs = CollectPageRefs(options_.rangeMode, options_.pageList, currentPage_, pageCount_,
                                        rasterizer_.IsOpen(), [this](int page) { return PageReference(page); });
    if (const UINT fault = InputPathFault()) {
        MessageBox(ResourceTable::Instance().LoadString(fault).c_str(), nullptr, MB_OK);
        return;
    }
    options_.rangeList = BuildRangeList(options_.pageRefs);
    converted_ = 1;
    EndDialog(IDOK);
}

UINT CPDFtoDWG3Dlg::InputPathFault() const {
    if (options_.pdfPath.empty()) return IDS_INPUT_EMPTY;
    if (m_oneLinePath && options_.pdfPath.find_first_of("\r\n") != std::string::npos) return IDS_INPUT_LINE_BREAK;
    return 0;
}

void CPDFtoDWG3Dlg::OnOpenLink() {
    generalPage_.TakeOverEdits();
    if (!options_.pdfPath.empty()) ShellOpen(options_.pdfPath);
}

void CPDFtoDWG3Dlg::OnAbout() {
    CAboutaDlg about(this);
    about.DoModal();
}

void CPDFtoDWG3Dlg::OnHelp() {
    // The help file lies beside this library.
    const std::string library = GetModuleFileName();
    const size_t slash = library.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : library.substr(0, slash + 1);
    ShellOpen(folder + "Velmont64.chm");
}

HCURSOR CPDFtoDWG3Dlg::OnQueryDragIcon() { return windowIcon_; }
