/*
 * Runs the open-file dialog as one of three kinds and keeps the chosen path. DoModal picks the
 * kind through ChooseKind, which honours PDFIMPORT_FILE_DIALOG first and otherwise probes the
 * desktop chooser only when a display is present. The scripted kind asks the driver, the builtin
 * kind shows BuiltinFileDialog, and the portal kind runs PortalFileChooser while the owner is
 * disabled and events are pumped. A portal failure falls back to the builtin dialog unless portal
 * was forced. m_path is written only when a file is chosen, so a cancel leaves GetPathName and
 * GetFileName as they were.
 */
#include "platform/filedialog/CFileDialog.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/filedialog/BuiltinFileDialog.h"
#include "platform/filedialog/FolderListing.h"
#include "platform/filedialog/PortalFileChooser.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowManager.h"

CFileDialog::CFileDialog(BOOL, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags, const char* lpszFilter,
                         CWnd* pParentWnd)
    : m_flags(dwFlags),
      m_defExt(lpszDefExt ? lpszDefExt : ""),
      m_fileName(lpszFileName ? lpszFileName : ""),
      m_filter(lpszFilter ? lpszFilter : ""),
      m_parent(pParentWnd) {}

CFileDialog::Kind CFileDialog::ChooseKind(const Driver& driver, std::ostream& log) {
    const char* forced = std::getenv("PDFIMPORT_FILE_DIALOG");
    if (forced && std::strcmp(forced, "portal") == 0) return Kind::Portal;
    if (forced && std::strcmp(forced, "builtin") == 0) return Kind::Builtin;
    // The check on *forced makes an empty value count as unset, with no notice; an unknown value
    // is logged and then ignored.
    if (forced && *forced)
        log << "PDFIMPORT_FILE_DIALOG=" << forced << ": unknown, use portal or builtin; choosing as without it\n";
    // Without a display the scripted kind wins before any bus connection is tried.
    if (!driver.IsDisplay()) return Kind::Scripted;
    PortalFileChooser chooser;
    std::string error;
    // This probe connection is separate from the one RunPortal makes; both Connect and IsAvailable
    // must succeed for Portal.
    return chooser.Connect(error) && chooser.IsAvailable() ? Kind::Portal : Kind::Builtin;
}

CWnd* CFileDialog::Owner() const {
    WindowManager& wm = WindowManager::Instance();
    // m_parent is used only while FromHandlePermanent still knows it, else the active modal window
    // owns the dialog.
    return CWnd::FromHandlePermanent(m_parent) ? m_parent->GetTopLevelParent() : wm.ActiveModalWindow();
}

INT_PTR CFileDialog::DoModal() {
    WindowManager& wm = WindowManager::Instance();
    CWnd* owner = Owner();
    // The window below stays as it was while the dialog is open.
    wm.PaintAll();
    switch (ChooseKind(wm.GetDriver(), std::cerr)) {
        case Kind::Scripted: return RunScripted(owner);
        case Kind::Builtin: return RunBuiltin(owner);
        case Kind::Portal: break;
    }
    // The variable is read again because ChooseKind returns only the kind, not whether portal was
    // forced, and a forced portal must not fall back.
    const char* choice = std::getenv("PDFIMPORT_FILE_DIALOG");
    const bool forced = choice && std::strcmp(choice, "portal") == 0;
    std::string error;
    switch (RunPortal(owner, error)) {
        case PortalResult::Chosen: return IDOK;
        case PortalResult::Cancelled: return IDCANCEL;
        case PortalResult::Failed: break;
    }
    // A failure of a forced portal goes to stderr and counts as a cancel.
    if (forced) {
        std::cerr << "open-file dialog: the desktop's file chooser cannot be used: " << error << "\n";
        return IDCANCEL;
    }
    // The user still gets a dialog.
    return RunBuiltin(owner);
}

INT_PTR CFileDialog::RunScripted(CWnd* owner) {
    OpenFileRequest request;
    request.filter = m_filter;
    request.defaultExtension = m_defExt;
    request.initialName = m_fileName;
    request.owner = owner ? owner->GetDriverWindow() : 0;
    std::string path;
    // A failed or empty driver answer is a cancel and leaves m_path unchanged.
    if (!WindowManager::Instance().GetDriver().ChooseOpenFile(request, path) || path.empty()) return IDCANCEL;
    m_path = path;
    return IDOK;
}

std::string CFileDialog::InitialFolder() const {
    // Only an initial name with a slash names a folder; a relative one such as "docs/a.pdf" is
    // taken as lying under "/", not under the working folder.
    if (m_fileName.find('/') == std::string::npos) return std::string();
    return FolderListing::Parent(FolderListing::Resolve("/", m_fileName));
}

INT_PTR CFileDialog::RunBuiltin(CWnd* owner) {
    BuiltinFileDialog dialog(FileTypeFilter::Parse(m_filter), m_defExt, owner);
    dialog.SetInitialFolder(InitialFolder());
    if (dialog.DoModal() != IDOK) return IDCANCEL;
    m_path = dialog.GetPathName();
    return IDOK;
}

CFileDialog::PortalResult CFileDialog::RunPortal(CWnd* owner, std::string& error) {
    PortalFileChooser chooser;
    // A failed connection returns Failed with the reason in error, which lets DoModal fall back.
    if (!chooser.Connect(error)) return PortalResult::Failed;
    PortalFileChooser::Request request;
    request.title = "Open";
    request.filter = FileTypeFilter::Parse(m_filter);
    request.currentFolder = InitialFolder();

    WindowManager& wm = WindowManager::Instance();
    Driver& driver = wm.GetDriver();
    const int ownerWindow = owner ? owner->GetDriverWindow() : 0;
    // The chooser stacks over our window where the desktop knows it.
    if (ownerWindow) request.parentWindow = driver.DesktopWindowId(ownerWindow);
    // The chooser is modal to our window: its input waits, its painting and
    // timers go on, and closing it cancels the chooser.
    const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    // The owner is disabled only if it was enabled, and re-enabled later only in that same case.
    if (ownerWasEnabled) owner->EnableWindow(FALSE);
    // Called by the chooser while it waits: it runs pending window work, then drains desktop
    // events, and returns false once a Close for window 0 or for the owner arrives.
    auto idle = [&wm, &driver, ownerWindow]() {
        wm.PumpPending();
        // A display driver takes in what the desktop sent meanwhile (a
        // scripted run has nothing to take in while the chooser is open).
        bool keepWaiting = true;
        InputEvent event;
        // Each wait ends at most 1 ms from now, so the loop stops as soon as no event comes within
        // that time.
        while (driver.IsDisplay() && driver.WaitEvent(event, driver.NowMs() + 1))
            if (event.type == InputEvent::Type::Close && (event.window == 0 || event.window == ownerWindow))
                keepWaiting = false;
        return keepWaiting;
    };
    std::string path;
    const PortalFileChooser::Outcome outcome = chooser.OpenFile(request, path, error, idle);
    // The owner may have been destroyed during the wait, so it is re-enabled only while still
    // registered.
    if (ownerWasEnabled && CWnd::FromHandlePermanent(owner)) owner->EnableWindow(TRUE);
    if (outcome == PortalFileChooser::Outcome::Cancelled) return PortalResult::Cancelled;
    if (outcome == PortalFileChooser::Outcome::Failed) return PortalResult::Failed;
    // A chosen outcome with an empty path is treated as a cancel.
    if (path.empty()) return PortalResult::Cancelled;
    m_path = path;
    return PortalResult::Chosen;
}

std::string CFileDialog::GetFileName() const {
    // Everything after the last slash; a path without one is returned whole, and an empty path
    // gives an empty name.
    const size_t slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}
