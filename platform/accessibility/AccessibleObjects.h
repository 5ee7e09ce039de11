#pragma once

// The object paths under which the nodes are known on the bus. A window
// gets a number the first time a reference to it is handed out and keeps it
// for its life (also when a new object takes its place); its items are
// "<number>_<index>". The application is ".../root".

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/accessibility/AccessibleNode.h"

class AccessibleObjects {
public:
    static constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
    static constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

    // Told of each window the first time it gets its number.
    void OnFirstReference(std::function<void(CWnd*)> callback) { m_firstReference = std::move(callback); }

    std::string PathOf(const AccessibleNode& node);
    // The path a window has now, without giving it one; empty when none.
    std::string KnownPathOf(const CWnd* wnd) const;
    // False for paths of nodes that are gone or never were.
    bool Find(const std::string& path, AccessibleNode& node) const;
    bool IsKnown(const CWnd* wnd) const { return m_numbers.count(wnd) != 0; }
    std::vector<CWnd*> KnownWindows() const;
    void Forget(const CWnd* wnd);
    void Replace(CWnd* previous, CWnd* replacement);

private:
    std::unordered_map<const CWnd*, uint32_t> m_numbers;
    std::unordered_map<uint32_t, CWnd*> m_windows;
    uint32_t m_next = 1;
    std::function<void(CWnd*)> m_firstReference;
};
