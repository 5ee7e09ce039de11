/*
 * Gives each window a bus path the first time a reference to it is handed out, and maps paths back
 * to nodes. The two maps are kept as exact inverses: a number lives in both or in neither. Numbers
 * start at 1 and come only from m_next, which only grows, so a forgotten window's number is never
 * handed out again. Replace moves a number to a new object, so paths that clients already hold
 * stay valid.
 */
#include "platform/accessibility/AccessibleObjects.h"

#include <cstdlib>
#include <cstring>

#include "platform/accessibility/AccessibleView.h"

std::string AccessibleObjects::PathOf(const AccessibleNode& node) {
    if (node.IsApplication()) return kRootPath;
    auto known = m_numbers.find(node.wnd);
    uint32_t number = 0;
    if (known != m_numbers.end()) {
        number = known->second;
    } else {
        // The maps are filled before the callback runs, so the callback can already look the
        // window up with IsKnown or KnownPathOf.
        number = m_next++;
        m_numbers[node.wnd] = number;
        m_windows[number] = node.wnd;
        if (m_firstReference) m_firstReference(node.wnd);
    }
    // Window 3 gives ".../accessible/3", and its item 2 gives ".../accessible/3_2".
    std::string path = std::string(kPathPrefix) + "/" + std::to_string(number);
    if (node.IsItem()) path += "_" + std::to_string(node.item);
    return path;
}

std::string AccessibleObjects::KnownPathOf(const CWnd* wnd) const {
    auto known = m_numbers.find(wnd);
    if (known == m_numbers.end()) return std::string();
    return std::string(kPathPrefix) + "/" + std::to_string(known->second);
}

bool AccessibleObjects::Find(const std::string& path, AccessibleNode& node) const {
    if (path == kRootPath) {
        node = AccessibleNode{};
        return true;
    }
    const std::string prefix = std::string(kPathPrefix) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    const char* text = path.c_str() + prefix.size();
    char* end = nullptr;
    // The text after the prefix must be a number, optionally "_" and an index from 0 to 1000000,
    // and nothing more: "3_2" is accepted, "3_" and "3x" are not.
    const unsigned long number = std::strtoul(text, &end, 10);
    if (end == text) return false;
    int item = -1;
    if (*end == '_') {
        const char* itemText = end + 1;
        const long index = std::strtol(itemText, &end, 10);
        if (end == itemText || index < 0 || index > 1000000) return false;
        item = int(index);
    }
    if (*end != '\0') return false;
    auto window = m_windows.find(uint32_t(number));
    if (window == m_windows.end()) return false;
    node = AccessibleNode{window->second, item};
    // The item must still exist in the window's current description: "3_2" fails when window 3 now
    // describes only two items.
    return item < 0 || size_t(item) < AccessibleView::Describe(node.wnd).items.size();
}

std::vector<CWnd*> AccessibleObjects::KnownWindows() const {
    std::vector<CWnd*> windows;
    // Order follows the unordered map, so it is unspecified.
    for (const auto& entry : m_windows) windows.push_back(entry.second);
    return windows;
}

void AccessibleObjects::Forget(const CWnd* wnd) {
    auto known = m_numbers.find(wnd);
    if (known == m_numbers.end()) return;
    m_windows.erase(known->second);
    m_numbers.erase(known);
}

void AccessibleObjects::Replace(CWnd* previous, CWnd* replacement) {
    auto known = m_numbers.find(previous);
    if (known == m_numbers.end()) return;
    const uint32_t number = known->second;
    m_numbers.erase(known);
    m_numbers[replacement] = number;
    m_windows[number] = replacement;
}
