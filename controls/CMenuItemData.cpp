/*
 * Converts the item's wide text to and from ANSI through SystemInfo.
 */
#include "controls/CMenuItemData.h"

#include "platform/system/SystemInfo.h"

void CMenuItemData::SetAnsiText(const std::string& ansi) { text = SystemInfo::AnsiToWide(ansi); }

std::string CMenuItemData::GetAnsiText() const { return SystemInfo::WideToAnsi(text); }
