// What the display driver is asked when the user reaches for a window that a
// modal dialog keeps disabled: the dialog comes to the front with the focus.
// Run on the offscreen driver, which records the windows it was asked to
// bring forward.

#include <functional>

#include "test_win_fixture.h"

namespace {

// Names a window of a Scene for the case tables. None means no window is expected to come forward,
// and Get returns nullptr for it.
enum class Which { None, Owner, Modal, Nested, Other };

// An owner with a modal dialog over it (the state DoModal leaves while it
// runs: the owner disabled, the dialog shown), optionally a modal dialog of
// that dialog, and an unrelated window the user had turned to.
class Scene {
public:
    // The owner and the unrelated window open first, then the modal chain is built over the owner.
    // Raising and activating the unrelated window last means the modal dialog is not already in
    // front, so a raise the test sees must come from the input it delivers.
    explicit Scene(bool withNested) {
        dialogTemplate = Dialog(0, {Item(1, "TestPush", "OK", 5, 5, 40, 14, WS_TABSTOP)});
        Open(owner, nullptr);
        Open(other, nullptr);
        OpenModal(modal, owner);
        if (withNested) OpenModal(nested, modal);
        WindowManager& wm = WindowManager::Instance();
        wm.BringToTop(&other);
        wm.SetActive(&other);
    }
    // Destroys the innermost dialog first. GetSafeHwnd skips the nested dialog when the scene was
    // built without one.
    ~Scene() {
        for (CDialog* dialog : {&nested, &modal, &other, &owner})
            if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
    }

    CDialog* Get(Which which) {
        switch (which) {
            case Which::Owner: return &owner;
            case Which::Modal: return &modal;
            case Which::Nested: return &nested;
            case Which::Other: return &other;
            case Which::None: break;
        }
        return nullptr;
    }

    CDialog owner, modal, nested, other;

private:
    void Open(CDialog& dialog, CWnd* ownerWindow) {
        EXPECT_TRUE(dialog.CreateIndirect(&dialogTemplate, ownerWindow));
        dialog.ShowWindow(SW_SHOW);
    }
    // The owner is disabled before the dialog opens, which is the state DoModal leaves while it
    // runs.
    void OpenModal(CDialog& dialog, CDialog& ownerDialog) {
        ownerDialog.EnableWindow(FALSE);
        Open(dialog, &ownerDialog);
    }

    // Shared by all four dialogs, so each has a TestPush with id 1.
    DialogTemplate dialogTemplate;
};

class ModalOwnerTest : public WinTest {
protected:
    // The windows brought forward since `from` of the driver's record.
    std::vector<int> RaisedSince(size_t from) const {
        const std::vector<int>& all = offscreen->Raised();
        // Clamping `from` to the record's size yields an empty vector instead of an iterator past
        // the end.
        return std::vector<int>(all.begin() + long(std::min(from, all.size())), all.end());
    }
    // Sends the same Activate event the desktop would, through the same DeliverInput path as the
    // mouse cases.
    static void Activate(CWnd* top) {
        InputEvent event;
        event.type = InputEvent::Type::Activate;
        event.window = top->GetDriverWindow();
        WindowManager::Instance().DeliverInput(event);
    }
};

// For example, with a nested dialog a press on the owner must raise only the nested dialog at the
// end of the chain. Presses with either button and activation count, but moves and releases over
// the owner raise nothing.
TEST_F(ModalOwnerTest, ReachingForADisabledOwnerBringsItsModalDialogForward) {
    using Type = InputEvent::Type;
    struct Case {
        const char* what;
        bool withNested;
        Type type;
        int button;
        Which target;
        Which raised;
    } cases[] = {
        {"a press on the disabled owner", false, Type::MouseDown, 0, Which::Owner, Which::Modal},
        {"a right press on the disabled owner", false, Type::MouseDown, 1, Which::Owner, Which::Modal},
        {"the desktop activating the disabled owner", false, Type::Activate, 0, Which::Owner, Which::Modal},
        {"a press on the owner of a chain goes to its end", true, Type::MouseDown, 0, Which::Owner, Which::Nested},
        {"a press on a modal dialog that has one of its own", true, Type::MouseDown, 0, Which::Modal, Which::Nested},
        {"a press on the modal dialog itself", false, Type::MouseDown, 0, Which::Modal, Which::None},
        {"a press on an unrelated window", false, Type::MouseDown, 0, Which::Other, Which::None},
        {"the pointer moving over the owner", false, Type::MouseMove, 0, Which::Owner, Which::None},
        {"a release over the owner", false, Type::MouseUp, 0, Which::Owner, Which::None},
    };
    WindowManager& wm = WindowManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case keeps one case's raises, stacking and disabled windows out of the
        // next.
        Scene scene(c.withNested);
        // Taken after the scene is built, so whatever building it asked of the driver is not
        // counted.
        const size_t before = offscreen->Raised().size();
        InputEvent event;
        event.type = c.type;
        event.window = scene.Get(c.target)->GetDriverWindow();
        event.button = c.button;
        event.x = event.y = 10;
        wm.DeliverInput(event);

        if (c.raised == Which::None) {
            EXPECT_TRUE(RaisedSince(before).empty());
        } else {
            EXPECT_EQ(RaisedSince(before), std::vector<int>{scene.Get(c.raised)->GetDriverWindow()});
            // The framework's own active window and top of its stacking order must agree with what
            // the driver was asked to raise.
            EXPECT_EQ(wm.Active(), scene.Get(c.raised)) << "the framework's active window follows";
            EXPECT_EQ(wm.TopLevels().back(), scene.Get(c.raised)) << "and its stacking order";
        }
        // Whatever the case, the disabled owner's button must never see a click.
        EXPECT_EQ(static_cast<TestPush*>(scene.owner.GetDlgItem(1))->clicks, 0);
    }
}

TEST_F(ModalOwnerTest, TheDesktopHearsWhichWindowsAModalDialogKeepsDisabled) {
    // A desktop marks the dialog modal and keeps the focus off its owner
    // only when it knows the owner is disabled, for as long as it is.
    CDialog owner;
    // Only the owner is created here. The modal dialog is created by DoModal from this template.
    const DialogTemplate dialogTemplate = Dialog(0, {Item(1, "TestPush", "OK", 5, 5, 40, 14, WS_TABSTOP)});
    ASSERT_TRUE(owner.CreateIndirect(&dialogTemplate));
    owner.ShowWindow(SW_SHOW);
    const int ownerWindow = owner.GetDriverWindow();
    CDialog modal;
    modal.InitModalIndirect(&dialogTemplate, &owner);
    bool disabledWhileModal = false, modalEnabled = false;
    // The timer takes a plain function pointer, so its lambda cannot capture. This static holds
    // the capturing lambda that the timer callback calls.
    static std::function<void()> whileModal;
    // Runs inside DoModal's loop, so it sees the owner and dialog states while the dialog is up.
    // EndDialog then lets DoModal return IDOK.
    whileModal = [&] {
        disabledWhileModal = !offscreen->IsEnabled(ownerWindow);
        modalEnabled = offscreen->IsEnabled(modal.GetDriverWindow());
        modal.EndDialog(IDOK);
    };
    offscreen->LoadScriptText("wait 100\n");  // the timer comes first
    WindowManager& wm = WindowManager::Instance();
    // A 10 ms timer not tied to any window.
    const UINT_PTR timer = wm.SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { whileModal(); });
    EXPECT_EQ(modal.DoModal(), IDOK);
    wm.KillTimer(nullptr, timer);
    EXPECT_TRUE(disabledWhileModal);
    EXPECT_TRUE(modalEnabled);
    EXPECT_TRUE(offscreen->IsEnabled(ownerWindow)) << "enabled again once the dialog is gone";
    owner.DestroyWindow();
}

// A disabled owner whose only owned dialog is hidden, or is itself disabled, has no dialog to
// bring forward. Neither a press nor activation may raise anything.
TEST_F(ModalOwnerTest, ADisabledWindowThatWaitsForNothingShownStaysBehind) {
    CDialog owner, owned;
    const DialogTemplate dialogTemplate = Dialog(0, {});
    ASSERT_TRUE(owner.CreateIndirect(&dialogTemplate));
    owner.ShowWindow(SW_SHOW);
    owner.EnableWindow(FALSE);
    CWnd tooltip;
    // Created visible without activation, to show that an owned popup of this class does not count
    // as a dialog the owner waits for.
    ASSERT_TRUE(tooltip.CreateEx(0, "tooltips_class32", "", WS_POPUP, CRect(0, 0, 50, 20), &owner, 0));
    tooltip.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(owned.CreateIndirect(&dialogTemplate, &owner));
    struct Case {
        const char* what;
        bool shown, enabled;
    } cases[] = {
        {"its dialog hidden", false, true},
        {"its dialog disabled too", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same owned dialog is reconfigured for each case rather than rebuilt.
        owned.ShowWindow(c.shown ? SW_SHOW : SW_HIDE);
        owned.EnableWindow(c.enabled);
        Mouse(&owner, InputEvent::Type::MouseDown, 10, 10);
        Activate(&owner);
        EXPECT_TRUE(offscreen->Raised().empty()) << "a visible tooltip it owns is not waited for either";
    }
    owned.DestroyWindow();
    tooltip.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(ModalOwnerTest, APressWhileAControlOfTheModalDialogHoldsTheMouseStaysWithIt) {
    Scene scene(false);
    CWnd* push = scene.modal.GetDlgItem(1);
    CRect pushRect, modalRect;
    push->GetWindowRect(&pushRect);
    scene.modal.GetWindowRect(&modalRect);
    // The button's offset inside the modal dialog plus 2 pixels places the press just inside the
    // button, which then takes the mouse capture.
    Mouse(&scene.modal, InputEvent::Type::MouseDown, pushRect.left - modalRect.left + 2,
          pushRect.top - modalRect.top + 2);
    ASSERT_EQ(CWnd::GetCapture(), push);
    // A press on the disabled owner while the button holds the capture must not raise the dialog
    // or take the capture away.
    Mouse(&scene.owner, InputEvent::Type::MouseDown, 10, 10);
    EXPECT_TRUE(offscreen->Raised().empty());
    EXPECT_EQ(CWnd::GetCapture(), push);
    // Releases the capture so it does not outlive the scene's windows.
    ReleaseCapture();
}

}  // namespace
