#pragma once

// Runs windows without a display. User actions come from a script
// (PDFIMPORT_SCRIPT=FILE, or given directly); its clock is virtual and only
// moves when the script waits or when the loop waits for a timer, so runs
// are fast and repeatable. When the script is used up while a modal loop
// waits, it asks the active window to close, so a scripted run never hangs.

#include <deque>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "platform/drawing/DisplayScale.h"
#include "platform/drivers/Driver.h"
#include "platform/drivers/offscreen/ScriptAction.h"

class OffscreenDriver : public Driver {
public:
    // Script problems and message boxes are reported to `log` (standard error).
    explicit OffscreenDriver(std::ostream& log);
    ~OffscreenDriver() override;

    // Reads PDFIMPORT_SCRIPT when set; false when the file cannot be read or
    // is larger than 16 MiB.
    bool LoadScriptFromEnvironment();
    bool LoadScriptFile(const std::string& path);
    void LoadScriptText(const std::string& text);

    const char* Name() const override { return "offscreen"; }
    bool IsDisplay() const override { return false; }
    int CreateWindow(const DriverWindowSpec& spec) override;
    void ShowWindow(int window, bool show) override;
    void MoveWindow(int window, const RECT& screenRect) override;
    void SetCaption(int window, const std::string& caption) override;
    void DestroyWindow(int window) override;
    void RaiseWindow(int window) override { m_raised.push_back(window); }
    void EnableWindow(int window, bool enabled) override;
    void Present(int window, const Surface& pixels, const RECT& dirty) override;
    bool WaitEvent(InputEvent& event, int64_t deadlineMs) override;
    int64_t NowMs() override { return m_now; }
    void SetCursor(HCURSOR cursor) override { m_cursor = cursor; }
    HCURSOR GetCursor() const { return m_cursor; }
    // A screen of the same size in inches at every scale: windows and the
    // popups below them fit on it as they do at 100 %.
    SIZE ScreenSize() const override { return SIZE{DisplayScale::Scale(1280), DisplayScale::Scale(1024)}; }
    bool ChooseOpenFile(const OpenFileRequest& request, std::string& path) override;
    void MessageBoxShown(const std::string& text) override;
    // A scripted action that could not be carried out.
    void ReportScriptProblem(int line, const std::string& problem);

    // Windows that exist now, by number, with their spec.
    const std::map<int, DriverWindowSpec>& Windows() const { return m_windows; }
    // Every window brought to the front, in order.
    const std::vector<int>& Raised() const { return m_raised; }
    // Whether the desktop was last told that the window takes input.
    bool IsEnabled(int window) const { return m_disabled.count(window) == 0; }

private:
    std::ostream& m_log;
    std::deque<ScriptAction> m_actions;
    std::map<int, DriverWindowSpec> m_windows;
    int m_nextWindow = 1;
    int64_t m_now = 0;
    int64_t m_waitUntil = -1;
    HCURSOR m_cursor = nullptr;
    std::vector<int> m_raised;
    std::set<int> m_disabled;
};
