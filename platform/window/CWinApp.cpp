/*
 * Keeps a list of live application objects: each constructor appends itself, each destructor
 * removes itself, and AfxGetApp returns the last entry still in the list.
 */
#include "platform/window/CWinApp.h"

#include <algorithm>
#include <vector>

#include "platform/window/CWnd.h"

namespace {

std::vector<CWinApp*>& Applications() {
    // The list is allocated once and never freed, so it still exists whenever a destructor removes
    // its entry.
    static std::vector<CWinApp*>* apps = new std::vector<CWinApp*>();
    return *apps;
}

}  // namespace

CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName ? lpszAppName : "") {
    Applications().push_back(this);
}

CWinApp::~CWinApp() {
    auto& apps = Applications();
    apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
}

CWinApp* AfxGetApp() {
    const auto& apps = Applications();
    return apps.empty() ? nullptr : apps.back();
}
