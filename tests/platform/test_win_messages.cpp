// Message maps: lookup, inheritance, commands, notifications, reflection to
// controls, the ordinary handling, posting and subclassing.

#include "platform/drawing/CBrush.h"
#include "platform/drawing/CDC.h"
#include "test_win_fixture.h"

namespace {

// Handler log cleared by MessagesTest::SetUp and again before each checked step.
std::vector<std::string> g_calls;

// Maps a button press, a private message, one command and a command range. Its DefWindowProc
// counts WM_USER + 9 and returns 77, so the test can see unmapped messages reach the window kind's
// own handling.
class BaseWnd : public CWnd {
public:
    LRESULT defaults = 0;

protected:
    void OnLButtonDown(UINT, CPoint point) {
        g_calls.push_back("base down " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    // Returns twice wParam: 21 gives 42.
    LRESULT OnPing(WPARAM wParam, LPARAM) {
        g_calls.push_back("base ping");
        return LRESULT(wParam) * 2;
    }
    void OnHelp() { g_calls.push_back("base command 100"); }
    // Receives the command id. The range 200 to 210 includes both ends, so 205 matches and 211
    // does not.
    void OnRange(UINT id) { g_calls.push_back("base range " + std::to_string(id)); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 9) {
            ++defaults;
            return 77;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_USER + 1, OnPing)
    ON_COMMAND(100, OnHelp)
    ON_COMMAND_RANGE(200, 210, OnRange)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    // Replaces the base entry for WM_LBUTTONDOWN. It calls the base handler itself, so both
    // entries appear, derived first.
    void OnLButtonDown(UINT flags, CPoint point) {
        g_calls.push_back("derived down");
        BaseWnd::OnLButtonDown(flags, point);
    }
    void OnTimer(UINT_PTR id) { g_calls.push_back("derived timer " + std::to_string(id)); }
    // Default() hands the same key message on to the ordinary handling after logging it. VK_DOWN
    // is logged as 40.
    void OnKeyDown(UINT key, UINT, UINT) {
        g_calls.push_back("derived key " + std::to_string(key));
        Default();  // the ordinary handling of the kind
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// A control that handles some of what its parent is told about it.
class ReflectingControl : public CWnd {
public:
    // Decides what OnDoubleClicked returns. Returning FALSE from an _EX reflection lets the
    // parent's own entry run too.
    BOOL letParentSee = FALSE;

protected:
    void OnClicked() { g_calls.push_back("control clicked"); }
    BOOL OnDoubleClicked() {
        g_calls.push_back("control double-clicked");
        return !letParentSee;
    }
    // The 5 stored here is what the parent's SendMessage returns. The parent's TCN_SELCHANGE
    // handler, which would store 9, is then not reached.
    void OnSelChange(NMHDR* header, LRESULT* result) {
        g_calls.push_back("control notify " + std::to_string(int(header->code)));
        *result = 5;
    }
    // Logs the control-colour type; WM_CTLCOLORBTN arrives as 3. The brush is a static CBrush
    // returned as HBRUSH, which the test reads back as a CBrush pointer.
    HBRUSH CtlColor(CDC*, UINT type) {
        g_calls.push_back("control colour " + std::to_string(type));
        return GetSysColorBrushForTest();
    }
    void DrawItem(LPDRAWITEMSTRUCT item) { g_calls.push_back("control draw " + std::to_string(item->CtlID)); }
    static HBRUSH GetSysColorBrushForTest() {
        static CBrush brush(RGB(1, 2, 3));
        return &brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingControl, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
    ON_CONTROL_REFLECT_EX(BN_DOUBLECLICKED, OnDoubleClicked)
    ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class ParentWnd : public CWnd {
protected:
    // The parent's handlers for control 7. They run only when reflection leaves the message to the
    // parent.
    void OnClicked() { g_calls.push_back("parent clicked"); }
    void OnDoubleClicked() { g_calls.push_back("parent double-clicked"); }
    void OnSelChange(NMHDR*, LRESULT* result) {
        g_calls.push_back("parent notify");
        *result = 9;
    }
    // NM_CLICK has no reflect entry in the control, so it goes straight to the parent.
    void OnOther(NMHDR*, LRESULT*) { g_calls.push_back("parent other notify"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
    ON_BN_CLICKED(7, OnClicked)
    ON_BN_DOUBLECLICKED(7, OnDoubleClicked)
    ON_NOTIFY(TCN_SELCHANGE, 7, OnSelChange)
    ON_NOTIFY(NM_CLICK, 7, OnOther)
END_MESSAGE_MAP()

class MessagesTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        g_calls.clear();
    }
};

}  // namespace

TEST_F(MessagesTest, DerivedEntriesWinAndBaseEntriesAreInherited) {
    DerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "Test", "w", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // The y of -4 comes back as -4, so packed mouse coordinates keep their sign.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, -4));
    EXPECT_EQ(wnd.SendMessage(WM_USER + 1, 21), 42);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(205, 0));
    // 211 lies outside 200 to 210, so no entry matches and nothing is logged.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(211, 0));  // outside the range: nobody
    wnd.SendMessage(WM_TIMER, 3);
    wnd.SendMessage(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived down", "base down 3,-4", "base ping", "base command 100",
                                                 "base range 205", "derived timer 3", "derived key 40"}));
    // Messages without an entry reach the kind's behaviour.
    EXPECT_EQ(wnd.SendMessage(WM_USER + 9), 77);
    // Only the WM_USER + 9 send reached the kind's handling; every other message above had a map
    // entry.
    EXPECT_EQ(wnd.defaults, 1);
    wnd.DestroyWindow();
}

TEST_F(MessagesTest, CommandsAndNotificationsAreOfferedToTheControlFirst) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Test", "p", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    ReflectingControl control;
    ASSERT_TRUE(control.Create("Test", "c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 7));
    const LPARAM from = reinterpret_cast<LPARAM>(&control);

    struct Case {
        const char* what;
        BOOL letParentSee;
        UINT code;
        std::vector<std::string> calls;
    };
    // Each case sets the control's choice, sends one command and lists the handlers expected in
    // order.
    const Case cases[] = {
        {"plain reflection keeps the click to the control", FALSE, BN_CLICKED, {"control clicked"}},
        {"_EX reflection that declines lets the parent see it",
         TRUE,
         BN_DOUBLECLICKED,
         {"control double-clicked", "parent double-clicked"}},
        {"_EX reflection that accepts keeps it", FALSE, BN_DOUBLECLICKED, {"control double-clicked"}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        control.letParentSee = c.letParentSee;
        // lParam carries the control pointer, from which the command is offered to the control
        // before the parent's own entries.
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, c.code), from);
        EXPECT_EQ(g_calls, c.calls) << c.what;
    }

    g_calls.clear();
    NMHDR header{&control, 7, TCN_SELCHANGE};
    // The 5 is the control's result, not the parent's 9.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)), 5);
    header.code = NM_CLICK;
    parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"control notify " + std::to_string(int(TCN_SELCHANGE)),
                                                 "parent other notify"}));
    parent.DestroyWindow();
}

TEST_F(MessagesTest, OwnerDrawAndColourRequestsReachTheControl) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Test", "p", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    ReflectingControl control;
    ASSERT_TRUE(control.Create("Test", "c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 7));
    CWnd plain;
    ASSERT_TRUE(plain.Create("Test", "plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 8));

    // Owner-draw data for control id 7, naming the control as the item window.
    DRAWITEMSTRUCT item{ODT_BUTTON, 7, 0, ODA_DRAWENTIRE, 0, &control, nullptr, {0, 0, 10, 10}, 0};
    EXPECT_TRUE(parent.SendMessage(WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item)));
    CDC dc;
    const LRESULT brush =
        parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(&control));
    EXPECT_EQ(reinterpret_cast<CBrush*>(brush)->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"control draw 7", "control colour 3"}));

    // A control without its own colours gets the classic ones.
    const LRESULT standard =
        parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(&plain));
    // Plain has no reflection entry and the parent has no colour handler, so the request gets a
    // brush of RGB(212,208,200).
    EXPECT_EQ(reinterpret_cast<CBrush*>(standard)->GetColor(), RGB(212, 208, 200));
    parent.DestroyWindow();
}

// Posting runs nothing until the pump. b's queued message is dropped when b is destroyed, a's two
// run in the order posted, and posting to the destroyed b fails.
TEST_F(MessagesTest, PostedMessagesWaitForTheLoopAndDieWithTheirWindow) {
    DerivedWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, "Test", "a", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, "Test", "b", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    a.PostMessage(WM_TIMER, 1);
    b.PostMessage(WM_TIMER, 2);
    a.PostMessage(WM_TIMER, 3);
    EXPECT_TRUE(g_calls.empty());
    b.DestroyWindow();
    WindowManager::Instance().PumpPending();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived timer 1", "derived timer 3"}));
    EXPECT_FALSE(b.PostMessage(WM_TIMER, 4));
    a.DestroyWindow();
}

TEST_F(MessagesTest, SubclassingTakesTheControlsPlace) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Test", "p", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CWnd* first = WindowClassRegistry::CreateObject("TestPush");
    ASSERT_TRUE(first->Create("TestPush", "one", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(1, 2, 30, 20), &parent, 11));
    CWnd* second = new CWnd;
    ASSERT_TRUE(second->Create("Test", "two", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &parent, 12));
    first->SetFocus();

    DerivedWnd taker;
    // Taker takes over the live handle of control 11. Deleting first afterwards therefore leaves
    // the window in place, with taker answering for it.
    ASSERT_TRUE(taker.SubclassDlgItem(11, &parent));
    delete first;  // released by its creator here; dialogs hand theirs to the framework
    EXPECT_EQ(parent.GetDlgItem(11), &taker);
    EXPECT_EQ(parent.GetChildren(), (std::vector<CWnd*>{second, &taker})) << "keeps its place in the z-order";
    EXPECT_EQ(taker.GetWindowText(), "one");
    EXPECT_TRUE(taker.GetStyle() & WS_TABSTOP);
    CRect rect;
    taker.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(1, 2, 30, 20));
    EXPECT_EQ(CWnd::GetFocus(), &taker);
    taker.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived down", "base down 1,1"}));
    // Taker is already bound to control 11, so binding it to 12 fails.
    EXPECT_FALSE(taker.SubclassDlgItem(12, &parent)) << "an object binds once";
    // A temporary object asked for id 99 fails, because the parent has no such child.
    EXPECT_FALSE(DerivedWnd().SubclassDlgItem(99, &parent)) << "no such control";

    parent.DestroyWindow();
    // Destroying the parent also destroys the child taker now holds and clears taker's handle.
    EXPECT_EQ(taker.m_hWnd, nullptr);
    delete second;  // not framework-owned

    // A top-level window keeps its single place among the top-level windows.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, "Test", "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 20, 20), nullptr, 0));
    DerivedWnd topTaker;
    // Binding a top-level window replaces plain in the list of top-level windows rather than
    // adding a second entry, and clears plain's handle.
    ASSERT_TRUE(topTaker.SubclassWindow(&plain));
    EXPECT_EQ(WindowManager::Instance().TopLevels(), std::vector<CWnd*>{&topTaker});
    EXPECT_EQ(plain.m_hWnd, nullptr);
    topTaker.DestroyWindow();
}
