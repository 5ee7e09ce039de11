#pragma once

// Something outside the framework that follows its windows (assistive
// technology's provider): told of windows coming and going, of anything
// about a window that may have changed, of focus and activation, and given
// the loop's turn before it sleeps. Calls come on the user-interface thread
// while the change happens, so an observer only takes note and does its work
// in LoopIdle.

class CWnd;

class WindowObserver {
public:
    virtual ~WindowObserver() = default;
    virtual void WindowCreated(CWnd* wnd) = 0;
    // Before the window leaves its parent.
    virtual void WindowDestroyed(CWnd* wnd) = 0;
    // A new object took the window's place (subclassing): the same window.
    virtual void WindowReplaced(CWnd* previous, CWnd* replacement) = 0;
    // Its text, look, visibility or state may have changed.
    virtual void WindowChanged(CWnd* wnd) = 0;
    virtual void FocusChanged(CWnd* lost, CWnd* gained) = 0;
    virtual void ActiveChanged(CWnd* deactivated, CWnd* activated) = 0;
    // The loop has nothing queued and is about to wait for input. True when
    // the observer did something that may have ended the loop or queued
    // messages (it acted as the user), so that the loop looks again first.
    virtual bool LoopIdle() = 0;
};
