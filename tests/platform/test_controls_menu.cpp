/*
 * Tests CMenu bookkeeping without opening any window. It covers adding, inserting and replacing
 * items, removing them by position or by command, and the state flags. It also covers submenus
 * reached through popup items, the data of owner-drawn items, copying text into a short buffer,
 * and handle lifetime through MenuTable. Each test builds its own menus, and handles are shared
 * only by detaching them from one CMenu and placing them in another as popup items.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/menu/CMenu.h"

namespace {

TEST(MenuItems, AppendInsertModifyAndRemove) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 10, "Open"));
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 30, "Close"));
    // With MF_BYCOMMAND the new item goes in front of the item whose command is 30, which gives
    // the order 10, separator, 20, 30.
    EXPECT_TRUE(menu.InsertMenu(30, MF_BYCOMMAND | MF_STRING, 20, "Save"));
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.GetMenuItemID(0), 10u);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);  // separator
    EXPECT_EQ(menu.GetMenuItemID(2), 20u);
    EXPECT_EQ(menu.GetMenuItemID(3), 30u);
    // A position past the end reports UINT(-1).
    EXPECT_EQ(menu.GetMenuItemID(4), UINT(-1));

    EXPECT_TRUE(menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, 11, "Open..."));
    std::string text;
    // The 7 is the length of "Open..." found under the new id 11, which shows that ModifyMenu
    // replaced both the id and the text.
    EXPECT_EQ(menu.GetMenuString(11, text, MF_BYCOMMAND), 7);
    EXPECT_EQ(text, "Open...");

    EXPECT_TRUE(menu.RemoveMenu(1, MF_BYPOSITION));
    // An unknown command removes nothing. Only the separator went, so the count drops from 4 to 3.
    EXPECT_FALSE(menu.RemoveMenu(99, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuItemCount(), 3u);
}

TEST(MenuItems, StatesFollowEnableAndCheck) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 5, "Item");
    // EnableMenuItem and CheckMenuItem return the state the item had before, so the first calls
    // report enabled and unchecked.
    EXPECT_EQ(menu.EnableMenuItem(5, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(menu.CheckMenuItem(5, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu.GetMenuState(5, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
    EXPECT_EQ(menu.EnableMenuItem(5, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(5, MF_BYCOMMAND), MF_CHECKED);
    // A command not in the menu reports UINT(-1).
    EXPECT_EQ(menu.EnableMenuItem(6, MF_BYCOMMAND), UINT(-1));
}

TEST(MenuItems, CommandsAreFoundInSubmenusAndDeleteDestroysThem) {
    CMenu menu, sub;
    menu.CreatePopupMenu();
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 42, "Deep");
    // After Detach, `sub` no longer holds the handle, and the popup item becomes the only holder.
    HMENU subHandle = sub.Detach();
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), "More"));
    // A popup item has no command id of its own.
    EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1));
    EXPECT_EQ(menu.GetSubMenu(0), subHandle);
    // The state of a popup item carries the submenu's item count in the high byte: one item gives
    // 1 << 8.
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION), MF_POPUP | (1u << 8));
    // Command 42 is found through the submenu, and its earlier unchecked state is 0.
    EXPECT_EQ(menu.CheckMenuItem(42, MF_BYCOMMAND | MF_CHECKED), 0u);

    // Deleting the popup item also destroys its submenu, so the handle leaves MenuTable.
    EXPECT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
    EXPECT_FALSE(MenuTable::Exists(subHandle));
}

TEST(MenuItems, RefusesPopupsThatDoNotExistOrHoldThemselves) {
    CMenu menu;
    menu.CreatePopupMenu();
    // A value that is not a known menu handle is refused.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 0xDEAD, "Ghost"));
    // A menu cannot be its own popup, and neither refused call adds an item.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu.m_hMenu), "Self"));
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
}

TEST(MenuItems, CycleOfPopupsDoesNotHangLookupsOrDestruction) {
    CMenu a, b;
    a.CreatePopupMenu();
    b.CreatePopupMenu();
    ASSERT_TRUE(a.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(b.m_hMenu), "B"));
    ASSERT_TRUE(b.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(a.m_hMenu), "A"));
    // The search for a missing command must stop even though a holds b and b holds a.
    EXPECT_EQ(a.GetMenuState(77, MF_BYCOMMAND), UINT(-1));
    // b is detached so that only destroying a frees it. That destruction reaches b through the
    // popup item and must not loop around the cycle.
    HMENU bHandle = b.Detach();
    EXPECT_TRUE(a.DestroyMenu());
    EXPECT_FALSE(MenuTable::Exists(bHandle));
}

TEST(MenuItems, OwnerDrawnItemsKeepTheirDataValue) {
    CMenu menu;
    menu.CreatePopupMenu();
    static int marker;
    // With MF_OWNERDRAW the string argument carries the item's data pointer, not text.
    menu.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<const char*>(&marker));
    MENUITEMINFO info{};
    info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
    // TRUE selects the item by position, here position 0.
    ASSERT_TRUE(menu.GetMenuItemInfo(0, &info, TRUE));
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&marker));
    EXPECT_EQ(info.fType, MF_OWNERDRAW);
    EXPECT_EQ(info.wID, 7u);
}

TEST(MenuItems, ItemInfoTextIsCutToTheBuffer) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "Properties");
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    MENUITEMINFO info{};
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = sizeof buffer;
    // Only one item exists, at position 0, so the 1 here finds it by command.
    ASSERT_TRUE(menu.GetMenuItemInfo(1, &info));
    // A 5-byte buffer takes 4 characters plus the terminator, while cch reports the full length of
    // 10.
    EXPECT_STREQ(buffer, "Prop");
    EXPECT_EQ(info.cch, 10u);
}

TEST(MenuItems, DestroyedHandlesAreNeverReachedAgain) {
    CMenu menu;
    menu.CreatePopupMenu();
    HMENU handle = menu.m_hMenu;
    // The handle maps back to the CMenu that created it until the menu is destroyed.
    EXPECT_EQ(CMenu::FromHandlePermanent(handle), &menu);
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_EQ(CMenu::FromHandlePermanent(handle), nullptr);
    CMenu again;
    // A destroyed handle cannot be attached again, so `again` stays empty and its count is
    // UINT(-1).
    EXPECT_FALSE(again.Attach(handle));
    EXPECT_EQ(again.GetMenuItemCount(), UINT(-1));
}

}  // namespace
