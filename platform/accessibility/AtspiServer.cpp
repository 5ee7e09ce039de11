/*
 * Answers method calls from screen readers on the accessibility bus for the objects that
 * AccessibleObjects maps to paths. Handle finds the node for the call's path. Answer checks that
 * the node offers the call's interface and passes the call to one handler per interface. Each
 * handler builds a reply with AtspiWriter, or an error message in its place. State kept between
 * calls is the desktop reference given by SetDesktop, the application id the registry sets through
 * Properties.Set, and the m_defer callback that runs actions after the reply has been sent.
 */
#include "platform/accessibility/AtspiServer.h"

#include <algorithm>
#include <cstdlib>

#include <dbus/dbus.h>

#include "platform/accessibility/AccessibleObjects.h"
#include "platform/accessibility/AccessibleView.h"
#include "platform/accessibility/AtspiReader.h"
#include "platform/accessibility/AtspiVocabulary.h"
#include "platform/accessibility/AtspiWriter.h"
#include "platform/accessibility/BusConnection.h"
#include "platform/accessibility/BusText.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowManager.h"

namespace {

// The dispatch in Answer, the list from Interfaces and the GetAll table all compare against these
// strings, so one constant renamed changes all three together.
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kSelection = "org.a11y.atspi.Selection";
constexpr const char* kImage = "org.a11y.atspi.Image";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kEditableText = "org.a11y.atspi.EditableText";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// Reported twice: as the "toolkit" entry of Accessible.GetAttributes and as the Application
// ToolkitName property.
constexpr const char* kToolkit = "pdfimport";

// Where coordinates are measured from.
enum CoordType { kScreen = 0, kWindow = 1, kParent = 2 };
// The layers of the component interface.
constexpr uint32_t kLayerWidget = 3, kLayerPopup = 5, kLayerWindow = 7;

// The error takes the place of the reply, so callers first release any reply they have already
// created.
DBusMessage* BadArguments(DBusMessage* call) {
    return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "unexpected arguments");
}

DBusMessage* Unknown(DBusMessage* call) {
    return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not offered by this object");
}

bool HasRole(const AccessibleView::Info& info, std::initializer_list<uint32_t> roles) {
    return std::find(roles.begin(), roles.end(), info.role) != roles.end();
}

// Tab lists, lists and menus get the Selection interface. Their children are the entries whose
// Selected state bit the Selection calls read.
bool IsContainerOfItems(const AccessibleView::Info& info) {
    return HasRole(info, {AtspiVocabulary::RolePageTabList, AtspiVocabulary::RoleList, AtspiVocabulary::RoleMenu});
}

// The rectangle of a node measured as the caller asked.
CRect RectIn(const AccessibleNode& node, uint32_t coordType) {
    // Starts from the screen rectangle and shifts it so that it is measured from the origin the
    // caller asked for.
    CRect rect = AccessibleView::ScreenRect(node);
    // The application node is returned before node.wnd is touched, and screen coordinates need no
    // shift.
    if (coordType == kScreen || node.IsApplication()) return rect;
    // Window coordinates measure from the top-level parent window; parent coordinates measure from
    // the accessible parent. Example: a node at screen (300, 200) whose top-level window is at
    // (100, 50) gets (200, 150) in window coordinates.
    const AccessibleNode origin =
        coordType == kWindow ? AccessibleNode{node.wnd->GetTopLevelParent(), -1} : AccessibleView::Parent(node);
    // A parent that is the application has no rectangle to offset from, so the screen rectangle
    // stands.
    if (origin.IsApplication()) return rect;
    const CRect base = AccessibleView::ScreenRect(origin);
    rect.OffsetRect(-base.left, -base.top);
    return rect;
}

// The answer to a question for a node's place (x, y) or extents (x, y,
// width, height) in the coordinates the call names; false when the call
// names none.
bool WritePlace(DBusMessage* call, const AccessibleNode& node, bool withSize, AtspiWriter& writer) {
    // On a bad argument nothing is written and false comes back; the caller turns that into an
    // InvalidArgs error.
    dbus_uint32_t coordType = 0;
    if (!AtspiReader::Arguments(call, DBUS_TYPE_UINT32, &coordType)) return false;
    const CRect rect = RectIn(node, coordType);
    if (!withSize) {
        // A position is two separate ints, while extents are a single (iiii) struct.
        writer.Int(rect.left).Int(rect.top);
        return true;
    }
    writer.Container(DBUS_TYPE_STRUCT, nullptr,
                     [&](AtspiWriter& box) { box.Int(rect.left).Int(rect.top).Int(rect.Width()).Int(rect.Height()); });
    return true;
}

// Undoes RectIn for a point: the gap between the screen rectangle and the measured one is the
// origin's offset. Example: screen left 300 and window-relative left 200 give x = 10 + 300 - 200 =
// 110 on the screen.
CPoint ScreenPoint(const AccessibleNode& node, int x, int y, uint32_t coordType) {
    const CRect rect = AccessibleView::ScreenRect(node);
    const CRect measured = RectIn(node, coordType);
    return CPoint(x + rect.left - measured.left, y + rect.top - measured.top);
}

}  // namespace

void AtspiServer::SetDesktop(const std::string& busName, const std::string& path) {
    m_desktopName = busName;
    m_desktopPath = path;
}

// Signals, replies and calls without a path return false so the caller can pass them on. Every
// method call returns true, even one answered with an error.
bool AtspiServer::Handle(DBusMessage* call) {
    if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
    const char* path = dbus_message_get_path(call);
    if (!path) return false;
    DBusMessage* answer = nullptr;
    // The cache path answers with an empty array in the cache's item signature, so clients fall
    // back to asking each object.
    if (std::string(path) == kCachePath) {
        // No cache of ours: clients ask each object.
        answer = dbus_message_new_method_return(call);
        AtspiWriter(answer).Container(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", [](AtspiWriter&) {});
    } else {
        AccessibleNode node;
        if (!m_objects.Find(path, node))
            answer = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_OBJECT, "the object is gone");
        else
            answer = Answer(call, node);
    }
    // An answer is sent only when the caller expects one; only answers that are not sent are
    // released here.
    if (answer && !dbus_message_get_no_reply(call))
        m_bus.Send(answer);
    else if (answer)
        dbus_message_unref(answer);
    return true;
}

// Properties is checked before the offered list because Interfaces never names it and Property
// does its own check. Any other interface must be in Interfaces(node), so a Text call on a node
// without text is refused even though Text() exists.
DBusMessage* AtspiServer::Answer(DBusMessage* call, const AccessibleNode& node) {
    const char* interfaceText = dbus_message_get_interface(call);
    const char* memberText = dbus_message_get_member(call);
    // A missing interface or member becomes an empty string; an empty interface matches no offered
    // one and gets UnknownMethod.
    const std::string interface = interfaceText ? interfaceText : "", member = memberText ? memberText : "";
    const std::vector<std::string> offered = Interfaces(node);
    if (interface == kProperties) return Properties(call, node, member);
    if (std::find(offered.begin(), offered.end(), interface) == offered.end()) return Unknown(call);
    if (interface == kAccessible) return Accessible(call, node, member);
    if (interface == kApplication) return Application(call, member);
    if (interface == kComponent) return Component(call, node, member);
    if (interface == kAction) return Action(call, node, member);
    if (interface == kSelection) return Selection(call, node, member);
    if (interface == kImage) return Image(call, node, member);
    if (interface == kText) return Text(call, node, member);
    if (interface == kEditableText) return EditableText(call, node, member);
    return Unknown(call);
}

// The application offers only Accessible and Application. Every other node offers Accessible and
// Component, plus whatever its Info calls for. EditableText is offered only alongside Text and
// only when the Editable state bit is set.
std::vector<std::string> AtspiServer::Interfaces(const AccessibleNode& node) const {
    if (node.IsApplication()) return {kAccessible, kApplication};
    std::vector<std::string> interfaces{kAccessible, kComponent};
    const AccessibleView::Info info = AccessibleView::Of(node);
    if (!info.actions.empty()) interfaces.push_back(kAction);
    if (IsContainerOfItems(info)) interfaces.push_back(kSelection);
    if (info.role == AtspiVocabulary::RoleImage) interfaces.push_back(kImage);
    if (info.hasText) {
        interfaces.push_back(kText);
        if (info.states & AtspiVocabulary::StateBit(AtspiVocabulary::StateEditable))
            interfaces.push_back(kEditableText);
    }
    return interfaces;
}

// A reference pairs our unique bus name with the path m_objects gives the node.
void AtspiServer::WriteReference(AtspiWriter& writer, const AccessibleNode& node) {
    writer.Reference(m_bus.UniqueName(), m_objects.PathOf(node));
}

// ---- org.a11y.atspi.Accessible ----

DBusMessage* AtspiServer::Accessible(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    // The reply is created first; branches that fail release it and return an error instead.
    DBusMessage* reply = dbus_message_new_method_return(call);
    AtspiWriter writer(reply);
    if (member == "GetChildAtIndex") {
        dbus_int32_t index = 0;
        if (!AtspiReader::Arguments(call, DBUS_TYPE_INT32, &index))
            return dbus_message_unref(reply), BadArguments(call);
        const std::vector<AccessibleNode> children = AccessibleView::Children(node);
        // An index outside the children answers with the null object reference rather than an
        // error.
        if (index < 0 || size_t(index) >= children.size())
            writer.Reference("", "/org/a11y/atspi/null");
        else
            WriteReference(writer, children[size_t(index)]);
    } else if (member == "GetChildren") {
        const std::vector<AccessibleNode> children = AccessibleView::Children(node);
        writer.Container(DBUS_TYPE_ARRAY, "(so)", [&](AtspiWriter& list) {
            for (const AccessibleNode& child : children) WriteReference(list, child);
        });
    } else if (member == "GetIndexInParent") {
        writer.Int(AccessibleView::IndexInParent(node));
    } else if (member == "GetRelationSet") {
        const AccessibleView::Info info = AccessibleView::Of(node);
        // Each relation becomes a struct of its type and an array that holds its single target.
        writer.Container(DBUS_TYPE_ARRAY, "(ua(so))", [&](AtspiWriter& list) {
            for (const AccessibleView::Relation& relation : info.relations)
                list.Container(DBUS_TYPE_STRUCT, nullptr, [&](AtspiWriter& entry) {
                    entry.UInt(relation.type);
                    entry.Container(DBUS_TYPE_ARRAY, "(so)",
                                    [&](AtspiWriter& targets) { WriteReference(targets, relation.target); });
                });
        });
    } else if (member == "GetRole") {
        writer.UInt(AccessibleView::Of(node).role);
    } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
        // The localized name is the same as the role name.
        writer.String(AtspiVocabulary::RoleName(AccessibleView::Of(node).role));
    } else if (member == "GetState") {
        writer.States(AccessibleView::Of(node).states);
    } else if (member == "GetAttributes") {
        writer.Container(DBUS_TYPE_ARRAY, "{ss}", [](AtspiWriter& map) {
            map.Container(DBUS_TYPE_DICT_ENTRY, nullptr,
                          [](AtspiWriter& entry) { entry.String("toolkit").String(kToolkit); });
        });
    } else if (member == "GetApplication") {
        // References the default-constructed node through PathOf.
        WriteReference(writer, AccessibleNode{});
    } else if (member == "GetInterfaces") {
        const std::vector<std::string> interfaces = Interfaces(node);
        writer.Container(DBUS_TYPE_ARRAY, "s", [&](AtspiWriter& list) {
            for (const std::string& name : interfaces) list.String(name);
        });
    } else {
        dbus_message_unref(reply);
        return Unknown(call);
    }
    return reply;
}

// ---- org.freedesktop.DBus.Properties ----

bool AtspiServer::Property(AtspiWriter& writer, const AccessibleNode& node, const std::string& interface,
                           const std::string& name) {
    // Because the offered check is made here, GetAll on an interface the node lacks still lists
    // names, each with an empty string, and Get reports UnknownProperty.
    const std::vector<std::string> offered = Interfaces(node);
    if (std::find(offered.begin(), offered.end(), interface) == offered.end()) return false;
    if (interface == kAccessible) {
        if (name == "Name" || name == "Description") {
            const AccessibleView::Info info = AccessibleView::Of(node);
            writer.VariantString(BusText::ToBus(name == "Name" ? info.name : info.description));
        } else if (name == "Parent") {
            // The application's parent is the desktop from SetDesktop. Before that it is the null
            // path with an empty bus name.
            if (node.IsApplication())
                writer.VariantReference(m_desktopName, m_desktopPath);
            else
                writer.VariantReference(m_bus.UniqueName(), m_objects.PathOf(AccessibleView::Parent(node)));
        } else if (name == "ChildCount") {
            writer.VariantInt(int(AccessibleView::Children(node).size()));
        } else if (name == "Locale") {
            writer.VariantString("");
        } else if (name == "AccessibleId") {
            // The control's number; windows without one (0, or -1 for labels) have none.
            const int id = node.IsApplication() || node.IsItem() ? 0 : node.wnd->GetDlgCtrlID();
            // Ids 0, -1 and 0xFFFF give an empty string; any other id gives its decimal form, for
            // example 1001 gives "1001".
            writer.VariantString(id == 0 || id == -1 || id == 0xFFFF ? "" : std::to_string(id));
        } else if (name == "HelpText") {
            writer.VariantString("");
        } else {
            return false;
        }
        return true;
    }
    if (interface == kApplication) {
        if (name == "ToolkitName")
            writer.VariantString(kToolkit);
        else if (name == "Version")
            writer.VariantString("1");
        else if (name == "AtspiVersion")
            writer.VariantString("2.1");
        else if (name == "Id")
            writer.VariantInt(m_applicationId);
        else
            return false;
        return true;
    }
    // Only the remaining interfaces need the node's Info, so it is fetched once, here.
    const AccessibleView::Info info = AccessibleView::Of(node);
    if (interface == kAction && name == "NActions") {
        writer.VariantInt(int(info.actions.size()));
    } else if (interface == kText && name == "CharacterCount") {
        writer.VariantInt(BusText::CharacterCount(info.text));
    } else if (interface == kText && name == "CaretOffset") {
        // The edit reports a position; the property is the caret's character offset in bus text.
        writer.VariantInt(BusText::OffsetOfPosition(info.text, info.caret));
    } else if (interface == kImage && name == "ImageDescription") {
        writer.VariantString(BusText::ToBus(info.description));
    } else if (interface == kImage && name == "ImageLocale") {
        writer.VariantString("");
    } else if (interface == kSelection && name == "NSelectedChildren") {
        // Counts children with the Selected bit set; a tab row with one chosen tab gives 1.
        int selected = 0;
        for (const AccessibleView::Info& child : AccessibleView::OfChildren(node))
            if (child.states & AtspiVocabulary::StateBit(AtspiVocabulary::StateSelected)) ++selected;
        writer.VariantInt(selected);
    } else {
        return false;
    }
    return true;
}

DBusMessage* AtspiServer::Properties(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    const char* interface = nullptr;
    const char* name = nullptr;
    // Get builds a reply before asking Property and releases it when the property is unknown.
    if (member == "Get") {
        if (!AtspiReader::Arguments(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name))
            return BadArguments(call);
        DBusMessage* reply = dbus_message_new_method_return(call);
        AtspiWriter writer(reply);
        if (Property(writer, node, interface, name)) return reply;
        dbus_message_unref(reply);
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    }
    if (member == "GetAll") {
        if (!AtspiReader::Arguments(call, DBUS_TYPE_STRING, &interface)) return BadArguments(call);
        // Must stay in step with the names Property answers. An interface not listed, such as
        // EditableText, gives an empty dictionary.
        static const std::vector<std::pair<std::string, std::vector<std::string>>> known = {
            {kAccessible, {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText"}},
            {kApplication, {"ToolkitName", "Version", "AtspiVersion", "Id"}},
            {kAction, {"NActions"}},
            {kText, {"CharacterCount", "CaretOffset"}},
            {kImage, {"ImageDescription", "ImageLocale"}},
            {kSelection, {"NSelectedChildren"}},
        };
        DBusMessage* reply = dbus_message_new_method_return(call);
        AtspiWriter(reply).Container(DBUS_TYPE_ARRAY, "{sv}", [&](AtspiWriter& map) {
            for (const auto& entry : known) {
                if (entry.first != interface) continue;
                for (const std::string& property : entry.second)
                    map.Container(DBUS_TYPE_DICT_ENTRY, nullptr, [&](AtspiWriter& pair) {
                        pair.String(property);
                        // A listed name that Property does not answer still appears, with an empty
                        // string, so the dictionary holds every name in the table.
                        if (!Property(pair, node, interface, property)) pair.VariantString("");
                    });
            }
        });
        return reply;
    }
    if (member == "Set") {
        // The registry numbers the applications it knows.
        DBusMessageIter args, value;
        if (!dbus_message_iter_init(call, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
            return BadArguments(call);
        dbus_message_iter_get_basic(&args, &interface);
        dbus_message_iter_next(&args);
        if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return BadArguments(call);
        dbus_message_iter_get_basic(&args, &name);
        dbus_message_iter_next(&args);
        if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT) return BadArguments(call);
        dbus_message_iter_recurse(&args, &value);
        // Only Application.Id on the application node, with an int32 value, is accepted. Any other
        // property or value type gets the read-only error.
        if (node.IsApplication() && std::string(interface) == kApplication && std::string(name) == "Id" &&
            dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_INT32) {
            dbus_int32_t id = 0;
            dbus_message_iter_get_basic(&value, &id);
            m_applicationId = id;
            return dbus_message_new_method_return(call);
        }
        return dbus_message_new_error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "read-only property");
    }
    return Unknown(call);
}

// ---- org.a11y.atspi.Application ----

DBusMessage* AtspiServer::Application(DBusMessage* call, const std::string& member) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (member == "GetLocale") {
        // Taken from the LANG environment variable, or "C" when it is unset.
        const char* locale = std::getenv("LANG");
        AtspiWriter(reply).String(locale ? locale : "C");
    } else if (member == "GetApplicationBusAddress") {
        // No bus of our own: clients talk to us on the accessibility bus.
        AtspiWriter(reply).String("");
    } else if (member != "RegisterEventListener" && member != "DeregisterEventListener") {
        dbus_message_unref(reply);
        return Unknown(call);
    }
    return reply;
}

// ---- org.a11y.atspi.Component ----

AccessibleNode AtspiServer::NodeAt(const AccessibleNode& node, int x, int y) {
    // Descends into the first showing child whose screen rectangle holds the point, and repeats
    // until no child does. The node reached last is returned.
    const std::vector<AccessibleNode> children = AccessibleView::Children(node);
    // Items and windows later in the list lie below the earlier ones.
    for (const AccessibleNode& child : children) {
        // Children that are not showing are skipped, so hidden windows never capture the point.
        if (!(AccessibleView::Of(child).states & AtspiVocabulary::StateBit(AtspiVocabulary::StateShowing))) continue;
        if (AccessibleView::ScreenRect(child).PtInRect(CPoint(x, y))) return NodeAt(child, x, y);
    }
    return node;
}

DBusMessage* AtspiServer::Component(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    AtspiWriter writer(reply);
    dbus_int32_t x = 0, y = 0;
    dbus_uint32_t coordType = 0;
    if (member == "GetExtents" || member == "GetPosition") {
        if (!WritePlace(call, node, member == "GetExtents", writer))
            return dbus_message_unref(reply), BadArguments(call);
    } else if (member == "GetSize") {
        // A size is the same in every coordinate type, so no argument is read.
        const CRect rect = AccessibleView::ScreenRect(node);
        writer.Int(rect.Width()).Int(rect.Height());
    } else if (member == "Contains" || member == "GetAccessibleAtPoint") {
        if (!AtspiReader::Arguments(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &coordType))
            return dbus_message_unref(reply), BadArguments(call);
        // The point is turned into screen coordinates once, so both the containment test and
        // NodeAt work in screen space.
        const CPoint point = ScreenPoint(node, x, y, coordType);
        const bool inside = AccessibleView::ScreenRect(node).PtInRect(point) != FALSE;
        if (member == "Contains")
            writer.Bool(inside);
        else if (!inside)
            writer.Reference("", "/org/a11y/atspi/null");
        else
            WriteReference(writer, NodeAt(node, point.x, point.y));
    } else if (member == "GetLayer") {
        // Child windows and items are on the widget layer. Top-level dialogs and alerts are on the
        // window layer, and every other top-level window is on the popup layer.
        const bool popup = node.wnd->IsTopLevel() && AccessibleView::Of(node).role != AtspiVocabulary::RoleDialog &&
                           AccessibleView::Of(node).role != AtspiVocabulary::RoleAlert;
        writer.UInt(!node.wnd->IsTopLevel() || node.IsItem() ? kLayerWidget : popup ? kLayerPopup : kLayerWindow);
    } else if (member == "GetMDIZOrder") {
        writer.Short(0);
    } else if (member == "GetAlpha") {
        writer.Double(1.0);
    } else if (member == "GrabFocus") {
        // Items never take focus. A window takes it only when it is focusable, visible and
        // enabled, and the answer says whether focus actually landed on it.
        const bool focusable = !node.IsItem() && (AccessibleView::Of(node).states &
                                                  AtspiVocabulary::StateBit(AtspiVocabulary::StateFocusable));
        if (focusable && node.wnd->IsWindowVisible() && node.wnd->IsWindowEnabled()) node.wnd->SetFocus();
        writer.Bool(focusable && CWnd::GetFocus() == node.wnd);
    } else if (member == "SetExtents" || member == "SetPosition" || member == "SetSize" || member == "ScrollTo" ||
               member == "ScrollToPoint") {
        // Windows keep the place and size their layout gives them.
        writer.Bool(false);
    } else {
        dbus_message_unref(reply);
        return Unknown(call);
    }
    return reply;
}

// ---- org.a11y.atspi.Action ----

void AtspiServer::DeferAction(const AccessibleNode& node, int action) {
    // The window pointer and item are copied because the node reference does not outlive this
    // call. When the action runs, a window that no longer exists is skipped.
    CWnd* wnd = node.wnd;
    const int item = node.item;
    m_defer([wnd, item, action] {
        if (WindowManager::Instance().Exists(wnd)) wnd->DoAccessibleAction(item, action);
    });
}

DBusMessage* AtspiServer::Action(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    const AccessibleView::Info info = AccessibleView::Of(node);
    DBusMessage* reply = dbus_message_new_method_return(call);
    AtspiWriter writer(reply);
    if (member == "GetActions") {
        // Each action's name serves as both name and localized name, with an empty key binding.
        writer.Container(DBUS_TYPE_ARRAY, "(sss)", [&](AtspiWriter& list) {
            for (const std::string& action : info.actions)
                list.Container(DBUS_TYPE_STRUCT, nullptr,
                               [&](AtspiWriter& entry) { entry.String(action).String(action).String(""); });
        });
        return reply;
    }
    // Every other member takes an action index, including GetKeyBinding, so a missing index is an
    // InvalidArgs error for all of them.
    dbus_int32_t index = 0;
    if (!AtspiReader::Arguments(call, DBUS_TYPE_INT32, &index)) return dbus_message_unref(reply), BadArguments(call);
    const bool valid = index >= 0 && size_t(index) < info.actions.size();
    if (member == "GetName" || member == "GetLocalizedName" || member == "GetDescription") {
        // A description is always empty, and so is the name for an index out of range.
        writer.String(valid && member != "GetDescription" ? info.actions[size_t(index)] : "");
    } else if (member == "GetKeyBinding") {
        writer.String("");
    } else if (member == "DoAction") {
        // True means only that the index was valid; the action itself runs later.
        if (valid) DeferAction(node, index);
        writer.Bool(valid);
    } else {
        dbus_message_unref(reply);
        return Unknown(call);
    }
    return reply;
}

// ---- org.a11y.atspi.Selection ----

DBusMessage* AtspiServer::Selection(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    const std::vector<AccessibleNode> children = AccessibleView::Children(node);
    // Infos are indexed by a child's position in children, so this relies on OfChildren listing
    // the children in the same order as Children.
    const std::vector<AccessibleView::Info> infos = AccessibleView::OfChildren(node);
    auto selected = [&infos](size_t child) {
        return (infos[child].states & AtspiVocabulary::StateBit(AtspiVocabulary::StateSelected)) != 0;
    };
    DBusMessage* reply = dbus_message_new_method_return(call);
    AtspiWriter writer(reply);
    dbus_int32_t index = 0;
    // Parsed for every member; members that take no index ignore a failed parse, so there is no
    // BadArguments here.
    const bool hasIndex = AtspiReader::Arguments(call, DBUS_TYPE_INT32, &index);
    const bool validChild = hasIndex && index >= 0 && size_t(index) < children.size();
    if (member == "GetSelectedChild") {
        // The index counts only selected children. With children 1 and 4 selected, index 1 finds
        // child 4. An item of -2 marks that nothing was found, which also covers a negative or too
        // large index.
        int seen = 0;
        AccessibleNode found{nullptr, -2};
        for (size_t i = 0; i < children.size(); ++i)
            if (selected(i) && seen++ == index) found = children[i];
        if (found.item == -2)
            writer.Reference("", "/org/a11y/atspi/null");
        else
            WriteReference(writer, found);
    } else if (member == "IsChildSelected") {
        writer.Bool(validChild && selected(size_t(index)));
    } else if (member == "SelectChild") {
        // Choosing a tab or an entry is a click on it.
        const bool item = validChild && children[size_t(index)].IsItem();
        if (item) DeferAction(children[size_t(index)], 0);
        writer.Bool(item);
    } else if (member == "DeselectSelectedChild" || member == "DeselectChild" || member == "SelectAll" ||
               member == "ClearSelection") {
        // One entry is always chosen in a tab row, a list or a menu.
        writer.Bool(false);
    } else {
        dbus_message_unref(reply);
        return Unknown(call);
    }
    return reply;
}

// ---- org.a11y.atspi.Image ----

DBusMessage* AtspiServer::Image(DBusMessage* call, const AccessibleNode& node, const std::string& member) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    AtspiWriter writer(reply);
    // Shares WritePlace with Component, so image extents and position equal the node's own.
    if (member == "GetImageExtents" || member == "GetImagePosition") {
        if (!WritePlace(call, node, member == "GetImageExtents", writer))
            return dbus_message_unref(reply), BadArguments(call);
    } else if (member == "GetImageSize") {
        const CRect rect = AccessibleView::ScreenRect(node);
        writer.Int(rect.Width()).Int(rect.Height());
    } else {
        dbus_message_unref(reply);
        return Unknown(call);
    }
    return reply;
}
