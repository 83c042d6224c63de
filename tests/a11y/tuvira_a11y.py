"""Drives the real tuvira-admin the way assistive tools do: through the AT-SPI bus.

A Desktop starts a virtual X display, the stand-in API with demo data and the program, then
finds controls by role and accessible name in the program's accessibility tree, reads what it
announces (focus changes, names of notifications) and types through XTEST (xdotool). Every wait
polls with a deadline, so a slow machine only makes a flow slower, never wrong.

Run under dbus-run-session and scripts/with-test-session.sh (a private session bus, on which
the AT-SPI bus is started on demand, and an unlocked gnome-keyring for the token).
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Generous: CI runs this on a slow machine, twice over in the sanitizer build.
TIMEOUT = float(os.environ.get("TUVIRA_A11Y_TIMEOUT", "60"))

# What a screen reader listens to: focus, names, what shows, and the caret (a caret move
# before a control's focus event makes a screen reader take the control as already announced).
EVENT_KINDS = ("object:state-changed:focused", "object:property-change:accessible-name",
               "object:state-changed:showing", "object:text-caret-moved")

EMAIL = "gestor@tuvira.test"
PASSWORD = "senha-de-teste-a11y"


class FlowFailure(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise FlowFailure(what)


def wait_until(what, probe, timeout=TIMEOUT):
    """Polls `probe` (pumping the AT-SPI events meanwhile) until it returns something truthy."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        pump()
        try:
            result = probe()
            if result:
                return result
        except GLib.Error as error:  # the object went away while we looked at it
            last_error = error
        if time.monotonic() > deadline:
            raise FlowFailure(f"timed out waiting for {what}" + (f" ({last_error})" if last_error else ""))
        time.sleep(0.05)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def role(obj):
    return obj.get_role_name()


def name(obj):
    return obj.get_name() or ""


def showing(obj):
    states = obj.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def has_state(obj, state):
    return obj.get_state_set().contains(state)


def children(obj):
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            yield child


def is_message(kind, detail, role_name, name_text, description):
    """A notification that has just been shown, with its text."""
    return kind == "object:state-changed:showing" and detail == 1 and role_name == "notification" and name_text


class Desktop:
    """The program on a virtual display, against the stand-in API."""

    def __init__(self, admin_binary, api_binary):
        self.tmp = tempfile.mkdtemp(prefix="tuvira-a11y.")
        self.processes = []
        self.events = []
        self._listener = None
        try:
            self._start_display()
            self.api_url = self._start_api(api_binary)
            self._start_admin(admin_binary)
        except BaseException:
            self.close()
            raise

    # -- start and stop -------------------------------------------------------------------

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.processes.append(process)
        return process

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                    pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        check(display, "Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display

    def _start_api(self, api_binary):
        # The password goes on standard input, never on the command line.
        process = self._spawn([api_binary, "--port", "0", "--database", os.path.join(self.tmp, "api.sqlite3"),
                               "--admin-email", EMAIL, "--admin-password-file", "-", "--demo"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        process.stdin.write(PASSWORD + "\n")
        process.stdin.close()
        self.api_process = process
        line = process.stdout.readline().strip()
        check(line.startswith("listening on "), f"tuvira-api did not start: {line!r}")
        return line[len("listening on "):]

    def kill_and_start_again(self):
        """Ends the program with SIGKILL, as a crash or a power cut ends it, and starts it again
        against the same API, in the same session (the same user's files)."""
        os.kill(self.admin.pid, signal.SIGKILL)
        self.admin.wait()
        if self._listener is not None:
            for kind in EVENT_KINDS:
                self._listener.deregister(kind)
            self._listener = None
        self._start_admin(self._admin_binary)

    def _start_admin(self, admin_binary):
        self._admin_binary = admin_binary
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "TUVIRA_API_URL": self.api_url,
        })
        self.admin = self._spawn([admin_binary], env=env)
        self._listener = Atspi.EventListener.new(self._on_event)
        for kind in EVENT_KINDS:
            self._listener.register(kind)
        self.app = wait_until("the program on the accessibility bus", self._find_application)
        self.window = wait_until("the program's X window", self._find_window)
        self.activate()

    def activate(self):
        """No window manager: gives the main window the keyboard, as a window manager does when
        the window above it closes."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True, timeout=TIMEOUT)
        wait_until("the window to be active", lambda: any(
            has_state(w, Atspi.StateType.ACTIVE) for w in children(self.app)))

    def _find_application(self):
        check(self.admin.poll() is None, f"tuvira-admin ended with {self.admin.returncode}")
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == self.admin.pid and app.get_child_count() > 0:
                    return app
            except GLib.Error:
                continue
        return None

    def _find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.admin.pid)],
                               capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[-1] if ids else None

    def close(self):
        if self._listener is not None:
            for kind in EVENT_KINDS:
                self._listener.deregister(kind)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- events -------------------------------------------------------------------------

    def _on_event(self, event):
        try:
            self.events.append((event.type, event.detail1, role(event.source), name(event.source),
                                event.source.get_description() or ""))
        except GLib.Error:
            pass

    def mark(self):
        """A point in the event log; later waits look only at what came after it."""
        pump()
        return len(self.events)

    def wait_event(self, what, predicate, since):
        def probe():
            for event in self.events[since:]:
                if predicate(*event):
                    return event
            return None
        return wait_until(what, probe)

    def wait_focus(self, role_name, name_prefix, since):
        """The next object to report the focus that has this role and a name starting so."""
        return self.wait_event(
            f"the focus on {role_name} {name_prefix!r}",
            lambda kind, detail, r, n, d: kind == "object:state-changed:focused" and detail == 1
            and r == role_name and n.startswith(name_prefix), since)

    def wait_message(self, text, since):
        """A notification shown with exactly this text as its name (after `since`)."""
        return self.wait_event(f"the message {text!r}", lambda *event: is_message(*event) and event[3] == text, since)

    # -- the tree ----------------------------------------------------------------------

    def find_all(self, role_name, name_test=None, root=None):
        """Every showing object of this role whose name passes `name_test` (exact text or predicate)."""
        if isinstance(name_test, str):
            wanted = name_test
            name_test = lambda n: n == wanted  # noqa: E731
        found = []
        stack = [root or self.app]
        while stack:
            obj = stack.pop()
            try:
                if obj is not self.app and not showing(obj):
                    continue
                if role(obj) == role_name and (name_test is None or name_test(name(obj))):
                    found.append(obj)
                if role(obj) != "table cell":
                    stack.extend(reversed(list(children(obj))))
            except GLib.Error:
                continue
        return found

    def find(self, role_name, name_test=None, root=None):
        return wait_until(f"a showing {role_name} {name_test!r}",
                          lambda: (self.find_all(role_name, name_test, root) or [None])[0])

    def gone(self, role_name, name_test=None):
        wait_until(f"no showing {role_name} {name_test!r}", lambda: not self.find_all(role_name, name_test))

    def focused(self):
        objs = [o for o in self._walk() if has_state(o, Atspi.StateType.FOCUSED)]
        return objs[-1] if objs else None

    def _walk(self):
        stack = [self.app]
        while stack:
            obj = stack.pop()
            try:
                if obj is not self.app and not showing(obj):
                    continue
                yield obj
                stack.extend(children(obj))
            except GLib.Error:
                continue

    # -- acting ------------------------------------------------------------------------

    def focus(self, obj):
        """Moves the keyboard focus to `obj`, as a screen reader's navigation does."""
        check(obj.get_component_iface().grab_focus(), f"could not focus {role(obj)} {name(obj)!r}")
        wait_until(f"the focus on {role(obj)} {name(obj)!r}", lambda: has_state(obj, Atspi.StateType.FOCUSED))

    def tab_to(self, role_name, name_text, steps=20):
        """Presses Tab until the focus lands on this control (any of its role when `name_text` is
        None), as a keyboard user reaches it; gives back the focus event."""
        for _ in range(steps):
            since = self.mark()
            self.key("Tab")
            event = self.wait_event("the focus to move", lambda kind, detail, *rest:
                                    kind == "object:state-changed:focused" and detail == 1, since)
            pump()
            last = [e for e in self.events[since:] if e[0] == "object:state-changed:focused" and e[1] == 1][-1]
            if last[2] == role_name and (name_text is None or last[3] == name_text):
                return last
        raise FlowFailure(f"Tab never reached {role_name} {name_text!r}")

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True, timeout=TIMEOUT)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, timeout=TIMEOUT)

    def type_into(self, obj, text):
        self.focus(obj)
        self.key("ctrl+a", "BackSpace")
        self.type(text)
        if role(obj) != "password text":  # which tells nothing of what it holds
            wait_until(f"{text!r} in {name(obj)!r}", lambda: self.text_of(obj) == text)

    @staticmethod
    def text_of(obj):
        iface = obj.get_text_iface()
        return iface.get_text(0, iface.get_character_count()) if iface else ""

    @staticmethod
    def do_action(obj, action_name):
        action = obj.get_action_iface()
        check(action is not None, f"{role(obj)} {name(obj)!r} offers no action")
        names = [action.get_action_name(i) for i in range(action.get_n_actions())]
        check(action_name in names, f"{role(obj)} {name(obj)!r} has no action {action_name!r}: {names}")
        action.do_action(names.index(action_name))

    def sign_in(self, email=EMAIL, password=PASSWORD):
        self.type_into(self.find("text", "E-mail"), email)
        self.type_into(self.find("password text", "Senha"), password)
        self.focus(self.find("push button", "Login"))
        self.key("Return")

    # -- the API, read back directly ---------------------------------------------------

    def api(self, method, path, body, token=None):
        request = urllib.request.Request(self.api_url + path, data=json.dumps(body).encode(), method=method,
                                         headers={"Content-Type": "application/json"})
        if token:
            request.add_header("Authorization", "Bearer " + token)
        with urllib.request.urlopen(request, timeout=TIMEOUT) as reply:
            return json.loads(reply.read().decode())

    def locations(self):
        token = self.api("PUT", "/Login", {"email": EMAIL, "password": PASSWORD})["token"]
        return self.api("POST", "/Location/list", {"locationIds": [], "includeParkingSpaces": True}, token)


def run(flows):
    """Runs the flow named on the command line: `flows.py <flow> <tuvira-admin> <tuvira-api>`."""
    flow_name, admin_binary, api_binary = sys.argv[1:4]
    flow = flows[flow_name]
    Atspi.init()
    with Desktop(admin_binary, api_binary) as desktop:
        try:
            flow(desktop)
        except FlowFailure as failure:
            print(f"FAIL {flow_name}: {failure}", file=sys.stderr)
            print("last events from the bus:", file=sys.stderr)
            for event in desktop.events[-15:]:
                print("  ", event, file=sys.stderr)
            sys.exit(1)
    print(f"PASS {flow_name}")
