#!/usr/bin/python3
# A scripted desktop Settings portal: owns org.freedesktop.portal.Desktop on the session bus in
# DBUS_SESSION_BUS_ADDRESS and answers org.freedesktop.portal.Settings ReadAll from the settings
# given as its argument, JSON of {namespace: {key: value in GVariant text}}, e.g.
#   {"org.freedesktop.appearance": {"color-scheme": "uint32 1"}}
# Each line on standard input, JSON of [namespace, key, value in GVariant text], changes one
# setting and emits SettingChanged, as a desktop does when the user changes it. With --silent it
# takes every call and never answers. It prints "ready" once it owns the name.
import json
import os
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"

silent = "--silent" in sys.argv[1:]
given = [argument for argument in sys.argv[1:] if argument != "--silent"]
settings = {
    namespace: {key: GLib.Variant.parse(None, text) for key, text in keys.items()}
    for namespace, keys in json.loads(given[0] if given else "{}").items()
}
held = []  # the calls a silent portal never answers, kept so that they are not answered for it


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if silent:
        held.append(invocation)
        return
    (namespaces,) = parameters.unpack()
    answer = {namespace: settings[namespace] for namespace in namespaces if namespace in settings}
    invocation.return_value(GLib.Variant("(a{sa{sv}})", (answer,)))


pending = b""  # what came on standard input after its last full line


# Reads the descriptor itself: a buffered reader would take several lines written at once and
# hand out one, and the watch, seeing nothing left to read, would hold the others back.
def on_input(fd, condition):
    global pending
    chunk = os.read(fd, 65536)
    if not chunk:
        loop.quit()
        return False
    *lines, pending = (pending + chunk).split(b"\n")
    for line in lines:
        namespace, key, text = json.loads(line)
        value = GLib.Variant.parse(None, text)
        settings.setdefault(namespace, {})[key] = value
        bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                        GLib.Variant("(ssv)", (namespace, key, value)))
    return True


def on_name(connection, name):
    print("ready", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
bus.register_object(PATH, node.interfaces[0], on_call, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, on_name, None)
loop = GLib.MainLoop()
GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
