/*
 * Builds popup menus whose items are all owner-drawn, each backed by a CMenuItemData record that
 * the menu owns and whose address is handed to the window system as the item data. A menu is
 * filled from a template through LoadMenu and LoadItems, which create child COwnerDrawMenu objects
 * for popups and copy settings down to them, or item by item through AppendOwnedItem and
 * ModifyOwnedItem. Class-wide state in one function-local static holds the system report, the
 * style settings, every submenu handle any instance appended, and one image list whose images are
 * registered under command ids. The lookups FindRecord, IsOwnMenu, FindItemByCommand and
 * FindMnemonic walk this object's records and then its owned submenus.
 */
#include "controls/COwnerDrawMenu.h"

#include <algorithm>
#include <cstdlib>

#include "platform/WinUser.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/drawing/SysColors.h"
#include "platform/drawing/Utf8.h"
#include "platform/menu/MenuTemplate.h"

namespace {

// FindMnemonic searches at most this many characters of each item's text; longer texts are cut
// before lowercasing.
constexpr size_t kMnemonicTextLimit = 1024;
// The icons' size on the 96-dpi layout: the menus' own and the shared images'.
constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;
constexpr int kMaxSubMenuDepth = MenuTemplate::kMaxDepth;

// What every COwnerDrawMenu shares.
struct ClassState {
    // Set by ReadSystemReport; the constructor reads the report only while this is false, so
    // construction reads it at most once.
    bool reportRead = false;
    // The class from OsClassOf; it stays 1 until the report is read, which is also the value for
    // an unknown version.
    int osClass = 1;
    bool themeClassic = false;
    // Popup handles appended by any instance, for IsOwnerDrawnSubMenu; AppendRecord adds them and
    // DestroyMenu removes the ones its menu appended.
    std::vector<HMENU> allSubMenus;
    CImageList sharedImages;
    // Parallel to sharedImages: entry i is the command id of image i, so with wide XP padding an
    // id appears three times in a row (image, washed-out variant, shadow).
    std::vector<UINT_PTR> sharedImageIds;
    COwnerDrawMenu::StyleSettings settings;
};

// A function-local static, so the state is built on first use whatever the order of static
// construction.
ClassState& Shared() {
    static ClassState state;
    return state;
}

// Removes every copy of the handle; a handle that isn't listed leaves the list unchanged.
void Forget(std::vector<HMENU>& list, HMENU menu) {
    list.erase(std::remove(list.begin(), list.end(), menu), list.end());
}

// A bitmap scaled to w x h, for the shared list of one image size.
bool ScaledCopy(const CBitmap& source, int w, int h, CBitmap* copy) {
    // The copy is 32-bit whatever the source's depth.
    if (!copy->CreateBitmap(w, h, 1, 32, nullptr)) return false;
    const Surface& from = source.GetSurface();
    Surface& to = copy->GetSurface();
    // A source without pixels has nothing to sample, so the copy fails.
    if (from.Width() <= 0 || from.Height() <= 0) return false;
    // Nearest-neighbour sampling: destination column x reads source column x*srcW/w in 64-bit
    // arithmetic; e.g. a 32-wide source into w = 16 reads columns 0, 2, 4 ... 30.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            to.Row(y)[x] = from.At(int(int64_t(x) * from.Width() / w), int(int64_t(y) * from.Height() / h));
    return true;
}

// The companions of an image for the XP look: a slightly washed-out variant
// for resting items and a flat grey silhouette that gives hovered items
// their raised look.
Icon* Companion(const Icon& image, bool shadow) {
    // The returned copy is new; AddSharedImage adds it to the list and then passes it to
    // DestroyIcon.
    Icon* copy = new Icon(image);
    // Computed once for all pixels: the button shadow colour moved 40% of the way to white.
    const COLORREF shade = COwnerDrawMenu::LightenColour(GetSysColor(COLOR_BTNSHADOW), 0.4);
    for (int y = 0; y < copy->height; ++y)
        for (int x = 0; x < copy->width; ++x) {
            if (copy->mask.At(x, y) & 0xFFFFFF) continue;  // transparent
            const COLORREF c = Surface::ToColorRef(copy->colour.At(x, y));
            // Opaque pixels become the flat shade or their own colour 20% towards white; e.g. a
            // channel of 100 becomes int(100 + 0.2 * 155) = 131.
            copy->colour.Row(y)[x] = Surface::FromColorRef(shadow ? shade : COwnerDrawMenu::LightenColour(c, 0.2));
        }
    return copy;
}

}  // namespace

// The icon size is fixed here from the 96-dpi 16 x 15; submenus made by LoadItems get their
// parent's size through ShareSettingsWith instead.
COwnerDrawMenu::COwnerDrawMenu()
    : m_iconWidth(DisplayScale::Scale(kIconWidth)),
      m_iconHeight(DisplayScale::Scale(kIconHeight)) {
    if (!Shared().reportRead) ReadSystemReport();
}

// Going through DestroyMenu also takes this object's handles off the class-wide submenu list.
COwnerDrawMenu::~COwnerDrawMenu() { DestroyMenu(); }

// ---- class-wide state ----

void COwnerDrawMenu::ReadSystemReport() {
    ClassState& state = Shared();
    state.osClass = OsClassOf(SystemInfo::GetVersion());
    state.themeClassic = ThemeFileIsClassic(SystemInfo::GetThemeFile());
    // The flag is set after both values; a later call rereads them both.
    state.reportRead = true;
}

COwnerDrawMenu::StyleSettings COwnerDrawMenu::GetStyleSettings() { return Shared().settings; }

void COwnerDrawMenu::SetStyleSettings(const StyleSettings& settings) { Shared().settings = settings; }

int COwnerDrawMenu::GetOsClass() { return Shared().osClass; }

bool COwnerDrawMenu::IsThemeClassic() { return Shared().themeClassic; }

// Maps the version to a class number by family and major/minor; e.g. Windows9x 4.10 gives 3, NT
// 5.1 gives 7, and NT 6.x falls through to 1, the same as an unknown version.
int COwnerDrawMenu::OsClassOf(const SystemInfo::Version& v) {
    if (!v.known) return 1;
    switch (v.family) {
        case SystemInfo::Family::Win32s: return 0;
        case SystemInfo::Family::Windows9x:
            // Majors below 4 in this family share class 0 with Win32s.
            if (v.major < 4) return 0;
            if (v.major == 4 && v.minor == 10) return 3;
            if (v.major == 4 && v.minor == 90) return 4;
            return 2;
        case SystemInfo::Family::NT:
            if (v.major == 4) return 5;
            if (v.major == 5 && v.minor == 0) return 6;
            if (v.major == 5 && v.minor == 1) return 7;
            return 1;
    }
    return 1;
}

// A case-insensitive suffix test: the last characters, lowercased byte by byte, must equal the
// constant; e.g. a path ending in "Windows Classic.theme" matches, and a path shorter than the
// constant never does.
bool COwnerDrawMenu::ThemeFileIsClassic(const std::string& themeFile) {
    static const std::string kClassic = "windows classic.theme";
    if (themeFile.size() < kClassic.size()) return false;
    const std::string tail = themeFile.substr(themeFile.size() - kClassic.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kClassic[i]) return false;
    return true;
}

// A null handle is never reported, even if null was appended.
bool COwnerDrawMenu::IsOwnerDrawnSubMenu(HMENU menu) {
    const std::vector<HMENU>& all = Shared().allSubMenus;
    return menu && std::find(all.begin(), all.end(), menu) != all.end();
}

// The first match wins, so with companions the main image, added first, is the one found.
int COwnerDrawMenu::SharedImageIndex(UINT_PTR id) {
    const std::vector<UINT_PTR>& ids = Shared().sharedImageIds;
    auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

int COwnerDrawMenu::SharedImageCount() { return int(Shared().sharedImageIds.size()); }

const CImageList& COwnerDrawMenu::SharedImages() { return Shared().sharedImages; }

const std::vector<UINT_PTR>& COwnerDrawMenu::SharedIds() { return Shared().sharedImageIds; }

// The list is created lazily at the scaled icon size on the first call; if creation fails, nothing
// is registered.
int COwnerDrawMenu::AddSharedImage(int resource, UINT_PTR id, COLORREF background) {
    ClassState& state = Shared();
    if (!state.sharedImages.IsCreated() &&
        !state.sharedImages.Create(DisplayScale::Scale(kIconWidth), DisplayScale::Scale(kIconHeight),
                                   ILC_COLOR24 | ILC_MASK, 8, 8))
        return -1;
    // Every image takes the size the list was made with.
    const int w = state.sharedImages.GetImageSize().cx, h = state.sharedImages.GetImageSize().cy;
    int index = -1;
    CBitmap bitmap, scaled;
    // A bitmap resource is tried first and scaled to the list's size so bitmaps of any size fit;
    // an icon of that size is requested only when no bitmap loads.
    if (ResourceTable::Instance().LoadBitmap(UINT(resource), &bitmap)) {
        if (ScaledCopy(bitmap, w, h, &scaled)) index = state.sharedImages.Add(&scaled, background);
    } else if (HICON icon = ResourceTable::Instance().LoadIcon(UINT(resource), w, h)) {
        index = state.sharedImages.Add(icon);
        DestroyIcon(icon);
    }
    // Nothing is registered on failure, which keeps sharedImageIds parallel to the list.
    if (index < 0) return -1;
    state.sharedImageIds.push_back(id);
    if (state.settings.xpWidePadding) {
        // The wide XP look raises hovered icons over a shadow.
        HICON image = state.sharedImages.ExtractIcon(index);
        // Plain variant first, then shadow, so when both are added they sit at index+1 and
        // index+2, where the drawing code looks; an id is pushed only when its image was added.
        for (bool shadow : {false, true}) {
            HICON companion = image ? Companion(*image, shadow) : nullptr;
            if (companion && state.sharedImages.Add(companion) >= 0) state.sharedImageIds.push_back(id);
            if (companion) DestroyIcon(companion);
        }
        if (image) DestroyIcon(image);
    }
    // The index of the main image, not of its companions.
    return index;
}

// ---- making and destroying ----

BOOL COwnerDrawMenu::LoadMenu(UINT resourceId) {
    // Only the low 16 bits are kept, passed on as an integer resource value that the string
    // overload decodes.
    return LoadMenu(reinterpret_cast<const char*>(uintptr_t(resourceId & 0xFFFF)));
}

BOOL COwnerDrawMenu::LoadMenu(const char* resourceName) {
    UINT id = 0;
    const uintptr_t value = reinterpret_cast<uintptr_t>(resourceName);
    // Pointer values below 0x10000 are integer resource ids; e.g. (const char*)42 loads template
    // 42.
    if (value < 0x10000) {
        id = UINT(value);
    } else if (resourceName[0] == '#') {
        char* end = nullptr;
        const unsigned long number = std::strtoul(resourceName + 1, &end, 10);
        if (end == resourceName + 1 || *end != '\0' || number > 0xFFFF) return FALSE;
        id = UINT(number);
    } else {
        return FALSE;
    }
    std::vector<MenuTemplateItem> items;
    // The template is read before DestroyMenu, so a failed load leaves the existing menu
    // untouched.
    if (!MenuTemplate::Load(id, &items)) return FALSE;
    DestroyMenu();
    if (!CreatePopupMenu()) return FALSE;
    return LoadItems(items);
}

BOOL COwnerDrawMenu::LoadItems(const std::vector<MenuTemplateItem>& items) {
    for (const MenuTemplateItem& item : items) {
        // Popups become child objects: created, given this menu's settings, filled recursively,
        // then owned here before their handle is appended as the item's id.
        if (item.flags & MF_POPUP) {
            auto subMenu = std::make_unique<COwnerDrawMenu>();
            if (!subMenu->CreatePopupMenu()) return FALSE;
            // Copied before filling so that grandchildren made inside the child's LoadItems
            // inherit the same values.
            ShareSettingsWith(*subMenu);
            if (!subMenu->LoadItems(item.children)) return FALSE;
            const HMENU handle = subMenu->m_hMenu;
            // Ownership moves before AppendRecord, so the child is freed with this menu even if
            // the append fails.
            m_ownedSubMenus.push_back(std::move(subMenu));
            if (!AppendRecord(item.text, item.flags, reinterpret_cast<UINT_PTR>(handle), -1)) return FALSE;
        } else if (item.id == 0) {
            if (!AppendRecord(item.text, item.flags | MF_SEPARATOR, 0, -1)) return FALSE;
        } else if (!AppendRecord(item.text, item.flags, item.id, -1)) {
            return FALSE;
        }
    }
    return TRUE;
}

// The check-image list is shared by pointer, so parent and child draw from one list.
void COwnerDrawMenu::ShareSettingsWith(COwnerDrawMenu& subMenu) const {
    subMenu.m_iconWidth = m_iconWidth;
    subMenu.m_iconHeight = m_iconHeight;
    subMenu.m_bitmapBackground = m_bitmapBackground;
    subMenu.m_checkImages = m_checkImages;
    subMenu.m_unselectedCheckImage = m_unselectedCheckImage;
    subMenu.m_selectedCheckImage = m_selectedCheckImage;
}

BOOL COwnerDrawMenu::DestroyMenu() {
    ClassState& state = Shared();
    // This menu's own handle is listed if a parent appended it as a popup; it goes along with the
    // popup handles this menu appended.
    Forget(state.allSubMenus, m_hMenu);
    for (HMENU sub : m_subMenus) Forget(state.allSubMenus, sub);
    m_subMenus.clear();
    // The submenu objects first: each forgets its own submenus and frees its
    // records; the window system's menus go with them.
    m_ownedSubMenus.clear();
    // The window system's menu goes after the child objects, and the records go after the menu
    // that refers to them.
    const BOOL destroyed = CMenu::DestroyMenu();
    m_itemRecords.clear();
    m_checkImages.reset();
    return destroyed;
}

BOOL COwnerDrawMenu::AppendOwnedItem(const char* text, UINT flags, UINT_PTR id, int image) {
    // A null text becomes empty; the text is kept as wide text in the record.
    const std::wstring wide = SystemInfo::AnsiToWide(text ? text : "");
    // A fresh object gets its popup menu on first use, so items can be appended without loading a
    // template.
    if (!m_hMenu && !CreatePopupMenu()) return FALSE;
    return AppendRecord(wide, flags, id, image);
}

BOOL COwnerDrawMenu::AppendRecord(const std::wstring& text, UINT flags, UINT_PTR id, int image) {
    if (!m_hMenu) return FALSE;
    auto record = std::make_unique<CMenuItemData>();
    record->text = text;
    // MF_OWNERDRAW is always added, so every appended item is measured and drawn here, with the
    // record's address as its data.
    record->itemFlags = flags | MF_OWNERDRAW;
    record->commandId = id;
    const bool popup = (flags & MF_POPUP) != 0;
    // Only command items get an image: a given resource is registered under the id; otherwise the
    // id's existing image is used, or -1.
    if (!popup && !(flags & MF_SEPARATOR))
        record->imageIndex = image >= 0 ? AddSharedImage(image, id, m_bitmapBackground) : SharedImageIndex(id);
    // The record moves into m_itemRecords only after AppendMenu succeeds, so a failed append frees
    // it.
    if (!AppendMenu(record->itemFlags, id, reinterpret_cast<const char*>(record.get()))) return FALSE;
    m_itemRecords.push_back(std::move(record));
    // For popups the id is the submenu handle, remembered both here and class-wide.
    if (popup) {
        m_subMenus.push_back(reinterpret_cast<HMENU>(id));
        Shared().allSubMenus.push_back(reinterpret_cast<HMENU>(id));
    }
    return TRUE;
}

BOOL COwnerDrawMenu::ModifyOwnedItem(UINT position, UINT flags, UINT_PTR id, const char* text) {
    const std::vector<MenuItem>* items = MenuTable::Items(m_hMenu);
    // Positions out of range fail before anything changes.
    if (!items || position >= items->size()) return FALSE;
    std::unique_ptr<CMenuItemData> record;
    const char* data = text;
    // Only owner-drawn replacements get a record; otherwise the text goes to the menu as ordinary
    // item text.
    if (flags & MF_OWNERDRAW) {
        record = std::make_unique<CMenuItemData>();
        record->SetAnsiText(text ? text : "");
        record->itemFlags = flags;
        record->commandId = id;
        if (!(flags & (MF_POPUP | MF_SEPARATOR))) record->imageIndex = SharedImageIndex(id);
        data = reinterpret_cast<const char*>(record.get());
    }
    // Always addressed by position, whatever the caller's flags say.
    if (!ModifyMenu(position, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, id, data)) return FALSE;
    if (record) m_itemRecords.push_back(std::move(record));
    // Drops the replaced item's old record and puts the new one in menu order.
    SyncRecords();
    return TRUE;
}

// Keeps one record per owner-drawn item of ours, in menu order; records of
// items that are gone are freed.
void COwnerDrawMenu::SyncRecords() {
    const std::vector<MenuItem>* items = MenuTable::Items(m_hMenu);
    std::vector<std::unique_ptr<CMenuItemData>> ordered;
    if (items)
        for (const MenuItem& item : *items) {
            if (!(item.flags & MF_OWNERDRAW)) continue;
            for (auto& record : m_itemRecords)
                if (record && reinterpret_cast<ULONG_PTR>(record.get()) == item.itemData) {
                    ordered.push_back(std::move(record));
                    break;
                }
        }
    m_itemRecords = std::move(ordered);
}

// ---- finding ----

CMenuItemData* COwnerDrawMenu::FindRecord(ULONG_PTR itemData) const {
    // Zero item data never matches, so items without a record fall through.
    if (!itemData) return nullptr;
    for (const auto& record : m_itemRecords)
        if (reinterpret_cast<ULONG_PTR>(record.get()) == itemData) return record.get();
    // Owned submenus are searched depth first, so a top-level menu answers for the items of all
    // its loaded submenus.
    for (const auto& sub : m_ownedSubMenus)
        if (CMenuItemData* found = sub->FindRecord(itemData)) return found;
    return nullptr;
}

bool COwnerDrawMenu::IsOwnMenu(HMENU menu) const {
    if (!menu) return false;
    // m_subMenus also holds popups appended by handle that may not be objects of this class; owned
    // submenus are asked recursively.
    if (menu == m_hMenu || std::find(m_subMenus.begin(), m_subMenus.end(), menu) != m_subMenus.end()) return true;
    for (const auto& sub : m_ownedSubMenus)
        if (sub->IsOwnMenu(menu)) return true;
    return false;
}

bool COwnerDrawMenu::ConcernsOwnMenu(const MEASUREITEMSTRUCT& measure) const {
    if (measure.CtlType != ODT_MENU) return false;
    // For a popup item the itemID field carries its submenu handle; either that handle or one of
    // our records makes the request ours.
    return IsOwnMenu(reinterpret_cast<HMENU>(uintptr_t(measure.itemID))) || FindRecord(measure.itemData);
}

COwnerDrawMenu* COwnerDrawMenu::FindItemByCommand(UINT id, int* position) {
    // Breadth first through the owner-drawn submenus; a menu is searched once
    // even when it is reachable twice.
    std::vector<COwnerDrawMenu*> pending{this};
    std::vector<HMENU> seen;
    // pending grows while it is read, so it is walked by index rather than by iterator.
    for (size_t next = 0; next < pending.size(); ++next) {
        COwnerDrawMenu* menu = pending[next];
        const std::vector<MenuItem>* items = MenuTable::Items(menu->m_hMenu);
        // Menus without a table entry, or already searched, are skipped.
        if (!items || std::find(seen.begin(), seen.end(), menu->m_hMenu) != seen.end()) continue;
        seen.push_back(menu->m_hMenu);
        for (size_t i = 0; i < items->size(); ++i) {
            const MenuItem& item = (*items)[i];
            // Only command items match, since popups and separators can carry the same number;
            // shallower menus are searched before deeper ones.
            if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) {
                if (position) *position = int(i);
                return menu;
            }
        }
        // Only submenus with a permanent COwnerDrawMenu object are followed; plain submenus are
        // not searched.
        for (const MenuItem& item : *items)
            if (item.flags & MF_POPUP)
                if (auto* sub = dynamic_cast<COwnerDrawMenu*>(CMenu::FromHandlePermanent(item.subMenu)))
                    pending.push_back(sub);
    }
    if (position) *position = -1;
    return nullptr;
}

LRESULT COwnerDrawMenu::FindMnemonic(UINT ch, UINT flags, CMenu* menu) {
    auto* ownerDrawn = dynamic_cast<COwnerDrawMenu*>(menu);
    // Only owner-drawn popups are answered; 0 lets the system handle the key.
    if (!(flags & MF_POPUP) || !ownerDrawn) return 0;
    const std::vector<MenuItem>* items = MenuTable::Items(ownerDrawn->m_hMenu);
    if (!items) return 0;
    // A mismatch between record and item counts triggers SyncRecords before any lookups.
    if (ownerDrawn->m_itemRecords.size() != items->size()) ownerDrawn->SyncRecords();
    // E.g. 'F' becomes L"&f", which is found in "&file" because the text is lowercased too.
    const std::wstring key = std::wstring(L"&") + wchar_t(Utf8::ToLower(char32_t(ch)));
    for (size_t i = 0; i < items->size(); ++i) {
        const MenuItem& item = (*items)[i];
        const CMenuItemData* record = (item.flags & MF_OWNERDRAW) ? ownerDrawn->FindRecord(item.itemData) : nullptr;
        // Owner-drawn items use their record's text; others use their plain item text.
        std::wstring text = record ? record->text : SystemInfo::AnsiToWide(item.text);
        text.resize(std::min(text.size(), kMnemonicTextLimit));
        for (wchar_t& c : text) c = wchar_t(Utf8::ToLower(char32_t(c)));
        // The first item in menu order wins: position in the low word, MNC_EXECUTE in the high
        // word.
        if (text.find(key) != std::wstring::npos) return MAKELRESULT(i, MNC_EXECUTE);
    }
    return 0;
}

bool COwnerDrawMenu::LoadCheckMarkImages(UINT bitmapId) {
    CBitmap bitmap;
    // Built in a new list and installed only when every step succeeds, so a failure keeps the
    // previous check images.
    auto images = std::make_shared<CImageList>();
    // The cells follow the picture as loaded, drawn for this screen or not.
    if (!ResourceTable::Instance().LoadBitmap(bitmapId, &bitmap) || bitmap.GetSize().cx < 2 ||
        !images->Create(bitmap.GetSize().cx / 2, bitmap.GetSize().cy, ILC_COLOR24 | ILC_MASK, 2, 0) ||
        images->Add(&bitmap, m_bitmapBackground) < 0 || images->GetImageCount() < 2)
        return false;
    m_checkImages = std::move(images);
    // Cell 0 is the unchecked image and cell 1 the checked one.
    m_unselectedCheckImage = 0;
    m_selectedCheckImage = 1;
    // Only the submenus owned now get the images; ones loaded later copy them through
    // ShareSettingsWith.
    PassCheckMarksDown();
    return true;
}

void COwnerDrawMenu::PassCheckMarksDown() {
    for (const auto& sub : m_ownedSubMenus) {
        sub->m_checkImages = m_checkImages;
        sub->m_unselectedCheckImage = m_unselectedCheckImage;
        sub->m_selectedCheckImage = m_selectedCheckImage;
        sub->PassCheckMarksDown();
    }
}
