/*
 * Carries out one parsed script action on the live window tree, as the user would. Perform takes
 * the window that the window manager reports as the active modal one and dispatches by kind.
 * Clicks, typing, tabs and menu items become synthetic mouse and key InputEvents. These go through
 * WindowManager::DeliverInput at points converted into the top-level window's client area.
 * Handling input can destroy windows, so multi-step actions check that a window is still alive
 * before sending more. Snapshot and dump write the windows' pixels or their tree to files, and
 * problems go to the driver with the script line.
 */
#include "platform/drivers/offscreen/ScriptPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/drawing/CDC.h"
#include "platform/drawing/SysColors.h"
#include "platform/drawing/Utf8.h"
#include "platform/drawing/formats/PngWriter.h"
#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/drivers/offscreen/ScriptParser.h"
#include "platform/window/CWnd.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/WindowFrame.h"
#include "platform/window/WindowManager.h"

namespace {

// A window counts as alive while CWnd::FromHandlePermanent still returns it. This is checked after
// delivering events, since handling one may destroy the window.
bool Alive(CWnd* wnd) { return CWnd::FromHandlePermanent(wnd) != nullptr; }

// The first window of the tree with the id, visible ones first.
// The visible control with that identifier, preferring one of the given kind
// (identifiers repeat across the pages of a dialog).
CWnd* FindControl(CWnd* root, int id, const char* preferredKind = nullptr) {
    // Walks the tree level by level and collects every descendant with the id; the root itself is
    // never matched. It returns a visible match of the preferred class, then any visible match,
    // and otherwise the first hidden match at the shallowest level.
    std::vector<CWnd*> level{root}, matches;
    while (!level.empty()) {
        std::vector<CWnd*> next;
        for (CWnd* w : level)
            for (CWnd* child : w->GetChildren()) {
                if (child->GetDlgCtrlID() == id) matches.push_back(child);
                next.push_back(child);
            }
        level.swap(next);
    }
    if (preferredKind)
        for (CWnd* w : matches)
            if (w->IsWindowVisible() && w->GetWindowClassName() == preferredKind) return w;
    for (CWnd* w : matches)
        if (w->IsWindowVisible()) return w;
    return matches.empty() ? nullptr : matches.front();
}

void Send(CWnd* top, InputEvent::Type type, CPoint clientPoint) {
    InputEvent event;
    event.type = type;
    // The event carries only top's driver window and the point, so the point must already be in
    // top's client coordinates.
    event.window = top->GetDriverWindow();
    event.x = clientPoint.x;
    event.y = clientPoint.y;
    WindowManager::Instance().DeliverInput(event);
}

// Press and release where the user would, in the top-level window's client area.
void ClickAt(CWnd* top, CPoint clientPoint) {
    Send(top, InputEvent::Type::MouseMove, clientPoint);
    // Checks between events because handling one can destroy the window.
    if (!Alive(top)) return;
    Send(top, InputEvent::Type::MouseDown, clientPoint);
    if (!Alive(top)) return;
    Send(top, InputEvent::Type::MouseUp, clientPoint);
}

CPoint InTopLevel(const CWnd* wnd, CPoint clientPoint) {
    // Example: point (10,5) in a control whose client area starts at screen (300,200), inside a
    // top-level window whose client area starts at (250,150), becomes (60,55).
    const CWnd* top = wnd->GetTopLevelParent();
    wnd->ClientToScreen(&clientPoint);
    top->ScreenToClient(&clientPoint);
    return clientPoint;
}

// Sends key down, then one Char per code point of typed, then key up. A key of 0 sends only the
// Char events, and an empty typed text sends only down and up.
void TypeKey(unsigned key, const std::string& typed, unsigned modifiers) {
    WindowManager& wm = WindowManager::Instance();
    InputEvent event;
    event.modifiers = modifiers;
    if (key) {
        event.type = InputEvent::Type::KeyDown;
        event.key = key;
        wm.DeliverInput(event);
    }
    // One character event for each character, as its code point.
    for (size_t pos = 0, length = 0; pos < typed.size(); pos += length) {
        event.type = InputEvent::Type::Char;
        event.key = unsigned(Utf8::Decode(typed, pos, &length));
        wm.DeliverInput(event);
    }
    if (key) {
        event.type = InputEvent::Type::KeyUp;
        event.key = key;
        wm.DeliverInput(event);
    }
}

std::string ClassNameOf(const CWnd* wnd) {
    const char* mangled = typeid(*wnd).name();
    int status = 0;
    // Falls back to the mangled name if demangling fails. free is called either way, and freeing
    // null does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Classes local to a source file read better without their namespace.
    const std::string anonymous = "(anonymous namespace)::";
    for (size_t at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous))
        name.erase(at, anonymous.size());
    return name;
}

// Escapes newlines, CRs, tabs, quotes and backslashes so a text never breaks its dump line or its
// quoting.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

void DumpWindow(CWnd* wnd, int depth, std::ostringstream& out) {
    CRect rect;
    wnd->GetClientRect(&rect);
    // rect is the client area shifted into the top-level window's client coordinates, the same
    // space clicks use.
    const CPoint topLeft = InTopLevel(wnd, CPoint(0, 0));
    rect.OffsetRect(topLeft);
    // checked is the raw reply to BM_GETCHECK, asked of every window, buttons or not.
    const LRESULT checked = wnd->SendMessage(BM_GETCHECK);
    out << std::string(size_t(depth) * 2, ' ') << wnd->GetDlgCtrlID() << ' ' << ClassNameOf(wnd)
        << " kind=" << (wnd->GetWindowClassName().empty() ? "-" : wnd->GetWindowClassName())
        << " text=" << Quoted(wnd->GetWindowText()) << " visible=" << (wnd->IsWindowVisible() ? 1 : 0)
        << " enabled=" << (wnd->IsWindowEnabled() ? 1 : 0) << " checked=" << checked << " rect=" << rect.left << ','
        << rect.top << ',' << rect.right << ',' << rect.bottom << '\n';
    const std::vector<CWnd*> children = wnd->GetChildren();
    // One line per window, indented two spaces per depth, with each window's subtree written
    // before its next sibling.
    for (CWnd* child : children) DumpWindow(child, depth + 1, out);
}

void MoveMouse(const ScriptAction& action, CWnd* active) {
    const InputEvent::Type type = action.mouse == ScriptAction::MouseOp::Down ? InputEvent::Type::MouseDown
                                  : action.mouse == ScriptAction::MouseOp::Up ? InputEvent::Type::MouseUp
                                                                              : InputEvent::Type::MouseMove;
    // Script coordinates are taken as already in the top-level window's client area and are sent
    // unchanged.
    Send(active->GetTopLevelParent(), type, CPoint(action.x, action.y));
}

bool OwnedBy(const CWnd* wnd, const CWnd* root) {
    // Follows the owner chain upward, so root counts as owned by itself.
    for (const CWnd* w = wnd; w; w = w->GetWindow(GW_OWNER))
        if (w == root) return true;
    return false;
}

}  // namespace

void ScriptPlayer::Perform(const ScriptAction& action) {
    CWnd* active = WindowManager::Instance().ActiveModalWindow();
    // Key actions still run with no active window, since TypeKey names no window; all other kinds
    // need one.
    if (!active && action.kind != ScriptAction::Kind::Key) {
        Report(action, "no window is open; skipped");
        return;
    }
    switch (action.kind) {
        case ScriptAction::Kind::Click: Click(action, active); break;
        case ScriptAction::Kind::Type: Type(action, active); break;
        case ScriptAction::Kind::Key: TypeKey(unsigned(action.value), action.text, action.modifiers); break;
        case ScriptAction::Kind::Tab:
        case ScriptAction::Kind::Menu: ClickItem(action, active); break;
        case ScriptAction::Kind::Mouse: MoveMouse(action, active); break;
        case ScriptAction::Kind::Answer: Answer(action, active); break;
        case ScriptAction::Kind::Snapshot: Snapshot(action, active); break;
        case ScriptAction::Kind::Dump: WriteDump(action, active); break;
        case ScriptAction::Kind::ChooseFile: Report(action, "no open-file dialog is open; skipped"); break;
        case ScriptAction::Kind::Wait: break;  // the driver's clock
    }
}

void ScriptPlayer::Click(const ScriptAction& action, CWnd* active) {
    // No preferred class here, so a hidden match is still clicked when nothing visible has the id.
    CWnd* control = FindControl(active, action.value);
    if (!control) {
        Report(action, "no control " + std::to_string(action.value) + " in the active window; skipped");
        return;
    }
    CRect client;
    control->GetClientRect(&client);
    // Clicks the centre of the control's client area: an 80x24 button is hit at (40,12) in its own
    // client coordinates before conversion.
    ClickAt(control->GetTopLevelParent(), InTopLevel(control, client.CenterPoint()));
}

void ScriptPlayer::Type(const ScriptAction& action, CWnd* active) {
    // Prefers an Edit among controls that share the id.
    CWnd* control = FindControl(active, action.value, "Edit");
    if (!control) {
        Report(action, "no control " + std::to_string(action.value) + " in the active window; skipped");
        return;
    }
    // A user cannot type into what cannot take the focus.
    if (!control->IsWindowVisible() || !control->IsWindowEnabled()) {
        Report(action, "control " + std::to_string(action.value) + " is hidden or disabled; skipped");
        return;
    }
    // Sets the focus, then selects all so the typed text replaces the old contents. Setting the
    // focus can destroy the control, hence the check in between.
    control->SetFocus();
    if (!Alive(control)) return;
    control->SendMessage(EM_SETSEL, 0, -1);
    // Character by character; those without a key of their own (beyond
    // ASCII) come as the desktop's text input brings them, without key events.
    const std::string& text = action.text;
    for (size_t pos = 0, length = 0; pos < text.size(); pos += length) {
        Utf8::Decode(text, pos, &length);
        bool shift = false;
        // A length of 1 means an ASCII byte; longer characters get key 0 and arrive as Char events
        // only. Example: 'A' gives key 65 with MK_SHIFT.
        const unsigned key = length == 1 ? ScriptParser::KeyOfCharacter(text[pos], shift) : 0;
        TypeKey(key, text.substr(pos, length), shift ? MK_SHIFT : 0);
    }
}

void ScriptPlayer::ClickItem(const ScriptAction& action, CWnd* active) {
    const bool tab = action.kind == ScriptAction::Kind::Tab;
    const CWnd::ScriptItem kind = tab ? CWnd::ScriptItem::Tab : CWnd::ScriptItem::MenuCommand;
    std::vector<CWnd*> level{active};
    while (!level.empty()) {
        std::vector<CWnd*> next;
        for (CWnd* w : level) {
            POINT point{0, 0};
            // Visits windows breadth first from the active one. Hidden windows are not asked, but
            // their children still are. The first that locates the item gets a click at the
            // returned point, converted from its client area.
            if (w->IsWindowVisible() && w->LocateScriptItem(kind, action.value, point)) {
                ClickAt(w->GetTopLevelParent(), InTopLevel(w, CPoint(point)));
                return;
            }
            for (CWnd* child : w->GetChildren()) next.push_back(child);
        }
        level.swap(next);
    }
    Report(action, tab ? "no tab " + std::to_string(action.value) + " in the active window; skipped"
                       : "no menu item " + std::to_string(action.value) + " in an open popup menu; skipped");
}

void ScriptPlayer::Answer(const ScriptAction& action, CWnd* active) {
    // Only message boxes are answered; an ordinary dialog's OK must be clicked.
    if (!MessageBoxService::IsMessageBox(active)) {
        Report(action, "no message box is open; skipped");
        return;
    }
    CWnd* ok = FindControl(active, IDOK);
    if (ok && ok->IsWindowVisible() && ok->IsWindowEnabled()) {
        CRect client;
        ok->GetClientRect(&client);
        ClickAt(active, InTopLevel(ok, client.CenterPoint()));
    }
    // A box without a working OK button is closed as OK all the same.
    if (Alive(active) && active->IsInModalLoop()) active->EndModalLoop(IDOK);
}

void ScriptPlayer::Snapshot(const ScriptAction& action, CWnd* active) {
    // Paints everything first so the surfaces are current. It then climbs the owners to the
    // outermost window, so the image covers every visible window that window owns.
    WindowManager::Instance().PaintAll();
    CWnd* root = active;
    while (root->GetWindow(GW_OWNER)) root = root->GetWindow(GW_OWNER);
    Surface image;
    std::string error;
    if (!Compose(root, image))
        Report(action, "nothing to show for the snapshot; skipped");
    else if (!PngWriter::Write(image, action.text, &error))
        Report(action, "snapshot " + action.text + ": " + error);
}

void ScriptPlayer::WriteDump(const ScriptAction& action, CWnd* active) {
    // Truncates any existing file. The stream state after writing shows whether opening or writing
    // failed.
    std::ofstream out(action.text, std::ios::binary | std::ios::trunc);
    if (out) out << Dump(active);
    if (!out) Report(action, "dump " + action.text + ": cannot be written");
}

void ScriptPlayer::Report(const ScriptAction& action, const std::string& problem) {
    m_driver.ReportScriptProblem(action.line, problem);
}

std::string ScriptPlayer::Dump(CWnd* topLevel) {
    std::ostringstream out;
    // A null window gives an empty dump.
    if (topLevel) DumpWindow(topLevel, 0, out);
    return out.str();
}

// Keeps each visible top-level window owned by root that has a surface. It records the window's
// rect, used as its client area on screen, and that rect grown by the frame insets. Example: a
// client of (100,100)-(500,400) with insets 4,24,4,4 gives an outer rect of (96,76)-(504,404).
// Alone, that makes a 408x328 image whose client pixels start at (4,24).
bool ScriptPlayer::Compose(CWnd* root, Surface& image) {
    struct Shown {
        CWnd* wnd;
        CRect client;  // screen
        CRect outer;   // with the frame
    };
    std::vector<Shown> shown;
    CRect bounds;
    for (CWnd* top : WindowManager::Instance().VisibleTopLevels()) {
        if (!OwnedBy(top, root) || !top->GetSurface()) continue;
        Shown s{top, CRect(), CRect()};
        top->GetWindowRect(&s.client);
        const CRect insets = WindowFrame::Insets(top->GetStyle(), top->GetExStyle());
        s.outer = s.client;
        s.outer.InflateRect(insets.left, insets.top, insets.right, insets.bottom);
        bounds |= s.outer;
        shown.push_back(s);
    }
    if (shown.empty() || bounds.IsRectEmpty() || !image.Resize(bounds.Width(), bounds.Height())) return false;
    // The image is filled with the workspace colour; then each frame is painted and its surface
    // rows are copied at the client offset, later windows over earlier ones.
    image.Fill(Surface::FromColorRef(GetSysColor(COLOR_APPWORKSPACE)));
    CDC dc(&image);
    for (const Shown& s : shown) {
        CRect outer = s.outer - bounds.TopLeft();
        WindowFrame::Paint(dc, outer, s.wnd->GetStyle(), s.wnd->GetExStyle(), s.wnd->GetWindowText(),
                           s.wnd == WindowManager::Instance().Active());
        const Surface& pixels = *s.wnd->GetSurface();
        const int x0 = s.client.left - bounds.left;
        for (int y = 0; y < pixels.Height(); ++y) {
            const uint32_t* src = pixels.Row(y);
            std::copy(src, src + pixels.Width(), image.Row(s.client.top - bounds.top + y) + x0);
        }
    }
    return true;
}
