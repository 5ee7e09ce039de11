/*
 * A modal open-file dialog built from a template in code, listing one folder at a time.
 * OnInitDialog picks a starting folder. ShowFolder reads it into a FolderListing, and FillList
 * shows it, with each item's data packing the entry's index and kind. A double click, Enter and a
 * typed path all lead to OpenTyped, which stats the path and then shows a folder, complains or
 * ends the dialog through Choose. The order, the hidden-files setting and the last folder live in
 * one record for the whole process, so each change carries over to the next dialog.
 */
#include "platform/filedialog/BuiltinFileDialog.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextHelper.h"
#include "platform/filedialog/FileDetailText.h"
#include "platform/stock/CListBox.h"
#include "platform/window/KeyboardState.h"

namespace {

// What the last dialog of this process leaves to the next: the folder of
// the file chosen, the list's order and whether hidden files show.
struct Remembered {
    std::string folder;
    FolderListing::Order order;
    bool showHidden = false;
};

// One record serves the process; it is made on first use.
Remembered& LastChoices() {
    static Remembered remembered;
    return remembered;
}

struct SortHeader {
    int id;
    const char* caption;
    FolderListing::SortKey key;
};
// OnCommand and SetColumns both walk this table: the Name header sets no tab stop, and each of the
// others starts a column.
const SortHeader kSortHeaders[] = {
    {BuiltinFileDialog::IDC_SORT_NAME, "Name", FolderListing::SortKey::Name},
    {BuiltinFileDialog::IDC_SORT_SIZE, "Size", FolderListing::SortKey::Size},
    {BuiltinFileDialog::IDC_SORT_MODIFIED, "Modified", FolderListing::SortKey::Modified},
};

// What an item shows: the name (folders with a slash), then size and date
// in columns of their own.
std::string ItemText(const FolderEntry& entry, time_t now) {
    // Folders show no size: the second tab leaves the size column empty.
    if (entry.folder) return entry.name + "/\t\t" + FileDetailText::Modified(entry.modified, now);
    return entry.name + "\t" + FileDetailText::Size(entry.size) + "\t" + FileDetailText::Modified(entry.modified, now);
}

std::string WorkingFolder() {
    // As long as the system allows: paths have no fixed limit here.
    if (char* folder = getcwd(nullptr, 0)) {
        std::string path = folder;
        std::free(folder);
        return path;
    }
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// For example, entry 5 of kind k gives 20 + k; data / 4 and data % 4 recover both only as long as
// every kind is below 4.
DWORD_PTR ItemData(size_t entry, DWORD_PTR kind) { return DWORD_PTR(entry) * 4 + kind; }

}  // namespace

BuiltinFileDialog::BuiltinFileDialog(const FileTypeFilter& filter, const std::string& defaultExtension, CWnd* owner)
    : m_template(MakeTemplate()),
      m_filter(filter),
      m_defaultExtension(defaultExtension) {
    CListBox::RegisterWindowClass();
    // The list box class is registered before the template's ListBox items are made.
    InitModalIndirect(&m_template, owner);
}

BuiltinFileDialog::~BuiltinFileDialog() = default;

DialogTemplate BuiltinFileDialog::MakeTemplate() {
    const DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    const DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
    // The places, the headers and the list come before the name edit, so
    // that Shift+Tab from the edit reaches the list.
    return DialogTemplate{
        0,
        "Open",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        0,
        0,
        0,
        380,
        203,
        "MS Sans Serif",
        8,
        {
            DialogItemTemplate{IDC_STATIC, "Static", "Look in:", 7, 7, 40, 8, label},
            DialogItemTemplate{IDC_FOLDER, "Static", "", 55, 7, 318, 8, label | SS_ENDELLIPSIS},
            DialogItemTemplate{IDC_PLACES, "ListBox", "", 7, 19, 78, 127, list},
            DialogItemTemplate{IDC_SORT_NAME, "Button", "", 90, 19, 153, 11, BS_PUSHBUTTON | BS_LEFT},
            DialogItemTemplate{IDC_SORT_SIZE, "Button", "", 243, 19, 50, 11, BS_PUSHBUTTON | BS_LEFT},
            DialogItemTemplate{IDC_SORT_MODIFIED, "Button", "", 293, 19, 80, 11, BS_PUSHBUTTON | BS_LEFT},
            DialogItemTemplate{IDC_LIST, "ListBox", "", 90, 30, 283, 116, list},
            DialogItemTemplate{IDC_STATIC, "Static", "File name:", 7, 155, 45, 8, label},
            DialogItemTemplate{IDC_FILE_NAME, "Edit", "", 55, 153, 318, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            DialogItemTemplate{IDC_STATIC, "Static", "Files of type:", 7, 171, 45, 8, label},
            DialogItemTemplate{IDC_FILE_TYPE, "Static", "", 55, 171, 318, 8, label | SS_ENDELLIPSIS},
            DialogItemTemplate{IDC_SHOW_HIDDEN, "Button", "Show hidden files", 7, 185, 100, 10,
                               BS_AUTOCHECKBOX | WS_TABSTOP},
            DialogItemTemplate{IDOK, "Button", "Open", 269, 183, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
            DialogItemTemplate{IDCANCEL, "Button", "Cancel", 323, 183, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        }};
}

INT_PTR BuiltinFileDialog::DoModal() {
    m_path.clear();
    const INT_PTR result = CDialog::DoModal();
    // Any result but IDOK reads as IDCANCEL, except -1, which is passed on.
    if (result != IDOK) return result == -1 ? -1 : IDCANCEL;
    return IDOK;
}

BOOL BuiltinFileDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FILE_TYPE, m_filter.Types().front().description.c_str());
    CheckDlgButton(IDC_SHOW_HIDDEN, LastChoices().showHidden ? BST_CHECKED : BST_UNCHECKED);
    SetColumns();
    FillPlaces();
    // The first folder that can be read, from the caller's wish to the root.
    bool shown = false;
    // Each candidate goes through Resolve against the root; an empty one is skipped, and a folder
    // that cannot be read is not reported, the next being tried.
    for (const std::string& folder : {m_initialFolder, LastChoices().folder, WorkingFolder()})
        if (!shown && !folder.empty()) shown = ShowFolder(FolderListing::Resolve("/", folder), false);
    // If even the root cannot be read, its name still shows, over an empty list.
    if (!shown && !ShowFolder("/", false)) {
        m_folder = "/";
        SetDlgItemText(IDC_FOLDER, m_folder.c_str());
    }
    // Typing a path is the quickest way in: the name edit has the focus.
    GotoDlgCtrl(GetDlgItem(IDC_FILE_NAME));
    // FALSE because the focus was set above.
    return FALSE;
}

bool BuiltinFileDialog::ShowFolder(const std::string& folder, bool reportFailure, const std::string& selected) {
    FolderListing listing;
    listing.SetShowHidden(LastChoices().showHidden);
    listing.SetOrder(LastChoices().order);
    std::string error;
    const FileTypeFilter& filter = m_filter;
    // A hidden name, once shown, is filtered by what follows its dot:
    // ".draft.pdf" is a PDF file.
    const auto accept = [&filter](const std::string& name) {
        return filter.Matches(0, name[0] == '.' ? name.substr(1) : name);
    };
    // The listing is read into a local first, so on failure the folder and list shown stay as they
    // were.
    if (!listing.Read(folder, accept, error)) {
        if (reportFailure) Complain(folder + "\nThe folder cannot be opened: " + error + ".");
        return false;
    }
    m_folder = folder;
    m_listing = std::move(listing);
    SetDlgItemText(IDC_FOLDER, m_folder.c_str());
    FillList(selected);
    return true;
}

void BuiltinFileDialog::FillList(const std::string& selected) {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    list->ResetContent();
    // The root gets no parent item; every other folder gets one, with entry 0 and kind kParent.
    if (m_folder != "/") list->SetItemData(list->AddString(".."), ItemData(0, kParent));
    const std::vector<FolderEntry>& entries = m_listing.Entries();
    const time_t now = time(nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int item = list->AddString(ItemText(entries[i], now).c_str());
        list->SetItemData(item, ItemData(i, entries[i].folder ? kFolder : kFile));
        // The entry named selected, if it is still there, is selected again after a refill.
        if (!selected.empty() && entries[i].name == selected) list->SetCurSel(item);
    }
}

std::string BuiltinFileDialog::SelectedName() const {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list || list->GetCurSel() == LB_ERR) return std::string();
    const DWORD_PTR data = list->GetItemData(list->GetCurSel());
    const size_t entry = size_t(data / 4);
    // The parent item has no name, and neither does an index past the listing.
    if (data % 4 == kParent || entry >= m_listing.Entries().size()) return std::string();
    return m_listing.Entries()[entry].name;
}

void BuiltinFileDialog::FillPlaces() {
    auto* places = dynamic_cast<CListBox*>(GetDlgItem(IDC_PLACES));
    if (!places) return;
    m_places = FilePlaces::Find(LastChoices().folder);
    // Each place's item data is its index in m_places.
    for (size_t i = 0; i < m_places.size(); ++i) places->SetItemData(places->AddString(m_places[i].name.c_str()), i);
}

void BuiltinFileDialog::OpenPlace() {
    auto* places = dynamic_cast<CListBox*>(GetDlgItem(IDC_PLACES));
    if (!places || places->GetCurSel() == LB_ERR) return;
    const size_t place = size_t(places->GetItemData(places->GetCurSel()));
    // Choosing a place opens it at once; a folder that cannot be read is reported.
    if (place < m_places.size()) ShowFolder(m_places[place].folder, true);
}

void BuiltinFileDialog::SetColumns() {
    // The list's columns start where the headers above it do; the header
    // of the order shown carries an arrow that tells which way it runs.
    CWnd* list = GetDlgItem(IDC_LIST);
    if (!list) return;
    CRect listRect;
    list->GetWindowRect(&listRect);
    std::vector<int> stops;
    const FolderListing::Order order = LastChoices().order;
    for (const SortHeader& header : kSortHeaders) {
        CWnd* button = GetDlgItem(header.id);
        if (!button) continue;
        CRect rect;
        button->GetWindowRect(&rect);
        // A column starts as far right of the list's edge as its header does: Size at 243 - 90 =
        // 153 dialog units in the template, measured in pixels once laid out.
        if (header.key != FolderListing::SortKey::Name) stops.push_back(rect.left - listRect.left);
        std::string caption = header.caption;
        // Only the header of the current key gets the arrow, pointing down when descending.
        if (header.key == order.key) caption += order.descending ? " \u25BC" : " \u25B2";
        button->SetWindowText(caption.c_str());
    }
    if (auto* columns = dynamic_cast<CListBox*>(list)) columns->SetTabStops(stops);
}

void BuiltinFileDialog::SortBy(FolderListing::SortKey key) {
    FolderListing::Order& order = LastChoices().order;
    // Clicking the current key again flips its direction, and a new key starts ascending: from
    // Name ascending, Name gives Name descending, then Size gives Size ascending.
    order.descending = order.key == key && !order.descending;
    order.key = key;
    // The selection's name is taken before the refill, which clears the list.
    const std::string selected = SelectedName();
    // The folder is not read again: the listing already held is given the new order.
    m_listing.SetOrder(order);
    SetColumns();
    FillList(selected);
    GotoDlgCtrl(GetDlgItem(IDC_LIST));
}

void BuiltinFileDialog::ShowHidden(bool show) {
    LastChoices().showHidden = show;
    CheckDlgButton(IDC_SHOW_HIDDEN, show ? BST_CHECKED : BST_UNCHECKED);
    // Hidden files change what is read, so the folder is read again, keeping the selection by
    // name.
    ShowFolder(m_folder, true, SelectedName());
}

void BuiltinFileDialog::OpenSelected() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list || list->GetCurSel() == LB_ERR) return;
    const DWORD_PTR data = list->GetItemData(list->GetCurSel());
    const size_t entry = size_t(data / 4);
    if (data % 4 == kParent) {
        ShowFolder(FolderListing::Parent(m_folder), true);
        return;
    }
    if (entry >= m_listing.Entries().size()) return;
    const std::string path = FolderListing::Join(m_folder, m_listing.Entries()[entry].name);
    // The entry may have changed on disk since the list was read.
    OpenTyped(path);
}

std::string BuiltinFileDialog::WithDefaultExtension(const std::string& path) const {
    const std::string extension = FileTypeFilter::ExtensionOf(m_defaultExtension);
    // A name that already has a dot is kept as typed, and so is any name when there is no default
    // extension.
    if (extension.empty() || FolderListing::NameOf(path).find('.') != std::string::npos) return path;
    struct stat info {};
    const std::string lower = TextHelper::Lower(extension);
    // With an extension PDF, report is tried as report.PDF, then as report.pdf; only an existing
    // regular file is taken.
    for (const std::string& candidate : {path + "." + extension, path + "." + lower})
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
    return path;
}

void BuiltinFileDialog::OpenTyped(const std::string& typed) {
    std::string path = FolderListing::Resolve(m_folder, typed);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // errno is saved before WithDefaultExtension, whose own stat calls may change it.
        const int error = errno;
        const std::string extended = WithDefaultExtension(path);
        // A missing name that exists with the default extension is chosen in that form.
        if (extended != path) {
            Choose(extended);
            return;
        }
        if (error == ENOENT || error == ENOTDIR)
            Complain(path + "\nFile not found.\nCheck the file name and try again.");
        else
            Complain(path + "\nThe file cannot be opened: " + std::strerror(error) + ".");
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        // The typed name is cleared only when the folder opened.
        if (ShowFolder(path, true)) SetDlgItemText(IDC_FILE_NAME, "");
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        Complain(path + "\nThis is not a file that can be opened.");
        return;
    }
    Choose(path);
}

void BuiltinFileDialog::Choose(const std::string& path) {
    m_path = path;
    // The chosen file's folder is where the next dialog starts.
    LastChoices().folder = FolderListing::Parent(path);
    EndDialog(IDOK);
}

void BuiltinFileDialog::Complain(const std::string& text) {
    MessageBox(text.c_str(), "Open", MB_OK | MB_ICONWARNING);
    // After the message, the name edit takes the focus back for a new try.
    if (CWnd* edit = GetDlgItem(IDC_FILE_NAME)) GotoDlgCtrl(edit);
}

void BuiltinFileDialog::OnOK() {
    CWnd* list = GetDlgItem(IDC_LIST);
    std::string typed;
    GetDlgItemText(IDC_FILE_NAME, typed);
    // Enter on the list with an item selected opens that item, even when a name is typed; an empty
    // name also opens the list's selection.
    const bool listChoice = GetFocus() == list && list->SendMessage(LB_GETCURSEL) != LB_ERR;
    if (listChoice || typed.empty())
        OpenSelected();
    else
        OpenTyped(typed);
}

BOOL BuiltinFileDialog::PreTranslateMessage(MSG* pMsg) {
    // Backspace in the list goes up one folder.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_BACK && pMsg->hwnd == GetDlgItem(IDC_LIST)) {
        ShowFolder(FolderListing::Parent(m_folder), true);
        return TRUE;
    }
    // Ctrl+H toggles hidden files wherever the focus is; the backspace it
    // also types must not reach the name edit.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'H' && control) {
        ShowHidden(IsDlgButtonChecked(IDC_SHOW_HIDDEN) != BST_CHECKED);
        return TRUE;
    }
    if (pMsg->message == WM_CHAR && pMsg->wParam == '\b' && control) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL BuiltinFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    for (const SortHeader& header : kSortHeaders)
        if (id == header.id && HIWORD(wParam) == BN_CLICKED) {
            SortBy(header.key);
            return TRUE;
        }
    if (id == IDC_SHOW_HIDDEN && HIWORD(wParam) == BN_CLICKED) {
        ShowHidden(IsDlgButtonChecked(IDC_SHOW_HIDDEN) == BST_CHECKED);
        return TRUE;
    }
    // A place opens as soon as it is selected, whether by mouse or by keys.
    if (id == IDC_PLACES && HIWORD(wParam) == LBN_SELCHANGE) {
        OpenPlace();
        return TRUE;
    }
    if (id == IDC_LIST) {
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
        // Every list notification is taken here, including the ones not acted on.
        if (!list) return TRUE;
        if (HIWORD(wParam) == LBN_DBLCLK) {
            OpenSelected();
        } else if (HIWORD(wParam) == LBN_SELCHANGE && list->GetCurSel() != LB_ERR) {
            // A file picked in the list becomes the name to open.
            const DWORD_PTR data = list->GetItemData(list->GetCurSel());
            const size_t entry = size_t(data / 4);
            // Only a file's name is copied; selecting a folder or the parent leaves the edit as it
            // is.
            if (data % 4 == kFile && entry < m_listing.Entries().size())
                SetDlgItemText(IDC_FILE_NAME, m_listing.Entries()[entry].name.c_str());
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
