#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controls/CDropDownButton.h"
#include "controls/CIconButton.h"
#include "controls/CLinkLabel.h"
#include "dialog/CPageAdvance.h"
#include "dialog/CPageImage.h"
#include "dialog/CPageMaster.h"
#include "dialog/ConverterHost.h"
#include "dialog/ImportOptions.h"
#include "dialog/PageRange.h"
#include "platform/drawing/CImageList.h"
#include "platform/stock/CTabCtrl.h"
#include "platform/window/CDialog.h"
#include "preview/CDrawImageStatic.h"
#include "preview/PageRasterizer.h"
#include "preview/WaitCursor.h"

// The converter window: banner, page preview with its counter and steps, the
// "General" and "Advanced" tabs, Help, Convert and Exit. It ends with IDOK
// after a Convert whose checks passed, or with IDCANCEL.
class CPDFtoDWG3Dlg : public CDialog, public ConverterHost {
public:
    explicit CPDFtoDWG3Dlg(CWnd* parent = nullptr);
    // The same with another image settings file (tests).
    CPDFtoDWG3Dlg(CWnd* parent, std::string imageSettingsPath);
    ~CPDFtoDWG3Dlg() override;

    // The user's choices; complete after the window ended with IDOK.
    ImportOptions& Options() { return options_; }
    // The choices will be handed over as lines of text: Convert refuses an
    // input path with a line break in it, which would split its line.
    void RequireOneLinePath() { m_oneLinePath = true; }

    // ConverterHost
    int GetCurrentPage() const override { return currentPage_; }
    int GetPageCount() const override { return pageCount_; }
    void LoadDocument(const std::string& path) override;
    void NextPage() override;
    void PreviousPage() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;  // Convert

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnTabSelChange(NMHDR* header, LRESULT* result);
    void OnPreviousButton();
    void OnNextButton();
    void OnOpenLink();
    void OnAbout();
    void OnHelp();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR id);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    void DecorateLabels();
    void SetUpTabs();
    void DecorateStepButtons();
    void DecorateHelpButton();
    void DecorateOpenLink();
    void EnableStepButtons();
    // The page rasterizer's operations on this window. Pages render on this
    // thread while the window keeps handling what the user does; a page the
    // user no longer waits for stops rendering, and what was asked for
    // meanwhile is served when it has.
    void OpenDocument();
    void ShowPage(int page);
    void ServeWantedPage();
    enum class RenderEnd { Complete, Stopped, Failed };
    RenderEnd RenderPage(int page, bool ahead);
    bool KeepRendering(int page);
    void TakeRenderedPage(int page);
    bool WindowEnding() const;
    bool FindRenderedPage(const std::string& imagePath) const;
    // Fetching ahead: once a page is shown and the window idle, its
    // neighbours are rendered into their files, so that a step finds them.
    void ScheduleFetchAhead();
    int NeighbourToFetch() const;
    std::optional<PageObjectRef> PageReference(int page) const;
    void SetOpenLinkEnabled(bool enabled);
    // A fault in the input path that the user must mend before Convert: the
    // number of its message, or 0.
    UINT InputPathFault() const;

    // Declaration order is construction order.
    int converted_ = 0;
    CImageList tabImages_;
    ImportOptions options_;
    std::vector<std::string> renderedPages_;
    PageRasterizer rasterizer_;  // the open document and its output device
    int currentPage_ = 0;
    int pageCount_ = 0;
    std::string tempDir_;
    CPageMaster generalPage_;
    CPageImage imagePage_;
    CPageAdvance drawingPage_;
    std::string documentPath_;
    CIconButton convertButton_;
    CLinkLabel openLink_;
    CLinkLabel descriptionLabel_;
    CLinkLabel titleLabel_;
    CLinkLabel pageLabel_;
    CLinkLabel countLabel_;
    CDropDownButton helpButton_;
    CIconButton previousButton_;
    CIconButton nextButton_;
    CDrawImageStatic previewPane_;
    CTabCtrl tabControl_;
    HICON windowIcon_ = nullptr;
    HCURSOR linkCursor_ = nullptr;  // the Open link's hover cursor
    bool m_oneLinePath = false;

    int m_wantedPage = 0;                          // the page the user asked to see last; 0 for none
    int m_shownPage = 0;                           // the page of the open document the pane shows; 0 for none
    int m_renderingPage = 0;                       // the page rendering now; 0 while none is
    bool m_fetchingAhead = false;                  // that page is a neighbour nobody asked for yet
    bool m_wasModal = false;                       // the window ran modally when that render began
    bool m_userActed = false;                      // a key or a press arrived during that render
    std::optional<std::string> m_documentWaiting;  // chosen during a render
    std::set<int> m_notAhead;                // pages not to fetch ahead again (no file of theirs could be written)
    std::optional<WaitCursor> m_waitCursor;  // while the user waits for a page
};
