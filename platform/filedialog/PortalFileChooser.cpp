/*
 * Asks the XDG desktop portal for one file to open and waits on the session bus for the user's
 * answer. OpenFile connects if needed and builds a request token from the process id and a
 * counter. It subscribes to the portal's NameOwnerChanged and to Response signals under the
 * request folder, then sends the OpenFile call built by MakeOpenFileCall. AwaitResponse pumps the
 * connection: it reads the method reply, which may name another request path, and stops on
 * disconnection or on the portal losing its owner. A matching Response is decoded into a local
 * path through FirstUri and PathFromFileUri. Between reads the idle handler runs, and when it
 * returns false the request is closed and reported as Cancelled.
 */
#include "platform/filedialog/PortalFileChooser.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dbus/dbus.h>
#include <unistd.h>

#include "platform/system/SessionBus.h"

namespace {

constexpr const char* kObjectPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kRequestFolder = "/org/freedesktop/portal/desktop/request";
// Bounds only the wait for the OpenFile reply and the blocking ListActivatableNames call; the
// user's answer itself is awaited without a limit.
constexpr int kCallTimeoutMs = 25000;  // the bus's own default for an answer
// The longest one dbus_connection_read_write waits, and so the interval between idle handler
// calls.
constexpr int kPollMs = 50;

// The response codes of a request's Response signal.
enum ResponseCode : dbus_uint32_t {
    kResponseSuccess = 0,
    kResponseCancelled = 1,  // the chooser's Cancel button
    kResponseOther = 2,      // closed some other way (Escape, its close box)
};

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
// Owns one message reference and drops it when it leaves scope, including messages popped and
// ignored in AwaitResponse.
typedef std::unique_ptr<DBusMessage, MessageUnref> Message;

class ScopedError {
public:
    ScopedError() { dbus_error_init(&m_error); }
    ~ScopedError() { dbus_error_free(&m_error); }
    // Overloading & lets `&error` pass the inner DBusError* straight to libdbus calls that fill
    // it.
    DBusError* operator&() { return &m_error; }
    bool IsSet() const { return dbus_error_is_set(&m_error); }
    std::string Text() const {
        // Gives "name: message", with an empty side for a part that is unset.
        return std::string(m_error.name ? m_error.name : "") + ": " + (m_error.message ? m_error.message : "");
    }

private:
    DBusError m_error;
};

// ---- building the request ----

void AppendString(DBusMessageIter* iter, const std::string& text) {
    const char* value = text.c_str();
    // libdbus takes a string as the address of a const char*; value points into text, which must
    // outlive the append.
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

// (sa(us)): a name and its patterns; kind 0 is a glob pattern.
void AppendFileType(DBusMessageIter* iter, const FileType& type) {
    DBusMessageIter patterns;
    AppendString(iter, type.description);
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(us)", &patterns);
    // Holds the globs in first-seen order without repeats: when a pattern's any-case form equals
    // the pattern, or two patterns yield the same glob, it is sent once.
    std::vector<std::string> globs;
    for (const std::string& pattern : type.patterns) {
        // Choosers match patterns in exact case; the names we are given
        // match in any case.
        for (const std::string& glob : {pattern, FileTypeFilter::AnyCaseGlob(pattern)}) {
            bool known = false;
            for (const std::string& g : globs) known = known || g == glob;
            if (!known) globs.push_back(glob);
        }
    }
    for (const std::string& glob : globs) {
        DBusMessageIter entry;
        const dbus_uint32_t kind = 0;
        // A struct container takes no signature of its own; its contents define it.
        dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_UINT32, &kind);
        AppendString(&entry, glob);
        dbus_message_iter_close_container(&patterns, &entry);
    }
    dbus_message_iter_close_container(iter, &patterns);
}

// One {sv} entry of the options; `fill` writes the value of signature `signature`.
template <typename Fill>
void AppendOption(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    // The key is passed as the address of the const char*, as libdbus expects for strings.
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    fill(&variant);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

void AppendBool(DBusMessageIter* dict, const char* key, bool value) {
    AppendOption(dict, key, "b", [value](DBusMessageIter* v) {
        const dbus_bool_t flag = value ? TRUE : FALSE;
        dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &flag);
    });
}

Message MakeOpenFileCall(const PortalFileChooser::Request& request, const std::string& token) {
    // On allocation failure the empty Message goes back, and SendOpenFile reports it as out of
    // memory.
    Message call(dbus_message_new_method_call(PortalFileChooser::kServiceName, kObjectPath, kFileChooser, "OpenFile"));
    if (!call) return call;
    DBusMessageIter args, options;
    dbus_message_iter_init_append(call.get(), &args);
    // OpenFile takes, in this order, the parent window, the title and the a{sv} options.
    AppendString(&args, request.parentWindow);
    AppendString(&args, request.title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
    // The token lets the service build the request path from it, which RequestPath predicts before
    // the reply arrives.
    AppendOption(&options, "handle_token", "s", [&token](DBusMessageIter* v) { AppendString(v, token); });
    AppendBool(&options, "modal", true);
    // Only one file may be picked, which is why FirstUri reads just the first entry of "uris".
    AppendBool(&options, "multiple", false);
    const std::vector<FileType>& types = request.filter.Types();
    AppendOption(&options, "filters", "a(sa(us))", [&types](DBusMessageIter* v) {
        DBusMessageIter list;
        dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
        for (const FileType& type : types) {
            DBusMessageIter item;
            dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &item);
            AppendFileType(&item, type);
            dbus_message_iter_close_container(&list, &item);
        }
        dbus_message_iter_close_container(v, &list);
    });
    AppendOption(&options, "current_filter", "(sa(us))", [&types](DBusMessageIter* v) {
        DBusMessageIter item;
        dbus_message_iter_open_container(v, DBUS_TYPE_STRUCT, nullptr, &item);
        // The first file type is the one preselected in the chooser.
        AppendFileType(&item, types.front());
        dbus_message_iter_close_container(v, &item);
    });
    if (!request.currentFolder.empty()) {
        // A byte string with its terminating zero.
        const std::string& folder = request.currentFolder;
        AppendOption(&options, "current_folder", "ay", [&folder](DBusMessageIter* v) {
            DBusMessageIter bytes;
            const char* data = folder.c_str();
            dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "y", &bytes);
            // The length counts the terminating zero, so "/tmp" is sent as 5 bytes.
            dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(folder.size() + 1));
            dbus_message_iter_close_container(v, &bytes);
        });
    }
    dbus_message_iter_close_container(&args, &options);
    return call;
}

// ---- reading the answer ----

// The first entry of the "uris" option of a{sv} results.
bool FirstUri(DBusMessageIter* results, std::string& uri) {
    // Expects the iterator on the a{sv} results; entries with a non-string key, another key, or a
    // value that is not a string array are skipped.
    if (dbus_message_iter_get_arg_type(results) != DBUS_TYPE_ARRAY) return false;
    DBusMessageIter entries;
    dbus_message_iter_recurse(results, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
        DBusMessageIter entry, variant, list;
        dbus_message_iter_recurse(&entries, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (!key || std::string(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&variant) != DBUS_TYPE_STRING)
            continue;
        dbus_message_iter_recurse(&variant, &list);
        // An empty "uris" list ends the search: the answer names no file.
        if (dbus_message_iter_get_arg_type(&list) != DBUS_TYPE_STRING) return false;
        const char* value = nullptr;
        dbus_message_iter_get_basic(&list, &value);
        uri = value ? value : "";
        return true;
    }
    return false;
}

// Responses of every request of the portal: services that choose the
// request path themselves may answer before we learn that path.
std::string ResponseRule() {
    // path_namespace matches the request folder and every path below it, so a Response is caught
    // whichever sender part the service puts in the path.
    return "type='signal',sender='" + std::string(PortalFileChooser::kServiceName) + "',interface='" +
           std::string(kRequest) + "',member='Response',path_namespace='" + kRequestFolder + "'";
}

std::string OwnerRule() {
    // arg0 narrows NameOwnerChanged to the portal's own name.
    return "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
           "member='NameOwnerChanged',arg0='" +
           std::string(PortalFileChooser::kServiceName) + "'";
}

// NameOwnerChanged telling that the portal has no owner any more.
bool PortalVanished(DBusMessage* message) {
    if (!dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) return false;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    DBusError error;
    dbus_error_init(&error);
    const bool read = dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                            DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    // An empty new owner means the name was released and the portal is gone.
    return read && std::string(name) == PortalFileChooser::kServiceName && *newOwner == '\0';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Match rules added for one request, removed again when it ends.
class Subscription {
public:
    explicit Subscription(DBusConnection* bus) : m_bus(bus) {}
    // Removal errors are not collected. The flush pushes the removals, and anything else queued
    // such as a Close call, out before OpenFile returns.
    ~Subscription() {
        for (const std::string& rule : m_rules) dbus_bus_remove_match(m_bus, rule.c_str(), nullptr);
        dbus_connection_flush(m_bus);
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    bool Add(const std::string& rule, std::string& error) {
        ScopedError matchError;
        dbus_bus_add_match(m_bus, rule.c_str(), &matchError);
        if (matchError.IsSet()) {
            error = "the session bus refused to pass on the answer: " + matchError.Text();
            return false;
        }
        // A rule is recorded only once the bus has accepted it, so the destructor removes only
        // rules that were added.
        m_rules.push_back(rule);
        return true;
    }

private:
    DBusConnection* m_bus;
    std::vector<std::string> m_rules;
};

bool SendOpenFile(DBusConnection* bus, const PortalFileChooser::Request& request, const std::string& token,
                  dbus_uint32_t& serial, std::string& error) {
    Message call = MakeOpenFileCall(request, token);
    // Sending only queues the call and stores the serial that the reply will carry; the flush
    // writes it out at once.
    if (!call || !dbus_connection_send(bus, call.get(), &serial)) {
        error = "out of memory for the request";
        return false;
    }
    dbus_connection_flush(bus);
    return true;
}

bool IsReplyTo(DBusMessage* message, dbus_uint32_t serial) {
    const int type = dbus_message_get_type(message);
    // A normal return and an error reply both match by reply serial.
    return (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
           dbus_message_get_reply_serial(message) == serial;
}

// The reply to the call names the request object whose Response signal
// carries the answer; older services choose that path themselves.
bool ReadReply(DBusMessage* reply, std::string& handle, std::string& error) {
    ScopedError callError;
    if (dbus_set_error_from_message(&callError, reply)) {
        error = "the file chooser refused the request: " + callError.Text();
        return false;
    }
    const char* object = nullptr;
    ScopedError argsError;
    if (!dbus_message_get_args(reply, &argsError, DBUS_TYPE_OBJECT_PATH, &object, DBUS_TYPE_INVALID)) {
        error = "the file chooser answered the request with something else than a request object";
        return false;
    }
    // The handle now becomes the path the service named; AwaitResponse compares later Response
    // signals with it.
    handle = object;
    return true;
}

bool IsResponseTo(DBusMessage* message, const std::string& handle) {
    const char* path = dbus_message_get_path(message);
    // ResponseRule lets in Responses for any request below the folder; the exact path comparison
    // keeps only this one.
    return dbus_message_is_signal(message, kRequest, "Response") && handle == (path ? path : "");
}

// The Response signal: a response code, then the results.
PortalFileChooser::Outcome ReadResponse(DBusMessage* response, std::string& path, std::string& error) {
    DBusMessageIter args;
    if (!dbus_message_iter_init(response, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32) {
        error = "the file chooser's answer cannot be read";
        return PortalFileChooser::Outcome::Failed;
    }
    dbus_uint32_t code = kResponseOther;
    dbus_message_iter_get_basic(&args, &code);
    // Cancelled or closed otherwise: either way the user chose nothing.
    if (code != kResponseSuccess) return PortalFileChooser::Outcome::Cancelled;
    std::string uri;
    if (!dbus_message_iter_next(&args) || !FirstUri(&args, uri)) {
        error = "the file chooser's answer names no file";
        return PortalFileChooser::Outcome::Failed;
    }
    // A URI that is not a local file makes the whole answer Failed, with the URI in the message.
    if (!PortalFileChooser::PathFromFileUri(uri, path)) {
        error = "the file chosen is not a local file: " + uri;
        return PortalFileChooser::Outcome::Failed;
    }
    return PortalFileChooser::Outcome::Chosen;
}

// The user gave up in our window: the chooser closes too.
void CloseRequest(DBusConnection* bus, const std::string& handle) {
    Message close(dbus_message_new_method_call(PortalFileChooser::kServiceName, handle.c_str(), kRequest, "Close"));
    if (!close) return;
    // No reply is wanted. The message is not flushed here; the Subscription destructor's flush
    // sends it when OpenFile returns.
    dbus_message_set_no_reply(close.get(), TRUE);
    dbus_connection_send(bus, close.get(), nullptr);
}

// Reads the bus until the chooser answers the request at `handle` (or the
// path the reply names instead), keeping the caller's windows alive.
PortalFileChooser::Outcome AwaitResponse(DBusConnection* bus, dbus_uint32_t serial, std::string handle,
                                         std::string& path, std::string& error,
                                         const PortalFileChooser::IdleHandler& idle) {
    // Until the reply arrives, handle is the path RequestPath predicted from the token.
    const auto replyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallTimeoutMs);
    bool replied = false;
    for (;;) {
        // Drains every queued message before blocking again; messages that match nothing are
        // dropped here.
        while (Message message{dbus_connection_pop_message(bus)}) {
            if (IsReplyTo(message.get(), serial)) {
                if (!ReadReply(message.get(), handle, error)) return PortalFileChooser::Outcome::Failed;
                replied = true;
                // A Response may sit in the queue right behind the reply, so the loop continues
                // over the same batch.
                continue;
            }
            if (dbus_message_is_signal(message.get(), DBUS_INTERFACE_LOCAL, "Disconnected")) {
                error = "the session bus closed the connection";
                return PortalFileChooser::Outcome::Failed;
            }
            if (PortalVanished(message.get())) {
                error = "the file chooser service stopped";
                return PortalFileChooser::Outcome::Failed;
            }
            if (IsResponseTo(message.get(), handle)) return ReadResponse(message.get(), path, error);
        }
        // Checked only after draining, so a reply already queued is seen before the deadline can
        // fail the call.
        if (!replied && std::chrono::steady_clock::now() > replyDeadline) {
            error = "the file chooser did not answer";
            return PortalFileChooser::Outcome::Failed;
        }
        // Runs once per pass, about every kPollMs; false closes the chooser and reports Cancelled.
        if (idle && !idle()) {
            CloseRequest(bus, handle);
            return PortalFileChooser::Outcome::Cancelled;
        }
        // Blocks up to kPollMs for traffic and returns false once the connection is gone.
        if (!dbus_connection_read_write(bus, kPollMs)) {
            error = "the session bus closed the connection";
            return PortalFileChooser::Outcome::Failed;
        }
    }
}

}  // namespace

PortalFileChooser::PortalFileChooser() = default;

PortalFileChooser::~PortalFileChooser() {
    if (m_bus) {
        // The connection is closed and then its reference is dropped; m_bus is not used after
        // this.
        dbus_connection_close(m_bus);
        dbus_connection_unref(m_bus);
    }
}

bool PortalFileChooser::Connect(std::string& error) {
    // An existing connection is kept, so repeated calls are cheap.
    if (m_bus) return true;
    const std::string address = SessionBus::Address();
    if (address.empty()) {
        error = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        return false;
    }
    std::string reason;
    m_bus = SessionBus::Connect(address, reason);
    if (!m_bus) error = "session bus: " + reason;
    return m_bus != nullptr;
}

bool PortalFileChooser::IsAvailable() {
    if (!m_bus) return false;
    ScopedError error;
    // A running owner answers at once; otherwise the bus is asked, with a blocking call of up to
    // kCallTimeoutMs, which names it can start.
    if (dbus_bus_name_has_owner(m_bus, kServiceName, &error)) return true;
    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "ListActivatableNames"));
    if (!call) return false;
    ScopedError callError;
    Message reply(dbus_connection_send_with_reply_and_block(m_bus, call.get(), kCallTimeoutMs, &callError));
    DBusMessageIter args, names;
    if (!reply || !dbus_message_iter_init(reply.get(), &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return false;
    dbus_message_iter_recurse(&args, &names);
    for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
        const char* name = nullptr;
        dbus_message_iter_get_basic(&names, &name);
        if (name && std::string(name) == kServiceName) return true;
    }
    return false;
}

std::string PortalFileChooser::RequestPath(const std::string& uniqueName, const std::string& token) {
    std::string sender = uniqueName;
    // Object path elements take only letters, digits and underscores, so ":1.42" becomes "1_42".
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

bool PortalFileChooser::PathFromFileUri(const std::string& uri, std::string& path) {
    const std::string scheme = "file://";
    if (uri.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return false;
    std::string rest = uri.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    const std::string host = rest.substr(0, slash);
    // Only an empty host or "localhost" counts as this machine.
    if (!host.empty() && host != "localhost") return false;
    rest = rest.substr(slash, rest.find_first_of("?#", slash) - slash);
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        // An escape needs two more characters: "/%4" fails because i + 2 reaches the size.
        if (i + 2 >= rest.size()) return false;
        const int high = HexDigit(rest[i + 1]);
        const int low = HexDigit(rest[i + 2]);
        // "%00" is refused because a path cannot hold a NUL byte.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        // Each escape gives one byte, so "%20" becomes a space and multi-byte UTF-8 is rebuilt
        // byte by byte.
        decoded += char(high * 16 + low);
        i += 2;
    }
    path = decoded;
    return true;
}

PortalFileChooser::Outcome PortalFileChooser::OpenFile(const Request& request, std::string& path, std::string& error,
                                                       const IdleHandler& idle) {
    if (!m_bus && !Connect(error)) return Outcome::Failed;
    // The process id tells processes apart and the counter tells this process's requests apart;
    // both keep the token to digits, letters and an underscore.
    static unsigned counter = 0;
    const std::string token = "pdfimport" + std::to_string(unsigned(getpid())) + "_" + std::to_string(++counter);
    const char* unique = dbus_bus_get_unique_name(m_bus);
    // The answer is a signal on the request object: listen before asking,
    // as a quick chooser may answer right after the call returns.
    Subscription subscription(m_bus);
    // If the second rule fails, the destructor still removes the first.
    if (!subscription.Add(OwnerRule(), error) || !subscription.Add(ResponseRule(), error)) return Outcome::Failed;
    dbus_uint32_t serial = 0;
    if (!SendOpenFile(m_bus, request, token, serial, error)) return Outcome::Failed;
    return AwaitResponse(m_bus, serial, RequestPath(unique ? unique : "", token), path, error, idle);
}
