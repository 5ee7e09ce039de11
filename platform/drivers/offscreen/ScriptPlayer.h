#pragma once

// Carries out the offscreen driver's scripted actions on the window that is
// active (the open popup menu or message box, else the topmost modal window),
// through the same input path as a user's mouse and keys.

#include <string>

#include "platform/drawing/Surface.h"
#include "platform/drivers/offscreen/ScriptAction.h"

class CWnd;
class OffscreenDriver;

class ScriptPlayer {
public:
    // Problems are reported to the driver whose script is played.
    explicit ScriptPlayer(OffscreenDriver& driver) : m_driver(driver) {}

    void Perform(const ScriptAction& action);

    // One line per window of the tree: id, class, kind, text, visible,
    // enabled, checked and the rectangle in the top-level window's client
    // coordinates; children indented below their parent.
    static std::string Dump(CWnd* topLevel);
    // The window with the top-level windows it owns (popup menus, tooltips,
    // message boxes) stacked as they are shown, over the area they cover.
    static bool Compose(CWnd* topLevel, Surface& image);

private:
    void Click(const ScriptAction& action, CWnd* active);
    void Type(const ScriptAction& action, CWnd* active);
    void ClickItem(const ScriptAction& action, CWnd* active);
    void Answer(const ScriptAction& action, CWnd* active);
    void Snapshot(const ScriptAction& action, CWnd* active);
    void WriteDump(const ScriptAction& action, CWnd* active);
    void Report(const ScriptAction& action, const std::string& problem);

    OffscreenDriver& m_driver;
};
