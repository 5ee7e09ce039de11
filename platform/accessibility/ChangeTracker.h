#pragma once

// Turns what the window observer hears into the events a screen reader
// expects. Focus and activation are queued in the order they happen; other
// changes are found by comparing what a window says about itself now with
// what it said when it was last looked at (its name, states, text, caret,
// children and items), for windows a client knows. Events go out when the
// loop is idle.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/accessibility/AccessibleNode.h"

class AccessibleObjects;
class AtspiEvents;

class ChangeTracker {
public:
    ChangeTracker(AccessibleObjects& objects, AtspiEvents& events) : m_objects(objects), m_events(events) {}

    // What the window is now, as the base of later comparisons.
    void Remember(CWnd* wnd);
    void Changed(CWnd* wnd);
    void Created(CWnd* wnd);
    void Destroyed(CWnd* wnd);
    void Replaced(CWnd* previous, CWnd* replacement);
    void FocusMoved(CWnd* lost, CWnd* gained);
    void ActivationMoved(CWnd* deactivated, CWnd* activated);
    // Sends the events of everything noted since the last call.
    void Flush();
    // Once someone listens: what changed while nobody did is the new base.
    void CatchUp();

private:
    struct Snapshot {
        std::string name, description;
        uint64_t states = 0;
        bool hasText = false;
        std::string text;  // on the bus: UTF-8
        int caret = 0, selectionStart = 0, selectionEnd = 0;
        std::vector<std::string> children;  // object paths
        std::vector<std::string> itemNames;
        std::vector<uint64_t> itemStates;
    };
    struct Move {
        bool focus;  // else activation
        CWnd* from;
        CWnd* to;
    };

    Snapshot Take(const AccessibleNode& node);
    void Compare(const AccessibleNode& node, const Snapshot& before, const Snapshot& now);
    void CompareStates(const AccessibleNode& node, uint64_t before, uint64_t now, bool announceFocus);
    void CompareText(const AccessibleNode& node, const Snapshot& before, const Snapshot& now);
    void CompareChildren(const AccessibleNode& node, const std::vector<std::string>& before,
                         const std::vector<std::string>& now);
    void CompareItems(const AccessibleNode& node, const Snapshot& before, const Snapshot& now);
    void AnnounceMove(const Move& move);
    void AnnounceFocus(const AccessibleNode& node);
    bool Alive(const CWnd* wnd) const;

    AccessibleObjects& m_objects;
    AtspiEvents& m_events;
    std::unordered_map<const CWnd*, Snapshot> m_snapshots;
    Snapshot m_application;
    bool m_applicationTaken = false;
    std::unordered_set<CWnd*> m_changed;
    std::unordered_set<CWnd*> m_stale;  // changed while nobody listened
    bool m_applicationChanged = false;
    std::vector<Move> m_moves;
    AccessibleNode m_lastFocus{nullptr, -2};
};
