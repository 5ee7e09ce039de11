/*
 * Shows a message box modally: the registered factory builds the window, and the owner stays
 * disabled while the box's modal loop runs. Afterwards the owner is re-enabled and the box is
 * destroyed and deleted. The list of open boxes answers IsMessageBox during that time.
 */
#include "platform/window/MessageBoxService.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "platform/drawing/ResourceTable.h"
#include "platform/window/CWinApp.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowClassRegistry.h"
#include "platform/window/WindowManager.h"

namespace {

MessageBoxService::WindowFactory& Factory() {
    static MessageBoxService::WindowFactory factory = nullptr;
    return factory;
}

std::vector<const CWnd*>& OpenBoxes() {
    static std::vector<const CWnd*> boxes;
    return boxes;
}

}  // namespace

void MessageBoxService::SetWindowFactory(WindowFactory factory) { Factory() = factory; }

bool MessageBoxService::IsMessageBox(const CWnd* wnd) {
    const auto& boxes = OpenBoxes();
    return wnd && std::find(boxes.begin(), boxes.end(), wnd) != boxes.end();
}

int MessageBoxService::Run(CWnd* owner, const std::string& text, const std::string& captionIn, UINT type) {
    WindowManager& wm = WindowManager::Instance();
    wm.GetDriver().MessageBoxShown(text);
    WindowClassRegistry::IsRegistered("Button");  // registers the stock controls on first use
    std::string caption = captionIn;
    if (caption.empty() && AfxGetApp()) caption = AfxGetApp()->m_pszAppName;
    // A null owner becomes the active modal window. An owner that is no longer a live window is
    // dropped, and a child gives way to its top-level window.
    if (!owner) owner = wm.ActiveModalWindow();
    if (owner && !CWnd::FromHandlePermanent(owner)) owner = nullptr;
    if (owner) owner = owner->GetTopLevelParent();

    CWnd* box = Factory() ? Factory()(owner, text, caption, type) : nullptr;
    // With no factory, or a factory that returns null, the box is answered IDOK without being
    // shown.
    if (!box) {
        std::cerr << "message box window unavailable; taken as OK: " << text << "\n";
        return IDOK;
    }
    // Only an owner that was enabled is re-enabled afterwards, so a nested box leaves an already
    // disabled owner disabled.
    const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    if (ownerWasEnabled) owner->EnableWindow(FALSE);
    OpenBoxes().push_back(box);
    box->ShowWindow(SW_SHOW);
    const int result = box->RunModalLoop();
    auto& boxes = OpenBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
    if (ownerWasEnabled && CWnd::FromHandlePermanent(owner)) owner->EnableWindow(TRUE);
    if (CWnd::FromHandlePermanent(box)) box->DestroyWindow();
    delete box;
    return result;
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT) {
    return MessageBoxService::Run(nullptr, lpszText ? lpszText : "", std::string(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    const std::string text = ResourceTable::Instance().LoadString(nIDPrompt);
    return AfxMessageBox(text.c_str(), nType, nIDHelp);
}
