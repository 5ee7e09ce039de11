#!/usr/bin/python3
# What a screen reader sees of a running program, through the client library
# screen readers use. Each run does one thing and prints what it saw, one
# fact per line, for the test to compare:
#   tree                       every object: depth, id, role, name, states,
#                              description
#   tab COUNT                  presses Tab COUNT times (xdotool) and prints
#                              the objects that got the focus, in order
#   settext ID TEXT            sets an edit's text, prints it as read back
#   press ID                   the first action of a control
#   namechange ID PRESSID      presses PRESSID and prints the names ID takes
#   alert PRESSID              presses PRESSID and prints the alert that
#                              comes up: its role, name and children
#   texts ID                   an edit's text, caret and character count
#   edit ID insert POS TEXT LENGTH | delete START END | select START END
#                              changes an edit's text or selection through
#                              the reader's interfaces; prints the text,
#                              the selection and the caret
#   choose ID ITEM             presses ID, chooses ITEM in the menu that opens
#                              and prints the window that becomes active
#   relations ID               the relations of an object and their targets
#   watch COUNT EVENTS ACTION ARG...
#                              does ACTION (press ID, or settext ID TEXT) and
#                              prints the first COUNT of the events (comma-
#                              separated kinds) that come: kind, source id,
#                              detail, data
#   extents ID...              where objects lie on the screen: x,y,w,h
#   await ROLE X Y             moves the pointer to X Y (xdotool), waits for
#                              a showing window of that role (a tooltip) and
#                              prints it
#   refresh LIST EDIT PATH OK COUNT
#                              types PATH into EDIT, presses OK and prints the
#                              entries LIST loses and gains, until COUNT came
# The program is found by its application name (the first argument).

import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The interface getters of this client version warn that they will be renamed.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# Only a broken run waits this long; a loaded machine may need much of it.
TIMEOUT_S = 30


def find_application(name):
    deadline = time.time() + TIMEOUT_S
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name and app.get_child_count() > 0:
                return app
        time.sleep(0.1)
    sys.exit("no application named %s" % name)


def states(node):
    names = [s.value_nick for s in node.get_state_set().get_states()]
    return ",".join(sorted(names))


def describe(node):
    return "%s|%s|%s|%s|%s" % (node.get_accessible_id(), node.get_role_name(), node.get_name(), states(node),
                               node.get_description())


def walk(node, depth=0):
    yield depth, node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def find(app, ident):
    """The object with an id, or "ROLE:NAME"; "ID@ROLE" looks inside the showing object of
    that role (a message box's OK button is not the window's)."""
    ident, _, role = ident.partition("@")
    if role:
        scopes = [n for _, n in walk(app) if n.get_role_name() == role and showing(n)]
        if not scopes:
            sys.exit("no showing %s" % role)
        app = scopes[-1]
    # Identifiers repeat across the pages of a window: the showing one.
    # Objects without one (tabs, menu entries) go by "ROLE:NAME".
    role_name = ident.partition(":")
    if role_name[1]:
        matches = [n for _, n in walk(app) if (n.get_role_name(), n.get_name()) == (role_name[0], role_name[2])]
    else:
        matches = [n for _, n in walk(app) if n.get_accessible_id() == ident]
    for node in matches:
        if showing(node):
            return node
    if matches:
        return matches[0]
    sys.exit("no object with id %s" % ident)


def press(node):
    action = node.get_action_iface()
    if action is None:
        sys.exit("%s has no action" % describe(node))
    return action.do_action(0)


def sync(app):
    """Returns once the program has read what the bus sent it before now.
    The registry tells the program of a new listener before it answers the
    registration, and the program reads its bus in order: after a call it
    answered, the program knows of the listener and will not leave it out."""
    app.clear_cache()
    app.get_child_count()


def collect(app, events, trigger, enough):
    """Listens for `events`, runs trigger(), returns what came until enough(seen)."""
    seen = []
    loop = GLib.MainLoop()

    def on_event(event):
        seen.append(event)
        if enough(seen):
            loop.quit()

    listener = Atspi.EventListener.new(on_event)
    for name in events:
        listener.register(name)
    sync(app)
    GLib.idle_add(lambda: (trigger(), False)[1])
    GLib.timeout_add(TIMEOUT_S * 1000, loop.quit)
    loop.run()
    for name in events:
        listener.deregister(name)
    return seen


def main():
    app = find_application(sys.argv[1])
    command, args = sys.argv[2], sys.argv[3:]
    if command == "tree":
        for depth, node in walk(app):
            print("%d|%s" % (depth, describe(node)))
    elif command == "tab":
        count = int(args[0])

        def tabs():
            for _ in range(count):
                subprocess.run(["xdotool", "key", "Tab"], check=True)
                time.sleep(0.15)

        focused = [e for e in collect(app, ["object:state-changed:focused"], tabs,
                                      lambda s: sum(1 for e in s if e.detail1 == 1) >= count)
                   if e.detail1 == 1]
        for event in focused:
            print(describe(event.source))
    elif command == "settext":
        node = find(app, args[0])
        editable = node.get_editable_text_iface()
        print("set=%s" % editable.set_text_contents(args[1]))
        text = node.get_text_iface()
        print("text=%s" % text.get_text(0, -1))
    elif command == "texts":
        text = find(app, args[0]).get_text_iface()
        print("text=%s" % text.get_text(0, -1))
        print("count=%d" % text.get_character_count())
        print("caret=%d" % text.get_caret_offset())
    elif command == "edit":
        node, operation = find(app, args[0]), args[1]
        text = node.get_text_iface()
        if operation == "insert":
            node.get_editable_text_iface().insert_text(int(args[2]), args[3], int(args[4]))
        elif operation == "delete":
            node.get_editable_text_iface().delete_text(int(args[2]), int(args[3]))
        else:
            text.add_selection(int(args[2]), int(args[3]))
        chosen = text.get_selection(0)
        print("text=%s" % text.get_text(0, -1))
        print("selection=%d,%d" % (chosen.start_offset, chosen.end_offset))
        print("caret=%d" % text.get_caret_offset())
    elif command == "choose":
        button, item = find(app, args[0]), args[1]

        def open_and_choose():
            press(button)
            deadline = time.time() + TIMEOUT_S
            while time.time() < deadline:
                for _, node in walk(app):
                    if node.get_role_name() == "menu item" and node.get_name() == item and showing(node):
                        print("menu=%s" % describe(node.get_parent()))
                        node.get_action_iface().do_action(0)
                        return
                time.sleep(0.1)

        for event in collect(app, ["window:activate"], open_and_choose, lambda s: len(s) > 0):
            print("active=%s" % describe(event.source))
    elif command == "relations":
        for relation in find(app, args[0]).get_relation_set():
            kind = relation.get_relation_type().value_nick
            for i in range(relation.get_n_targets()):
                target = relation.get_target(i)
                print("%s=%s|%s" % (kind, target.get_role_name(), target.get_name()))
    elif command == "refresh":
        listing, edit, path, ok, count = find(app, args[0]), find(app, args[1]), args[2], find(app, args[3]), int(args[4])

        def type_and_open():
            edit.get_editable_text_iface().set_text_contents(path)
            press(ok)

        def adds(seen):
            return sum(1 for e in seen if e.source == listing and e.type.endswith(":add"))

        for event in collect(app, ["object:children-changed"], type_and_open, lambda s: adds(s) >= count):
            if event.source != listing:
                continue
            if event.type.endswith(":add"):
                print("add=%s" % event.any_data.get_name())
            else:
                print("remove")
    elif command == "watch":
        count, kinds, action = int(args[0]), args[1].split(","), args[2:]
        target = find(app, action[1])
        if action[0] == "press":
            def act():
                press(target)
        else:
            def act():
                target.get_editable_text_iface().set_text_contents(action[2])
        for event in collect(app, kinds, act, lambda s: len(s) >= count)[:count]:
            data = event.any_data if isinstance(event.any_data, (str, int)) else ""
            print("%s|%s|%d|%s" % (event.type, event.source.get_accessible_id(), event.detail1, data))
    elif command == "extents":
        for ident in args:
            box = find(app, ident).get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            print("%s=%d,%d,%d,%d" % (ident, box.x, box.y, box.width, box.height))
    elif command == "await":
        # The pointer moves once the client is ready: a tooltip is shown for
        # a few seconds only.
        subprocess.run(["xdotool", "mousemove", args[1], args[2]], check=True)
        deadline = time.time() + TIMEOUT_S
        while time.time() < deadline:
            # Only the windows are looked at: a tooltip is shown for a few
            # seconds, which a walk of the whole tree on a loaded machine
            # might take.
            app.clear_cache()
            windows = [app.get_child_at_index(i) for i in range(app.get_child_count())]
            shown = [n for n in windows if n is not None and n.get_role_name() == args[0] and showing(n)]
            if shown:
                print(describe(shown[0]))
                break
            time.sleep(0.1)
    elif command == "press":
        print("pressed=%s" % press(find(app, args[0])))
    elif command == "namechange":
        watched, pressed = args[0], args[1]
        target = find(app, pressed)
        names = collect(app, ["object:property-change:accessible-name"], lambda: press(target),
                        lambda s: any(e.source.get_accessible_id() == watched for e in s))
        for event in names:
            if event.source.get_accessible_id() == watched:
                print("name=%s" % event.any_data)
    elif command == "alert":
        target = find(app, args[0])
        activated = collect(app, ["window:activate"], lambda: press(target),
                            lambda s: any(e.source.get_role() == Atspi.Role.ALERT for e in s))
        for event in activated:
            if event.source.get_role() != Atspi.Role.ALERT:
                continue
            alert = event.source
            print("alert=%s" % describe(alert))
            for depth, node in walk(alert):
                if depth:
                    print("child=%s" % describe(node))
            break
    else:
        sys.exit("unknown command %s" % command)


if __name__ == "__main__":
    main()
