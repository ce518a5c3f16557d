#!/usr/bin/python3
"""What a screen reader hears of the drop-down lists of one program, read
through the accessibility bus (AT-SPI) the way a screen reader reads it.

  screen_reader.py PID
      Prints one line of JSON: every drop-down list of the program with the
      process id PID, in the order of its tree.
  screen_reader.py PID --listen
      Listens for the changes a screen reader follows on a list (its name,
      its value, a text put in), prints "listening" once the program is sure to send them,
      then one line of JSON for each change of a list, until its input is
      closed.

Each list is {"name", "description", "labels" (names of the objects it is
labelled by), "text" (its text, when it has the text interface), "value"
(when it has the value interface), "selected" (names of its selected
children, or its popup's)}; a change also has "event", its type, and a text
put in also "inserted", that text. Exits with
2 when the program is not on the bus within 10 s, and with 3 when listening
lasted longer than 60 s.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def program(pid):
    deadline = time.monotonic() + 10
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        if time.monotonic() > deadline:
            sys.exit(2)
        time.sleep(0.05)


def lists_in(node, found):
    if node.get_role() == Atspi.Role.COMBO_BOX:
        found.append(node)
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            lists_in(child, found)


def selected_names(node):
    if "Selection" not in node.get_interfaces():
        return []
    names = []
    for i in range(Atspi.Selection.get_n_selected_children(node)):
        names.append(Atspi.Selection.get_selected_child(node, i).get_name())
    return names


def heard(node):
    labels = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            labels += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    interfaces = node.get_interfaces()
    text = Atspi.Text.get_text(node, 0, -1) if "Text" in interfaces else None
    value = Atspi.Value.get_current_value(node) if "Value" in interfaces else None
    selected = selected_names(node)
    if not selected and node.get_child_count() > 0:
        selected = selected_names(node.get_child_at_index(0))
    return {
        "name": node.get_name(),
        "description": node.get_description(),
        "labels": labels,
        "text": text,
        "value": value,
        "selected": selected,
    }


def read(pid):
    found = []
    lists_in(program(pid), found)
    print(json.dumps([heard(node) for node in found], ensure_ascii=False), flush=True)


def listen(pid):
    app = program(pid)
    loop = GLib.MainLoop()

    def on_change(event):
        if event.source is not None and event.source.get_role() == Atspi.Role.COMBO_BOX:
            told = heard(event.source)
            told["event"] = event.type
            if event.type.startswith("object:text-changed:insert"):
                told["inserted"] = event.any_data
            print(json.dumps(told, ensure_ascii=False), flush=True)

    # The changes a screen reader follows on a list.
    events = ["object:property-change:accessible-name", "object:value-changed", "object:text-changed:insert"]
    listener = Atspi.EventListener.new(on_change)
    for event in events:
        listener.register(event)
    # The registry tells the program of the new listener before it answers
    # the registration; a question to the program afterwards is answered
    # only once the program has taken that in, so from now on it sends the
    # name changes.
    app.get_attributes()
    print("listening", flush=True)

    def on_input(channel, condition):
        if condition & (GLib.IO_HUP | GLib.IO_ERR) or not channel.readline():
            loop.quit()
            return False
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_input)
    timed_out = []
    GLib.timeout_add_seconds(60, lambda: timed_out.append(True) or loop.quit())
    loop.run()
    for event in events:
        listener.deregister(event)
    sys.exit(3 if timed_out else 0)


if __name__ == "__main__":
    pid = int(sys.argv[1])
    if sys.argv[2:] == ["--listen"]:
        listen(pid)
    else:
        read(pid)
