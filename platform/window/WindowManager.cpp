/*
 * Holds the one WindowManager that every window of the UI thread shares, and runs its message
 * loop. Windows Register and Unregister themselves. Every stored window pointer (focus, capture,
 * active, tracking, close target, timers, queued messages, modal entries, stacking list) is
 * cleared by Unregister or handed over by Transfer. Exists guards calls into windows because any
 * dispatched message may destroy one. PumpOne takes in turn a queued message, a due timer, a paint
 * pass with the observer's idle turn, and finally the driver's next input event. DeliverInput
 * turns that event into mouse or key messages, which pass through the pre-translate tree before
 * dispatch.
 */
#include "platform/window/WindowManager.h"

#include <algorithm>

#include "platform/drawing/DisplayScale.h"
#include "platform/window/KeyboardState.h"

namespace {

// The drawing layer sizes everything by the display's scale, which is the
// driver's; named when the library is loaded, as the first question about the
// scale may come before any window (and so before the driver) exists.
int DriverScalePercent() { return WindowManager::Instance().GetDriver().ScalePercent(); }
// Runs during static initialisation; the comma expression only lets the call happen there. The
// scale source creates the driver from the environment the first time it is asked.
[[maybe_unused]] const bool g_displayScaleNamed = (DisplayScale::SetDisplaySource(&DriverScalePercent), true);

}  // namespace

WindowManager& WindowManager::Instance() {
    // Never destroyed: application objects may still destroy windows while
    // the program exits.
    static WindowManager* instance = new WindowManager();
    return *instance;
}

WindowManager::WindowManager() = default;

void WindowManager::UseDriver(std::unique_ptr<Driver> driver) { driver_ = std::move(driver); }

Driver& WindowManager::GetDriver() {
    // The driver is created lazily on first use unless UseDriver supplied one.
    if (!driver_) driver_ = Driver::CreateFromEnvironment();
    return *driver_;
}

// ---- windows ----

void WindowManager::Register(CWnd* wnd) {
    windows_.insert(wnd);
    // Only parentless windows join the stacking list, at the top, and only once; registering again
    // does not move them.
    if (!wnd->m_parent && std::find(topLevels_.begin(), topLevels_.end(), wnd) == topLevels_.end())
        topLevels_.push_back(wnd);
}

void WindowManager::Unregister(CWnd* wnd) {
    windows_.erase(wnd);
    topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), wnd), topLevels_.end());
    // Each role pointer is cleared so that no later call reaches a destroyed window.
    if (focus_ == wnd) focus_ = nullptr;
    if (capture_ == wnd) capture_ = nullptr;
    if (active_ == wnd) active_ = nullptr;
    if (tracking_ == wnd) tracking_ = nullptr;
    if (closeTarget_ == wnd) closeTarget_ = nullptr;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [wnd](const Timer& t) { return t.wnd == wnd; }),
                  timers_.end());
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [wnd](const MSG& m) { return m.hwnd == wnd; }),
                 queue_.end());
    for (ModalEntry& entry : modal_) {
        if (entry.wnd != wnd) continue;
        // An open loop on the window ends with IDCANCEL; a result already set is kept. The entry
        // stays so that RunModalLoop can read it and erase it.
        if (!entry.ended) entry.result = IDCANCEL;
        entry.ended = true;
        entry.wnd = nullptr;
    }
}

void WindowManager::Transfer(CWnd* from, CWnd* to) {
    // The observer hears while `from` still holds its roles. A top-level keeps its slot in the
    // stacking order.
    if (observer_) observer_->WindowReplaced(from, to);
    auto swap = [from, to](CWnd*& p) {
        if (p == from) p = to;
    };
    swap(focus_);
    swap(capture_);
    swap(active_);
    swap(tracking_);
    swap(closeTarget_);
    for (Timer& t : timers_) swap(t.wnd);
    for (MSG& m : queue_) swap(m.hwnd);
    for (ModalEntry& e : modal_) swap(e.wnd);
    for (CWnd*& top : topLevels_) swap(top);
}

std::vector<CWnd*> WindowManager::VisibleTopLevels() const {
    std::vector<CWnd*> visible;
    for (CWnd* top : topLevels_)
        if (top->m_style & WS_VISIBLE) visible.push_back(top);
    return visible;
}

CWnd* WindowManager::TopLevelOfDriverWindow(int driverWindow) const {
    for (CWnd* top : topLevels_)
        if (top->m_driverWindow == driverWindow) return top;
    return nullptr;
}

// Moving to the end is moving to the top. Windows not in the list are ignored.
void WindowManager::BringToTop(CWnd* topLevel) {
    auto it = std::find(topLevels_.begin(), topLevels_.end(), topLevel);
    if (it == topLevels_.end()) return;
    topLevels_.erase(it);
    topLevels_.push_back(topLevel);
}

// ---- the loop ----

void WindowManager::Post(const MSG& msg) { queue_.push_back(msg); }

void WindowManager::PumpOne() {
    if (!queue_.empty()) {
        MSG msg = queue_.front();
        queue_.pop_front();
        // Exists is checked again before dispatch. Returning after one message keeps painting and
        // waiting out of a busy queue's way.
        if (Exists(msg.hwnd)) CWnd::Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return;
    }
    // Queued messages come before timers, timers before painting, and painting before waiting for
    // input.
    if (FireDueTimer()) return;
    PaintAll();
    // What the observer did (a click that chose a menu command) may have
    // ended this loop or queued messages: the loop looks again before it sleeps.
    if (observer_ && observer_->LoopIdle()) return;
    InputEvent event;
    // NextTimerDue bounds the wait so the earliest timer can fire; it passes -1 when no timer is
    // set.
    if (GetDriver().WaitEvent(event, NextTimerDue())) DeliverInput(event);
}

void WindowManager::PumpPending() {
    for (;;) {
        if (!queue_.empty()) {
            MSG msg = queue_.front();
            queue_.pop_front();
            if (Exists(msg.hwnd)) CWnd::Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            continue;
        }
        // Runs until the queue is empty and no timer is due, so messages a timer handler posts are
        // handled in the same call.
        if (!FireDueTimer()) break;
    }
    PaintAll();
    if (observer_) observer_->LoopIdle();
}

void WindowManager::PumpArrived() {
    // A bounded round: input that keeps coming is left for the next one.
    constexpr int kEventsPerRound = 64;
    // Each delivered event has its consequences handled before the next event is read.
    PumpPending();
    InputEvent event;
    for (int i = 0; i < kEventsPerRound && GetDriver().PollEvent(event); ++i) {
        DeliverInput(event);
        PumpPending();
    }
}

void WindowManager::PaintAll() {
    // Copied because painting may create, destroy or restack top-level windows.
    const std::vector<CWnd*> tops = topLevels_;
    for (CWnd* top : tops) {
        if (!Exists(top) || !(top->m_style & WS_VISIBLE)) continue;
        top->PaintTree();
        // PaintTree may destroy the window it paints.
        if (Exists(top)) Present(top);
    }
}

void WindowManager::Present(CWnd* topLevel) {
    if (!Exists(topLevel) || !topLevel->m_surface || topLevel->m_presentDirty.IsRectEmpty()) return;
    const CRect dirty = topLevel->m_presentDirty;
    // Taken and cleared first, so each dirty area is presented once.
    topLevel->m_presentDirty.SetRectEmpty();
    GetDriver().Present(topLevel->m_driverWindow, *topLevel->m_surface, dirty);
}

// ---- timers ----

UINT_PTR WindowManager::SetTimer(CWnd* wnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // The classic lower bound keeps a zero period from starving the loop.
    const UINT period = std::max<UINT>(elapse, 10);
    // Example: elapse 0 becomes 10, and the first tick is due 10 ms from now.
    const int64_t due = GetDriver().NowMs() + period;
    for (Timer& t : timers_) {
        // The same window and id reset the existing timer instead of adding a second.
        if (t.wnd == wnd && t.id == id) {
            t.elapse = period;
            t.proc = proc;
            t.due = due;
            return id;
        }
    }
    if (!wnd && id == 0) {
        // Window-less timers get a fresh number.
        UINT_PTR next = 1;
        for (const Timer& t : timers_)
            if (!t.wnd && t.id >= next) next = t.id + 1;
        id = next;
    }
    timers_.push_back(Timer{wnd, id, period, proc, due});
    return id == 0 ? 1 : id;
}

bool WindowManager::KillTimer(CWnd* wnd, UINT_PTR id) {
    const auto it =
        std::find_if(timers_.begin(), timers_.end(), [wnd, id](const Timer& t) { return t.wnd == wnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    // A WM_TIMER already queued for this timer is dropped too.
    queue_.erase(
        std::remove_if(queue_.begin(), queue_.end(),
                       [wnd, id](const MSG& m) { return m.hwnd == wnd && m.message == WM_TIMER && m.wParam == id; }),
        queue_.end());
    return true;
}

int64_t WindowManager::NextTimerDue() const {
    int64_t next = -1;
    for (const Timer& t : timers_)
        if (next < 0 || t.due < next) next = t.due;
    return next;
}

bool WindowManager::FireDueTimer() {
    if (timers_.empty()) return false;
    const int64_t now = GetDriver().NowMs();
    auto due =
        std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due->due > now) return false;
    // Ticks that were missed are not made up for: one message per period.
    due->due = now + due->elapse;
    // Copied because the handler may set or kill timers, which can reallocate timers_.
    const Timer tick = *due;
    if (tick.proc)
        tick.proc(tick.wnd, WM_TIMER, tick.id, DWORD(now));
    else if (Exists(tick.wnd))
        CWnd::Dispatch(tick.wnd, WM_TIMER, tick.id, 0);
    return true;
}

// ---- modal loops ----

int WindowManager::RunModalLoop(CWnd* wnd) {
    modal_.push_back(ModalEntry{wnd, false, 0});
    // An index, not a pointer, because nested loops push onto modal_ and may reallocate it. Inner
    // loops erase their own entries before this loop resumes, so the index stays valid.
    const size_t index = modal_.size() - 1;
    while (!modal_[index].ended) PumpOne();
    const int result = modal_[index].result;
    modal_.erase(modal_.begin() + long(index));
    // A close escalation aimed at this window is forgotten, so a later window starts at the first
    // step.
    if (closeTarget_ == wnd) closeTarget_ = nullptr;
    return result;
}

void WindowManager::EndModalLoop(CWnd* wnd, int result) {
    // Searched innermost first. With no open loop for the window, the call does nothing.
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
        if (it->wnd == wnd && !it->ended) {
            it->ended = true;
            it->result = result;
            return;
        }
    }
}

bool WindowManager::IsInModalLoop(const CWnd* wnd) const {
    for (const ModalEntry& e : modal_)
        if (e.wnd == wnd && !e.ended) return true;
    return false;
}

CWnd* WindowManager::ActiveModalWindow() const {
    // The innermost open loop whose window still exists; without one, the active window.
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it)
        if (!it->ended && Exists(it->wnd)) return it->wnd;
    return Exists(active_) ? active_ : nullptr;
}

// ---- focus, capture, activation, tracking ----

CWnd* WindowManager::SetFocus(CWnd* wnd) {
    // Focusing a window that no longer exists changes nothing.
    if (wnd && !Exists(wnd)) return focus_;
    CWnd* old = focus_;
    if (old == wnd) return old;
    focus_ = wnd;
    // The WM_KILLFOCUS handler may move the focus or destroy `wnd`, so WM_SETFOCUS goes out only
    // if the focus still points at a living `wnd`.
    if (observer_) observer_->FocusChanged(Exists(old) ? old : nullptr, wnd);
    if (Exists(old)) old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(wnd));
    if (wnd && focus_ == wnd && Exists(wnd))
        wnd->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(Exists(old) ? old : nullptr));
    return Exists(old) ? old : nullptr;
}

CWnd* WindowManager::SetCapture(CWnd* wnd) {
    CWnd* old = capture_;
    // Capturing a destroyed window releases the capture instead.
    capture_ = Exists(wnd) ? wnd : nullptr;
    // The old window hears only when the capture actually moved.
    if (Exists(old) && old != capture_) old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(capture_));
    return Exists(old) ? old : nullptr;
}

void WindowManager::ReleaseCapture() {
    CWnd* old = capture_;
    capture_ = nullptr;
    if (Exists(old)) old->SendMessage(WM_CAPTURECHANGED, 0, 0);
}

CWnd* WindowManager::SetActive(CWnd* wnd) {
    if (wnd && !Exists(wnd)) return active_;
    CWnd* old = active_;
    if (old == wnd) return old;
    active_ = wnd;
    if (observer_) observer_->ActiveChanged(Exists(old) ? old : nullptr, wnd);
    if (Exists(old)) old->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(wnd));
    // As in SetFocus: the deactivation handler may have changed active_ or destroyed `wnd`.
    if (wnd && active_ == wnd && Exists(wnd))
        wnd->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(Exists(old) ? old : nullptr));
    return Exists(old) ? old : nullptr;
}

bool WindowManager::TrackMouseLeave(CWnd* wnd, bool cancel) {
    if (!Exists(wnd)) return false;
    if (cancel) {
        if (tracking_ == wnd) tracking_ = nullptr;
        return true;
    }
    // Already outside: the notification comes at once.
    if (CWnd::WindowFromPoint(cursor_) != wnd) {
        wnd->PostMessage(WM_MOUSELEAVE);
        if (tracking_ == wnd) tracking_ = nullptr;
        return true;
    }
    // Only one window is tracked; tracking another replaces it without a message to the first.
    tracking_ = wnd;
    return true;
}

void WindowManager::CheckMouseLeave(CWnd* under) {
    if (!tracking_ || under == tracking_) return;
    CWnd* left = tracking_;
    tracking_ = nullptr;
    // Before the window now under the mouse hears of it.
    if (Exists(left)) left->SendMessage(WM_MOUSELEAVE);
}

// ---- input ----

void WindowManager::DeliverInput(const InputEvent& event) {
    // Tasks and close requests carry no modifiers, so the remembered keyboard state stays.
    if (event.type != InputEvent::Type::Task && event.type != InputEvent::Type::Close)
        KeyboardState::SetModifiers(event.modifiers);
    switch (event.type) {
        case InputEvent::Type::Task:
            if (event.task) event.task();
            break;
        case InputEvent::Type::Close: {
            // A close request naming no driver window goes through CloseActiveWindow's escalating
            // steps.
            if (event.window == 0) {
                CloseActiveWindow();
                break;
            }
            CWnd* top = TopLevelOfDriverWindow(event.window);
            // A disabled window, such as one under a modal dialog, ignores the desktop's close.
            if (top && top->IsWindowEnabled()) top->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
            break;
        }
        case InputEvent::Type::MouseMove:
        case InputEvent::Type::MouseDown:
        case InputEvent::Type::MouseUp: DeliverMouse(event); break;
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp:
        case InputEvent::Type::Char: DeliverKey(event); break;
        case InputEvent::Type::Leave:
            // A drag keeps its window; otherwise nothing is under the pointer now.
            if (!Exists(capture_)) CheckMouseLeave(nullptr);
            break;
        case InputEvent::Type::Activate: ActivateFromDesktop(TopLevelOfDriverWindow(event.window)); break;
        case InputEvent::Type::Compose:
            // Composing happens where the keys go.
            if (CWnd* target = KeyTarget()) target->SendMessage(WM_IME_COMPOSITION, 0, LPARAM(event.text.c_str()));
            break;
    }
}

static bool IsMenuOrTooltip(const CWnd* top) {
    return top->GetWindowClassName() == "#32768" || top->GetWindowClassName() == "tooltips_class32";
}

void WindowManager::ActivateFromDesktop(CWnd* top) {
    if (!top || !(top->m_style & WS_VISIBLE)) return;
    // A window disabled under a modal one stays inactive as the modal one
    // keeps working; the user is sent there instead.
    if (!top->IsWindowEnabled()) {
        SendUserToWindowWaitedFor(top);
        return;
    }
    // Popup menus and tooltips never become active.
    if (IsMenuOrTooltip(top)) return;
    BringToTop(top);
    SetActive(top);
}

// The window a disabled one waits for: the topmost visible and enabled
// dialog among those it owns, directly or through other owned windows.
CWnd* WindowManager::WindowWaitedFor(const CWnd* disabled) const {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        CWnd* top = *it;
        // Walks from the top of the stack down, skipping the disabled window itself, hidden or
        // disabled windows, menus and tooltips.
        if (top == disabled || !(top->m_style & WS_VISIBLE) || !top->IsWindowEnabled() || IsMenuOrTooltip(top))
            continue;
        // Owner chains are no longer than the list of windows; a longer one
        // can only be a loop.
        const CWnd* owner = top->m_owner;
        for (size_t depth = 0; owner && depth < topLevels_.size(); ++depth, owner = owner->m_owner)
            if (owner == disabled) return top;
    }
    return nullptr;
}

void WindowManager::SendUserToWindowWaitedFor(const CWnd* disabled) {
    // As the classic desktop does when a window that a modal dialog keeps
    // disabled is clicked: the dialog comes to the front with the focus.
    CWnd* waitedFor = WindowWaitedFor(disabled);
    if (!waitedFor) return;
    BringToTop(waitedFor);
    SetActive(waitedFor);
    GetDriver().RaiseWindow(waitedFor->m_driverWindow);
}

// Edits and statics read double clicks; every other kind sees a second
// press, as classes without the double-click style do.
static bool ReadsDoubleClicks(const CWnd* wnd) {
    return wnd->GetWindowClassName() == "Edit" || wnd->GetWindowClassName() == "Static";
}

static UINT MouseMessage(const InputEvent& event, const CWnd* target) {
    static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT doubles[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // Buttons are clamped to 0 (left), 1 (right) and 2 (middle); for example, 5 becomes middle.
    const int button = std::min(std::max(event.button, 0), 2);
    if (event.type == InputEvent::Type::MouseDown)
        return event.doubleClick && ReadsDoubleClicks(target) ? doubles[button] : downs[button];
    if (event.type == InputEvent::Type::MouseUp) return ups[button];
    return WM_MOUSEMOVE;
}

static unsigned ButtonBit(int button) { return button == 1 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : MK_LBUTTON; }

void WindowManager::Translate(MSG& msg) {
    CWnd* top = msg.hwnd->GetTopLevelParent();
    // The top-level tree's pre-translate handlers see the message first; a true return swallows
    // it. The target may have died during that walk.
    if (CWnd::WalkPreTranslateTree(top, &msg)) return;
    if (Exists(msg.hwnd)) CWnd::Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void WindowManager::DeliverMouse(const InputEvent& event) {
    CWnd* top = TopLevelOfDriverWindow(event.window);
    if (!top) return;
    // Button bits persist across events and change only with this event's press or release; Shift
    // and Control come fresh from the event.
    keyStates_ = (keyStates_ & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | (event.modifiers & (MK_SHIFT | MK_CONTROL));
    if (event.type == InputEvent::Type::MouseDown) keyStates_ |= ButtonBit(event.button);
    if (event.type == InputEvent::Type::MouseUp) keyStates_ &= ~ButtonBit(event.button);
    // Event coordinates are relative to the top-level rectangle. A top at (100, 50) with an event
    // at (10, 20) puts the cursor at (110, 70).
    const CPoint screen = top->m_rect.TopLeft() + CPoint(event.x, event.y);
    cursor_ = screen;
    // The press still goes through the hit test below, but a disabled top gives no window under
    // the pointer, so without a capture the press finds no target.
    if (event.type == InputEvent::Type::MouseDown && !Exists(capture_) && (top->m_style & WS_VISIBLE) &&
        !top->IsWindowEnabled())
        SendUserToWindowWaitedFor(top);

    CWnd* under = nullptr;
    const bool inside = CRect(0, 0, top->m_rect.Width(), top->m_rect.Height()).PtInRect(CPoint(event.x, event.y));
    if (inside && (top->m_style & WS_VISIBLE) && !(top->m_style & WS_DISABLED)) {
        under = top->DeepHit(CPoint(event.x, event.y));
        if (!under) under = top;
    }
    CheckMouseLeave(under);
    // A capturing window takes every mouse message, even outside it. WM_SETCURSOR is asked of the
    // window under the pointer only while nothing captures.
    CWnd* target = Exists(capture_) ? capture_ : under;
    if (!target) return;
    const UINT message = MouseMessage(event, target);
    if (!capture_ && under)
        under->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(int(HTCLIENT), int(message)));
    if (!Exists(target)) return;
    CPoint client = screen;
    target->ScreenToClient(&client);
    // wParam holds the MK_ bits and lParam the client coordinates; the time and screen point ride
    // along.
    MSG msg{target, message, WPARAM(keyStates_), MAKELPARAM(client.x, client.y), DWORD(GetDriver().NowMs()), screen};
    Translate(msg);
}

CWnd* WindowManager::KeyTarget() {
    CWnd* modal = ActiveModalWindow();
    CWnd* target = Exists(focus_) ? focus_ : nullptr;
    // Keys belong to the window the user works in: a popup menu or message
    // box takes them even while the focus stays in the window below.
    if (modal && (!target || target->GetTopLevelParent() != modal)) target = modal;
    // With neither focus nor modal window, keys go to the active window.
    if (!target) target = Exists(active_) ? active_ : nullptr;
    return target;
}

void WindowManager::DeliverKey(const InputEvent& event) {
    keyStates_ = (keyStates_ & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | (event.modifiers & (MK_SHIFT | MK_CONTROL));
    CWnd* target = KeyTarget();
    if (!target) return;
    UINT message = WM_KEYDOWN;
    LPARAM lParam = 1;
    if (event.type == InputEvent::Type::KeyUp) {
        message = WM_KEYUP;
        // Repeat count 1 with the previous-state and transition bits set, as a classic key-up
        // carries. Downs and chars carry repeat count 1 only.
        lParam = LPARAM(0xC0000001u);
    } else if (event.type == InputEvent::Type::Char) {
        message = WM_CHAR;
    }
    MSG msg{target, message, WPARAM(event.key), lParam, DWORD(GetDriver().NowMs()), cursor_};
    Translate(msg);
}

void WindowManager::CloseActiveWindow() {
    CWnd* wnd = ActiveModalWindow();
    if (!wnd) return;
    // Repeated requests for the same window escalate one step each: close command, Escape, ending
    // its modal loop with IDCANCEL, then destroying it. A new target restarts at the first step.
    if (wnd != closeTarget_) {
        closeTarget_ = wnd;
        closeAttempts_ = 0;
    }
    ++closeAttempts_;
    if (closeAttempts_ == 1) {
        // As the close box would.
        wnd->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    } else if (closeAttempts_ == 2) {
        // As Escape would.
        InputEvent key;
        key.type = InputEvent::Type::KeyDown;
        key.key = VK_ESCAPE;
        DeliverKey(key);
        key.type = InputEvent::Type::KeyUp;
        DeliverKey(key);
    } else if (IsInModalLoop(wnd)) {
        // A window that refuses both still must not hang a scripted run.
        EndModalLoop(wnd, IDCANCEL);
    } else {
        wnd->DestroyWindow();
    }
}

// ---- free calls ----

BOOL ReleaseCapture() {
    WindowManager::Instance().ReleaseCapture();
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack) {
    // Only leave tracking is handled; a request without TME_LEAVE fails.
    if (!lpEventTrack || !(lpEventTrack->dwFlags & TME_LEAVE)) return FALSE;
    const bool cancel = (lpEventTrack->dwFlags & TME_CANCEL) != 0;
    return WindowManager::Instance().TrackMouseLeave(lpEventTrack->hwndTrack, cancel) ? TRUE : FALSE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    *lpPoint = WindowManager::Instance().CursorPos();
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    // Remembers only what this function last set, so the first call returns null.
    static HCURSOR current = nullptr;
    HCURSOR previous = current;
    current = hCursor;
    WindowManager::Instance().GetDriver().SetCursor(hCursor);
    return previous;
}

// Truncated to 32 bits, so the count wraps around.
DWORD GetTickCount() { return DWORD(WindowManager::Instance().GetDriver().NowMs()); }
