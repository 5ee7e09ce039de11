/*
 * Builds the screen reader's picture of a node from the description the window gives of itself,
 * asked for afresh on each call and never cached. It adds what the framework knows of every window
 * (enabled, visible, showing, focus, active), names a blank control after a visible label just
 * before it among its siblings, and relates the two in both directions. Children of a window are
 * its child windows and then its items, and IndexInParent, OfChildren and the bus paths all rely
 * on that order. ScreenRect moves rectangles from the framework's coordinates to where the desktop
 * really put the top-level window.
 */
#include "platform/accessibility/AccessibleView.h"

#include <algorithm>
#include <cerrno>

#include "platform/TextHelper.h"
#include "platform/accessibility/AtspiVocabulary.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowManager.h"

namespace {

std::string Trimmed(const std::string& text) { return TextHelper::Trim(text, " \t\r\n"); }

// Kinds whose name, when they have no text of their own, is the label
// before them, as a reader expects of a field after its prompt.
bool TakesNameFromLabel(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Text:
        case AccessibleRole::List:
        case AccessibleRole::PageTabList:
        case AccessibleRole::PushButton:
        case AccessibleRole::CheckBox:
        case AccessibleRole::RadioButton: return true;
        default: return false;
    }
}

// A label names the control after it; an edit is also named by the radio
// button or check box before it that it belongs to.
bool CanName(AccessibleRole labelRole, AccessibleRole controlRole) {
    if (labelRole == AccessibleRole::Label) return true;
    return controlRole == AccessibleRole::Text &&
           (labelRole == AccessibleRole::RadioButton || labelRole == AccessibleRole::CheckBox);
}

// The neighbour of wnd among its parent's children, step positions away (-1 before, +1 after).
// Gives null for a window without a parent, one not in its parent's list, or a position off either
// end: with siblings [a, b, c], a at -1 or c at +1 gives null.
CWnd* SiblingAt(const CWnd* wnd, int step) {
    const CWnd* parent = wnd->GetParent();
    if (!parent) return nullptr;
    const std::vector<CWnd*>& siblings = parent->GetChildren();
    const auto at = std::find(siblings.begin(), siblings.end(), wnd);
    if (at == siblings.end()) return nullptr;
    const long index = long(at - siblings.begin()) + step;
    return index >= 0 && index < long(siblings.size()) ? siblings[size_t(index)] : nullptr;
}

}  // namespace

AccessibleDescription AccessibleView::Describe(const CWnd* wnd) {
    AccessibleDescription description;
    // A null window yields the default description.
    if (wnd) wnd->DescribeForAccessibility(description);
    return description;
}

CWnd* AccessibleView::LabelOf(const CWnd* wnd) {
    const AccessibleDescription own = Describe(wnd);
    // Only a control whose own name is empty after trimming, and whose role takes a label, looks
    // for one: an edit named "  " after a label "Name:" is named "Name:".
    if (!Trimmed(own.name).empty() || !TakesNameFromLabel(own.role)) return nullptr;
    CWnd* before = SiblingAt(wnd, -1);
    // A label that is never shown names nothing.
    if (!before || !(before->GetStyle() & WS_VISIBLE)) return nullptr;
    const AccessibleDescription label = Describe(before);
    // The label must also have a role that can name this control and a name that is not blank.
    return CanName(label.role, own.role) && !Trimmed(label.name).empty() ? before : nullptr;
}

CWnd* AccessibleView::ControlLabelledBy(const CWnd* label) {
    CWnd* after = SiblingAt(label, 1);
    // Built on LabelOf, so the label-for relation holds exactly when the control's labelled-by
    // relation points back to this label.
    return after && LabelOf(after) == label ? after : nullptr;
}

std::vector<CWnd*> AccessibleView::TopLevelWindows() {
    std::vector<CWnd*> windows;
    // Hidden top-level windows are left out here, though Parent still gives the application for
    // them.
    for (CWnd* top : WindowManager::Instance().TopLevels())
        if (top->IsWindowVisible()) windows.push_back(top);
    return windows;
}

std::vector<AccessibleNode> AccessibleView::Children(const AccessibleNode& node) {
    std::vector<AccessibleNode> children;
    if (node.IsApplication()) {
        for (CWnd* top : TopLevelWindows()) children.push_back(AccessibleNode{top, -1});
        return children;
    }
    if (node.IsItem()) return children;
    // Child windows are listed whether or not they are visible; items follow with indices 0 to
    // n-1, and items themselves have no children.
    for (CWnd* child : node.wnd->GetChildren()) children.push_back(AccessibleNode{child, -1});
    const size_t items = Describe(node.wnd).items.size();
    for (size_t i = 0; i < items; ++i) children.push_back(AccessibleNode{node.wnd, int(i)});
    return children;
}

AccessibleNode AccessibleView::Parent(const AccessibleNode& node) {
    if (node.IsApplication()) return node;
    if (node.IsItem()) return AccessibleNode{node.wnd, -1};
    // A top-level window's parent is null, which is the application node.
    return AccessibleNode{node.wnd->GetParent(), -1};
}

int AccessibleView::IndexInParent(const AccessibleNode& node) {
    if (node.IsApplication()) return -1;
    // Walks the parent's whole list. For a window with two child windows and three items, item 1
    // is at 2 + 1 = 3. A hidden top-level window is not among the application's children and gets
    // -1.
    const std::vector<AccessibleNode> siblings = Children(Parent(node));
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    return at == siblings.end() ? -1 : int(at - siblings.begin());
}

AccessibleNode AccessibleView::FocusedNodeOf(CWnd* wnd) {
    const AccessibleDescription description = Describe(wnd);
    // The first item flagged Focused wins; with none, the window itself holds the keyboard.
    for (size_t i = 0; i < description.items.size(); ++i)
        if (description.items[i].states & AccessibleDescription::Focused) return AccessibleNode{wnd, int(i)};
    return AccessibleNode{wnd, -1};
}

// The short program name glibc keeps from how the program was invoked.
std::string AccessibleView::ApplicationName() { return program_invocation_short_name; }

AccessibleView::Info AccessibleView::OfApplication() {
    Info info;
    info.role = AtspiVocabulary::RoleApplication;
    info.name = ApplicationName();
    return info;
}

void AccessibleView::AddWindowStates(const CWnd* wnd, Info& info) {
    // Enabled windows are reported both enabled and sensitive. Visible comes from the window's own
    // style bit, and showing from IsWindowVisible.
    if (wnd->IsWindowEnabled())
        info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateEnabled) |
                       AtspiVocabulary::StateBit(AtspiVocabulary::StateSensitive);
    if (wnd->GetStyle() & WS_VISIBLE) info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateVisible);
    if (wnd->IsWindowVisible()) info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateShowing);
    if (CWnd::GetFocus() == wnd) info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateFocused);
    // Active is given only to a top-level window that the window manager reports as active.
    if (wnd->IsTopLevel() && WindowManager::Instance().Active() == wnd)
        info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateActive);
}

AccessibleView::Info AccessibleView::OfItem(const AccessibleNode& node) {
    const AccessibleDescription owner = Describe(node.wnd);
    // An index past the current items yields an empty Info, with role 0 and no states.
    if (node.item >= int(owner.items.size())) return Info();
    return OfItem(node.wnd, owner.items[size_t(node.item)]);
}

AccessibleView::Info AccessibleView::OfItem(const CWnd* owner, const AccessibleDescription::Item& item) {
    Info info;
    info.role = AtspiVocabulary::RoleOf(item.role);
    info.name = Trimmed(item.name);
    info.actions = item.actions;
    info.states = AtspiVocabulary::StatesOf(item.states);
    // An item is enabled only when both its owner is enabled and the item is not marked Disabled.
    if (owner->IsWindowEnabled() && !(item.states & AccessibleDescription::Disabled))
        info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateEnabled) |
                       AtspiVocabulary::StateBit(AtspiVocabulary::StateSensitive);
    // A Hidden item gets neither visible nor showing; otherwise it takes both from its owner.
    if (!(item.states & AccessibleDescription::Hidden)) {
        if (owner->GetStyle() & WS_VISIBLE) info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateVisible);
        if (owner->IsWindowVisible()) info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateShowing);
    }
    return info;
}

AccessibleView::Info AccessibleView::Of(const AccessibleNode& node) {
    if (node.IsApplication()) return OfApplication();
    if (node.IsItem()) return OfItem(node);
    const AccessibleDescription description = Describe(node.wnd);
    Info info;
    info.role = AtspiVocabulary::RoleOf(description.role);
    info.name = Trimmed(description.name);
    info.description = description.description;
    info.actions = description.actions;
    info.states = AtspiVocabulary::StatesOf(description.states);
    AddWindowStates(node.wnd, info);
    // The label's name takes the place of the control's own, which LabelOf has already found
    // blank.
    if (CWnd* label = LabelOf(node.wnd)) {
        info.name = Trimmed(Describe(label).name);
        info.relations.push_back(Relation{AtspiVocabulary::RelationLabelledBy, AccessibleNode{label, -1}});
    }
    if (CWnd* control = ControlLabelledBy(node.wnd))
        info.relations.push_back(Relation{AtspiVocabulary::RelationLabelFor, AccessibleNode{control, -1}});
    if (description.hasText) {
        info.hasText = true;
        info.text = description.text;
        info.caret = description.caret;
        info.selectionStart = description.selectionStart;
        info.selectionEnd = description.selectionEnd;
        // Only windows with text get text fields and the selectable-text state.
        info.states |= AtspiVocabulary::StateBit(AtspiVocabulary::StateSelectableText);
    }
    return info;
}

std::vector<AccessibleView::Info> AccessibleView::ItemsOf(const AccessibleNode& node) {
    std::vector<AccessibleView::Info> items;
    if (node.IsApplication() || node.IsItem()) return items;
    // A single Describe call serves every item of the window.
    for (const AccessibleDescription::Item& item : Describe(node.wnd).items) items.push_back(OfItem(node.wnd, item));
    return items;
}

std::vector<AccessibleView::Info> AccessibleView::OfChildren(const AccessibleNode& node) {
    std::vector<Info> infos;
    for (const AccessibleNode& child : Children(node))
        if (!child.IsItem()) infos.push_back(Of(child));
    for (Info& item : ItemsOf(node)) infos.push_back(std::move(item));
    return infos;
}

CRect AccessibleView::ScreenRect(const AccessibleNode& node) {
    // The application has no place on the screen and gets an empty rectangle.
    if (node.IsApplication()) return CRect();
    CRect rect;
    if (node.IsItem()) {
        const AccessibleDescription owner = Describe(node.wnd);
        // An item's rectangle is given in its owner's client coordinates, so it goes through the
        // same ClientToScreen as a window's client area.
        if (node.item < int(owner.items.size())) rect = owner.items[size_t(node.item)].rect;
    } else {
        node.wnd->GetClientRect(&rect);
    }
    node.wnd->ClientToScreen(&rect);
    // The desktop may have put the window elsewhere than the framework did.
    const CWnd* top = node.wnd->GetTopLevelParent();
    CRect topRect;
    top->GetWindowRect(&topRect);
    const POINT framework{topRect.left, topRect.top};
    const POINT desktop = WindowManager::Instance().GetDriver().ClientOrigin(top->GetDriverWindow(), framework);
    // If the framework placed the top-level window at (100, 50) and the desktop reports (110, 80),
    // every rectangle moves by (10, 30).
    rect.OffsetRect(desktop.x - framework.x, desktop.y - framework.y);
    return rect;
}
