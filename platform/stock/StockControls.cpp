// The window kinds of the stock controls, and the message box window, made
// known to the framework so that dialog templates and message boxes use them.

#include "platform/stock/CButton.h"
#include "platform/stock/CEdit.h"
#include "platform/stock/CStatic.h"
#include "platform/stock/CTabCtrl.h"
#include "platform/stock/CToolTipCtrl.h"
#include "platform/stock/MessageBoxWindow.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/WindowClassRegistry.h"

void RegisterStockControls() {
    WindowClassRegistry::Register("Button", []() -> CWnd* { return new CButton; });
    WindowClassRegistry::Register("Static", []() -> CWnd* { return new CStatic; });
    WindowClassRegistry::Register("Edit", []() -> CWnd* { return new CEdit; });
    WindowClassRegistry::Register("SysTabControl32", []() -> CWnd* { return new CTabCtrl; });
    WindowClassRegistry::Register("tooltips_class32", []() -> CWnd* { return new CToolTipCtrl; });
    MessageBoxService::SetWindowFactory(&MessageBoxWindow::Make);
}
