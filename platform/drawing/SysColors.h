#pragma once

#include "platform/GdiDefs.h"
#include "platform/drawing/CBrush.h"

// The classic scheme's system colours (COLOR_*); 0 for unknown numbers.
COLORREF GetSysColor(int index);
// A shared solid brush of a system colour; never deleted by the caller.
CBrush* GetSysColorBrush(int index);
