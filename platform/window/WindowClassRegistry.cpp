/*
 * Maps window class names to factories, running RegisterStockControls once before the first
 * lookup.
 */
#include "platform/window/WindowClassRegistry.h"

#include <map>

#include "platform/window/CWnd.h"

namespace {

std::map<std::string, WindowClassRegistry::Factory>& Factories() {
    static std::map<std::string, WindowClassRegistry::Factory> factories;
    return factories;
}

void EnsureStockControls() {
    static bool registered = false;
    if (registered) return;
    // The flag is set before the call, so a lookup made from within RegisterStockControls does not
    // run it a second time.
    registered = true;
    RegisterStockControls();
}

}  // namespace

void WindowClassRegistry::Register(const std::string& className, Factory factory) {
    if (factory) Factories()[className] = factory;
}

CWnd* WindowClassRegistry::CreateObject(const std::string& className) {
    EnsureStockControls();
    const auto it = Factories().find(className);
    if (it != Factories().end()) {
        // A factory that returns null, like an unknown name, yields a plain CWnd, so CreateObject
        // never returns null.
        if (CWnd* wnd = it->second()) return wnd;
    }
    return new CWnd();
}

bool WindowClassRegistry::IsRegistered(const std::string& className) {
    EnsureStockControls();
    return Factories().count(className) != 0;
}
