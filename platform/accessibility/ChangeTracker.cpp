/*
 * Turns window changes into accessibility bus events by comparing snapshots. The reporting calls
 * (Changed, Created, Destroyed, Replaced, FocusMoved, ActivationMoved) only record windows and
 * moves. Flush then announces the queued moves, re-snapshots the application and each changed
 * window, and compares every new Snapshot with the remembered one to raise name, description,
 * state, text, child and item events. While nobody listens, Flush only marks windows stale, and
 * CatchUp later refreshes their snapshots silently. The snapshots, sets and moves are keyed by
 * window pointers, so Destroyed and Replaced keep them from naming windows that are gone.
 */
#include "platform/accessibility/ChangeTracker.h"

#include <algorithm>

#include "platform/accessibility/AccessibleObjects.h"
#include "platform/accessibility/AccessibleView.h"
#include "platform/accessibility/AtspiEvents.h"
#include "platform/accessibility/AtspiVocabulary.h"
#include "platform/accessibility/BusText.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowManager.h"

namespace {

// The states whose changes are announced; focus and activation have events
// of their own.
const uint32_t kAnnounced[] = {
    AtspiVocabulary::StateChecked,  AtspiVocabulary::StateEnabled,  AtspiVocabulary::StateSensitive,
    AtspiVocabulary::StateSelected, AtspiVocabulary::StateShowing,  AtspiVocabulary::StateVisible,
    AtspiVocabulary::StatePressed,  AtspiVocabulary::StateEditable, AtspiVocabulary::StateModal,
};

}  // namespace

// A remembered pointer may no longer name a window. Every dereference of a recorded window is
// guarded by this check against the window manager.
bool ChangeTracker::Alive(const CWnd* wnd) const { return wnd && WindowManager::Instance().Exists(wnd); }

// Caret and selection are converted against the framework text, not the bus copy, because they are
// byte positions into it. CompareItems relies on children listing window children first, then one
// path per item.
ChangeTracker::Snapshot ChangeTracker::Take(const AccessibleNode& node) {
    Snapshot snapshot;
    const AccessibleView::Info info = AccessibleView::Of(node);
    snapshot.name = BusText::ToBus(info.name);
    snapshot.description = BusText::ToBus(info.description);
    snapshot.states = info.states;
    snapshot.hasText = info.hasText;
    if (info.hasText) {
        snapshot.text = BusText::ToBus(info.text);
        snapshot.caret = BusText::OffsetOfPosition(info.text, info.caret);
        snapshot.selectionStart = BusText::OffsetOfPosition(info.text, info.selectionStart);
        snapshot.selectionEnd = BusText::OffsetOfPosition(info.text, info.selectionEnd);
    }
    for (const AccessibleNode& child : AccessibleView::Children(node))
        snapshot.children.push_back(m_objects.PathOf(child));
    for (const AccessibleView::Info& item : AccessibleView::ItemsOf(node)) {
        snapshot.itemNames.push_back(BusText::ToBus(item.name));
        snapshot.itemStates.push_back(item.states);
    }
    return snapshot;
}

void ChangeTracker::Remember(CWnd* wnd) {
    // Index -1 stands for the window itself. Item i of a window is AccessibleNode{wnd, i}.
    if (Alive(wnd)) m_snapshots[wnd] = Take(AccessibleNode{wnd, -1});
}

// wnd must not be null. A top-level window is also a child of the application, so the
// application's child list is rechecked too.
void ChangeTracker::Changed(CWnd* wnd) {
    m_changed.insert(wnd);
    if (wnd->IsTopLevel()) m_applicationChanged = true;
}

void ChangeTracker::Created(CWnd* wnd) {
    // A new window changes its parent's child list. A window with no parent is a child of the
    // application.
    if (CWnd* parent = wnd->GetParent())
        m_changed.insert(parent);
    else
        m_applicationChanged = true;
}

void ChangeTracker::Destroyed(CWnd* wnd) {
    // Created marks the parent or the application as changed, so wnd must still answer GetParent.
    // Everything kept for wnd is then dropped, so Flush never visits it.
    Created(wnd);
    m_changed.erase(wnd);
    m_stale.erase(wnd);
    m_snapshots.erase(wnd);
    m_objects.Forget(wnd);
}

void ChangeTracker::Replaced(CWnd* previous, CWnd* replacement) {
    // The snapshot, set membership and pending moves pass to the replacement. The next Flush then
    // compares it against how the previous window looked.
    auto snapshot = m_snapshots.find(previous);
    if (snapshot != m_snapshots.end()) {
        m_snapshots[replacement] = snapshot->second;
        m_snapshots.erase(previous);
    }
    if (m_changed.erase(previous)) m_changed.insert(replacement);
    if (m_stale.erase(previous)) m_stale.insert(replacement);
    for (Move& move : m_moves) {
        if (move.from == previous) move.from = replacement;
        if (move.to == previous) move.to = replacement;
    }
    m_objects.Replace(previous, replacement);
}

// Focus and activation changes are only queued here. They are announced in the next Flush with
// listeners.
void ChangeTracker::FocusMoved(CWnd* lost, CWnd* gained) { m_moves.push_back(Move{true, lost, gained}); }

void ChangeTracker::ActivationMoved(CWnd* deactivated, CWnd* activated) {
    m_moves.push_back(Move{false, deactivated, activated});
}

void ChangeTracker::Flush() {
    if (!m_events.AnyoneListens()) {
        // Nobody hears of changes, so nothing is compared; what changed is
        // looked at afresh once someone listens (CatchUp).
        m_stale.insert(m_changed.begin(), m_changed.end());
        m_changed.clear();
        m_moves.clear();
        m_applicationTaken = false;
        m_applicationChanged = false;
        return;
    }
    // Queued moves are taken out and cleared, since a moved-from vector's contents are
    // unspecified. The same is done at 597 and 613.
    std::vector<Move> moves = std::move(m_moves);
    m_moves.clear();
    // A reader hears of the window that became active before the control
    // in it that got the focus, whatever order they changed in.
    std::stable_partition(moves.begin(), moves.end(), [](const Move& move) { return !move.focus; });
    for (const Move& move : moves) AnnounceMove(move);

    // The first Flush with listeners takes the application snapshot without comparing. Existing
    // top-level windows are therefore not announced as added.
    if (m_applicationChanged || !m_applicationTaken) {
        const Snapshot now = Take(AccessibleNode{});
        if (m_applicationTaken) CompareChildren(AccessibleNode{}, m_application.children, now.children);
        m_application = now;
        m_applicationTaken = true;
        m_applicationChanged = false;
    }
    // The set is copied out and cleared. A window reported changed while this loop runs then waits
    // for the next Flush instead of altering the set being iterated.
    const std::unordered_set<CWnd*> changed = std::move(m_changed);
    m_changed.clear();
    for (CWnd* wnd : changed) {
        if (!Alive(wnd) || !m_objects.IsKnown(wnd)) continue;
        auto before = m_snapshots.find(wnd);
        const Snapshot now = Take(AccessibleNode{wnd, -1});
        // A window with no earlier snapshot gets one, but raises no events this time.
        if (before != m_snapshots.end()) {
            // old is a copy, so it stays valid even if m_snapshots changes while Compare raises
            // events.
            const Snapshot old = before->second;
            Compare(AccessibleNode{wnd, -1}, old, now);
        }
        // Aliveness is checked again after Compare, so a window gone by then keeps no snapshot.
        if (Alive(wnd)) m_snapshots[wnd] = now;
    }
}

void ChangeTracker::CatchUp() {
    if (m_stale.empty() || !m_events.AnyoneListens()) return;
    const std::unordered_set<CWnd*> stale = std::move(m_stale);
    m_stale.clear();
    // Snapshots are refreshed without events. Windows also in m_changed are left for Flush, which
    // compares them against the snapshot already held.
    for (CWnd* wnd : stale)
        if (Alive(wnd) && m_objects.IsKnown(wnd) && !m_changed.count(wnd))
            m_snapshots[wnd] = Take(AccessibleNode{wnd, -1});
}

void ChangeTracker::AnnounceMove(const Move& move) {
    if (move.focus) {
        // Focus loss is announced only for windows that have an object path. Focus gain goes to
        // the focused node inside move.to, which may be an item, through AnnounceFocus.
        if (Alive(move.from) && m_objects.IsKnown(move.from))
            m_events.StateChanged(AccessibleNode{move.from, -1}, "focused", false);
        if (Alive(move.to)) AnnounceFocus(AccessibleView::FocusedNodeOf(move.to));
        return;
    }
    if (Alive(move.from)) {
        m_events.StateChanged(AccessibleNode{move.from, -1}, "active", false);
        m_events.WindowEvent(AccessibleNode{move.from, -1}, "Deactivate", BusText::ToBus(move.from->GetWindowText()));
    }
    if (Alive(move.to)) {
        m_events.StateChanged(AccessibleNode{move.to, -1}, "active", true);
        m_events.WindowEvent(AccessibleNode{move.to, -1}, "Activate", BusText::ToBus(move.to->GetWindowText()));
    }
}

void ChangeTracker::AnnounceFocus(const AccessibleNode& node) {
    // Repeats are dropped. If a FocusMoved and an item's focused-state change both point at the
    // same node, it is announced once.
    if (node == m_lastFocus) return;
    m_lastFocus = node;
    m_events.StateChanged(node, "focused", true);
    m_events.Focused(node);
}

void ChangeTracker::Compare(const AccessibleNode& node, const Snapshot& before, const Snapshot& now) {
    if (before.name != now.name) m_events.NameChanged(node, now.name);
    if (before.description != now.description) m_events.DescriptionChanged(node, now.description);
    CompareStates(node, before.states, now.states, false);
    // Text is compared only when both snapshots carry text. A window that gains or loses text
    // raises no text events.
    if (before.hasText && now.hasText) CompareText(node, before, now);
    CompareItems(node, before, now);
}

void ChangeTracker::CompareStates(const AccessibleNode& node, uint64_t before, uint64_t now, bool announceFocus) {
    // Only states in kAnnounced are compared, and each of them has a name in StateName. Focus is
    // announced only when gained, and only if announceFocus asks for it.
    for (uint32_t state : kAnnounced) {
        const bool was = (before & AtspiVocabulary::StateBit(state)) != 0,
                   is = (now & AtspiVocabulary::StateBit(state)) != 0;
        if (was != is) m_events.StateChanged(node, AtspiVocabulary::StateName(state), is);
    }
    const uint64_t focused = AtspiVocabulary::StateBit(AtspiVocabulary::StateFocused);
    if (announceFocus && !(before & focused) && (now & focused)) AnnounceFocus(node);
}

// Finds the common prefix and suffix in characters. For "cat" to "cart": prefix 2, suffix 1,
// removed 0, added 1, giving TextInserted at 2 with "r". The suffix is bounded by size minus
// prefix, so the two never overlap.
void ChangeTracker::CompareText(const AccessibleNode& node, const Snapshot& before, const Snapshot& now) {
    if (before.text != now.text) {
        const std::vector<std::string> old = BusText::Characters(before.text);
        const std::vector<std::string> current = BusText::Characters(now.text);
        size_t prefix = 0;
        while (prefix < old.size() && prefix < current.size() && old[prefix] == current[prefix]) ++prefix;
        size_t suffix = 0;
        while (suffix < old.size() - prefix && suffix < current.size() - prefix &&
               old[old.size() - 1 - suffix] == current[current.size() - 1 - suffix])
            ++suffix;
        auto join = [](const std::vector<std::string>& characters, size_t from, size_t to) {
            std::string text;
            for (size_t i = from; i < to; ++i) text += characters[i];
            return text;
        };
        const size_t removed = old.size() - prefix - suffix, added = current.size() - prefix - suffix;
        // A replacement reads as a deletion, then an insertion at the same offset. "cat" to "cut"
        // gives delete "a" at 1, then insert "u" at 1.
        if (removed) m_events.TextDeleted(node, int(prefix), int(removed), join(old, prefix, prefix + removed));
        if (added) m_events.TextInserted(node, int(prefix), int(added), join(current, prefix, prefix + added));
    }
    if (before.caret != now.caret) m_events.CaretMoved(node, now.caret);
    if (before.selectionStart != now.selectionStart || before.selectionEnd != now.selectionEnd)
        m_events.TextSelectionChanged(node);
}

void ChangeTracker::CompareChildren(const AccessibleNode& node, const std::vector<std::string>& before,
                                    const std::vector<std::string>& now) {
    // Children are matched by path, not position, so a child that only moves raises nothing.
    // Removals go from the last index down with the old indices, so each lower index still holds
    // after the ones above are removed.
    for (size_t i = before.size(); i-- > 0;)
        if (std::find(now.begin(), now.end(), before[i]) == now.end()) m_events.ChildRemoved(node, int(i), before[i]);
    for (size_t i = 0; i < now.size(); ++i) {
        if (std::find(before.begin(), before.end(), now[i]) != before.end()) continue;
        m_events.ChildAdded(node, int(i), now[i]);
        AccessibleNode child;
        // An added child of the application is a top-level window. It also gets a window "Create"
        // event with its title.
        if (node.IsApplication() && m_objects.Find(now[i], child))
            m_events.WindowEvent(child, "Create", BusText::ToBus(child.wnd->GetWindowText()));
    }
}

void ChangeTracker::CompareItems(const AccessibleNode& node, const Snapshot& before, const Snapshot& now) {
    // The item entries are the last itemNames.size() paths of children. Only the window children
    // before them are diffed by path.
    const size_t windowsBefore = before.children.size() - before.itemNames.size();
    const size_t windowsNow = now.children.size() - now.itemNames.size();
    const std::vector<std::string> childWindowsBefore(before.children.begin(),
                                                      before.children.begin() + long(windowsBefore));
    const std::vector<std::string> childWindowsNow(now.children.begin(), now.children.begin() + long(windowsNow));
    CompareChildren(node, childWindowsBefore, childWindowsNow);
    // Any difference in item names replaces all items: every old item is removed, then every new
    // one is added, with no per-item diff.
    if (before.itemNames != now.itemNames) {
        // New entries (a folder listed afresh): the old ones go, the new come.
        for (size_t i = before.itemNames.size(); i-- > 0;)
            m_events.ChildRemoved(node, int(windowsBefore + i), before.children[windowsBefore + i]);
        for (size_t i = 0; i < now.itemNames.size(); ++i)
            m_events.ChildAdded(node, int(windowsNow + i), now.children[windowsNow + i]);
        return;
    }
    // Equal name lists mean equal state lists too, since Take pushes names and states together.
    // Item focus is announced only where the keyboard can be: the focused window, or a top-level
    // one.
    const bool keyboardHere = CWnd::GetFocus() == node.wnd || node.wnd->IsTopLevel();
    bool selectionChanged = false;
    for (size_t i = 0; i < now.itemStates.size(); ++i) {
        CompareStates(AccessibleNode{node.wnd, int(i)}, before.itemStates[i], now.itemStates[i], keyboardHere);
        // XOR leaves the bits that differ. Any number of items changing selection gives a single
        // SelectionChanged for the window.
        if ((before.itemStates[i] ^ now.itemStates[i]) & AtspiVocabulary::StateBit(AtspiVocabulary::StateSelected))
            selectionChanged = true;
    }
    if (selectionChanged) m_events.SelectionChanged(node);
}
