#pragma once

#include "platform/window/CDialog.h"

// The About box: dialog 1011 as it stands.
class CAboutaDlg : public CDialog {
public:
    explicit CAboutaDlg(CWnd* parent = nullptr);
};
