/*
 * Plays a parsed script as the user's input for windows that have no display. Loading fills a
 * queue of actions, and WaitEvent drains it one action at a time. It turns waits into moves of a
 * virtual clock and other actions into Task events, which a ScriptPlayer performs on this driver.
 * ChooseOpenFile answers an open-file dialog from the front of the same queue. Window calls only
 * keep a record of specs, disabled windows and raised windows, which callers can read back, and
 * Present draws nothing.
 */
#include "platform/drivers/offscreen/OffscreenDriver.h"

#include <cstdlib>
#include <fstream>

#include "platform/drivers/offscreen/ScriptParser.h"
#include "platform/drivers/offscreen/ScriptPlayer.h"

OffscreenDriver::OffscreenDriver(std::ostream& log) : m_log(log) {}

OffscreenDriver::~OffscreenDriver() = default;

// An unset or empty variable counts as success with an empty queue. WaitEvent then returns a Close
// event whenever no deadline has passed.
bool OffscreenDriver::LoadScriptFromEnvironment() {
    const char* path = std::getenv("PDFIMPORT_SCRIPT");
    if (!path || !*path) return true;
    return LoadScriptFile(path);
}

bool OffscreenDriver::LoadScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_log << "script " << path << ": cannot be read\n";
        return false;
    }
    // A script is typed by hand; anything this large is not one.
    constexpr std::streamsize kMaxScriptBytes = 16 * 1024 * 1024;
    // Reads one byte past the limit to tell the cases apart: a file of exactly 16777216 bytes is
    // accepted, while 16777217 or more bytes make gcount exceed the limit.
    std::string text(size_t(kMaxScriptBytes) + 1, '\0');
    in.read(&text[0], kMaxScriptBytes + 1);
    if (in.gcount() > kMaxScriptBytes) {
        m_log << "script " << path << ": larger than 16 MiB; not run\n";
        return false;
    }
    // Shrinks the buffer to what was actually read, dropping the unused zero bytes.
    text.resize(size_t(in.gcount()));
    LoadScriptText(text);
    return true;
}

void OffscreenDriver::LoadScriptText(const std::string& text) {
    // Appends, so several loads queue their actions in order. The parser has already reported and
    // dropped malformed lines.
    for (const ScriptAction& action : ScriptParser::Parse(text, m_log)) m_actions.push_back(action);
}

int OffscreenDriver::CreateWindow(const DriverWindowSpec& spec) {
    // Numbers start at 1 and are never reused, so 0, which the close event in WaitEvent uses,
    // never names a created window.
    const int window = m_nextWindow++;
    m_windows[window] = spec;
    return window;
}

void OffscreenDriver::ShowWindow(int, bool) {}

void OffscreenDriver::MoveWindow(int window, const RECT& screenRect) {
    auto it = m_windows.find(window);
    if (it != m_windows.end()) it->second.rect = screenRect;
}

void OffscreenDriver::SetCaption(int window, const std::string& caption) {
    auto it = m_windows.find(window);
    if (it != m_windows.end()) it->second.caption = caption;
}

void OffscreenDriver::DestroyWindow(int window) {
    m_windows.erase(window);
    // Drops the disabled mark too, so IsEnabled reads true for a destroyed number.
    m_disabled.erase(window);
}

void OffscreenDriver::EnableWindow(int window, bool enabled) {
    if (enabled)
        m_disabled.erase(window);
    else
        m_disabled.insert(window);
}

void OffscreenDriver::Present(int, const Surface&, const RECT&) {}

bool OffscreenDriver::WaitEvent(InputEvent& event, int64_t deadlineMs) {
    for (;;) {
        // Timers that are due run before anything else happens.
        if (deadlineMs >= 0 && deadlineMs <= m_now) return false;
        // Example: at m_now 100, with a wait pending to 150 and a deadline of 120, the clock jumps
        // to 120 and false is returned so the timer runs. The next call, with no earlier deadline,
        // moves the clock to 150 and goes on to the next action.
        if (m_waitUntil >= 0) {
            if (deadlineMs >= 0 && deadlineMs <= m_waitUntil) {
                m_now = deadlineMs;
                return false;
            }
            m_now = m_waitUntil;
            m_waitUntil = -1;
            continue;
        }
        if (!m_actions.empty()) {
            const ScriptAction action = m_actions.front();
            m_actions.pop_front();
            if (action.kind == ScriptAction::Kind::Wait) {
                // A wait only sets the target time; the loop then reaches it, or stops earlier at
                // a deadline.
                m_waitUntil = m_now + action.value;
                continue;
            }
            if (action.kind == ScriptAction::Kind::ChooseFile) {
                // Only ChooseOpenFile consumes choose-file, while a dialog asks; reaching one here
                // means no dialog asked for it.
                ReportScriptProblem(action.line, "no open-file dialog is open; skipped");
                continue;
            }
            // Played in the loop, as a user's input would arrive.
            event = InputEvent();
            event.type = InputEvent::Type::Task;
            // The task captures a copy of the action and this driver, and builds a new player each
            // time it runs.
            event.task = [this, action] { ScriptPlayer(*this).Perform(action); };
            return true;
        }
        // Nothing more will come: close the active window, as the user
        // leaving would, so that every modal loop ends.
        event = InputEvent();
        event.type = InputEvent::Type::Close;
        event.window = 0;
        return true;
    }
}

bool OffscreenDriver::ChooseOpenFile(const OpenFileRequest&, std::string& path) {
    // Waits in the script pass as time for the dialog; the next action
    // answers it.
    while (!m_actions.empty() && m_actions.front().kind == ScriptAction::Kind::Wait) {
        // Unlike WaitEvent, these waits advance the clock without letting timers run. Example:
        // "wait 200" then "choose-file a.pdf" adds 200 ms and sets path to a.pdf.
        m_now += m_actions.front().value;
        m_actions.pop_front();
    }
    if (m_actions.empty() || m_actions.front().kind != ScriptAction::Kind::ChooseFile) {
        // Any other action stays queued for the loop, and the dialog counts as cancelled.
        if (!m_actions.empty())
            ReportScriptProblem(m_actions.front().line, "the open-file dialog needs choose-file; cancelled");
        return false;
    }
    const ScriptAction action = m_actions.front();
    m_actions.pop_front();
    // Cancel leaves path unchanged and returns false, as a dismissed dialog does.
    if (action.cancel) return false;
    path = action.text;
    return true;
}

void OffscreenDriver::MessageBoxShown(const std::string& text) { m_log << "message box: " << text << "\n"; }

void OffscreenDriver::ReportScriptProblem(int line, const std::string& problem) {
    m_log << "script line " << line << ": " << problem << "\n";
}
