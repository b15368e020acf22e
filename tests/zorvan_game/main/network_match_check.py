#!/usr/bin/env python3
"""Network matches of real game processes on 127.0.0.1, driven through their
screens with synthetic input, and checked through what each process wrote.

usage: network_match_check.py GROUP TALVOR TEST_BUILD SOURCE_DIR

GROUP names the flow to run (one of GROUPS below). Every game process has its
own X server (Xvfb, reached through its abstract socket only), its own home
and settings folder and its own ports. The clicks and keys are X input events
of xdotool, which the game reads as any other input. With the environment
variable CI set the matches run a short variant (fewer frames).
"""
import ftplib
import os
import pty
import hashlib
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import struct
import threading
import time
import zlib

GROUP = sys.argv[1]
TALVOR, TEST_BUILD, SOURCE = sys.argv[2:5]
HERE = os.path.dirname(os.path.abspath(__file__))
NETWORK_TESTS = os.path.join(HERE, "..", "network")
SHORT = bool(os.environ.get("CI"))
# The frames every peer's checksums must agree on before a player leaves.
MATCH_FRAMES = 400 if SHORT else 2000
# The window of every process: half the virtual screen of 1000 x 750 units,
# so that a widget's place in units is its pixel place times two.
WINDOW_W, WINDOW_H = 500, 375
CHECKSUM_LOG = "world-checksums.txt"
failures = []

sys.path.insert(0, NETWORK_TESTS)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from free_ports import free_port_run, port_accepts  # noqa: E402
from process_guard import end_at_exit, outliving_nothing  # noqa: E402
from frame_watch import FrameWatch  # noqa: E402
from scratch_folder import keep_temporary_files_in_one_folder  # noqa: E402
import server_peer  # noqa: E402
from wire_struct import launch_block_fields, read_fields, write_fields  # noqa: E402

keep_temporary_files_in_one_folder("talvor-network-")

# The settings block of the launch and settings messages (raw form), its
# fields named where the flows read or change them.
BLOCK_FORMAT = "".join(field[0] for field in launch_block_fields())
BLOCK_FIELDS = ["description", "map", "tileset", "tech"] + ["type%d" % i for i in range(8)] + \
    ["player%d" % i for i in range(8)]
BLOCK_FIELDS += ["field%d" % i for i in range(len(BLOCK_FIELDS), len(launch_block_fields()))]
# The administrator's session key follows the frame period, the two switches,
# the flags and the two percentages.
BLOCK_FIELDS[[i for i, field in enumerate(launch_block_fields()) if field == ("l", 77)][0]] = "admin"


def check(condition, what, detail=""):
    if not condition:
        failures.append(what + ("\n" + detail if detail else ""))
        # What the check saw goes out at once: a run that its time limit ends
        # never reaches the summary at the end.
        print("FAIL:", what, ("\n    " + detail.replace("\n", "\n    ")) if detail else "", flush=True)
    else:
        print("ok:  ", what, flush=True)
    return condition


def wait_until(condition, seconds, step=0.1):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def leak_check_off():
    """A windowed run under the sanitizers: SDL's desktop-bus support leaves
    allocations of a library it already unloaded, which no suppression names."""
    if "ASAN_OPTIONS" not in os.environ:
        return {}
    return {"ASAN_OPTIONS": os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"}


class PrivateDisplay:
    """An X server of one process: the first free display number, reached
    through its network namespace's abstract socket alone."""

    def __init__(self, size="640x480"):
        self.server = subprocess.Popen(outliving_nothing(["Xvfb", "-displayfd", "1", "-screen", "0", size + "x24",
                                                          "-nolisten", "tcp", "-nolisten", "unix"]),
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        end_at_exit(self.close)
        self.name = ":" + self.server.stdout.readline().strip()

    def close(self):
        if self.server.poll() is not None:
            return
        self.server.terminate()
        try:
            self.server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


def window_pixel(vx, vy):
    """The window's pixel at a point of the virtual screen."""
    return vx * WINDOW_W // 1000, WINDOW_H - 1 - vy * WINDOW_H // 750


class Player:
    """One game process: its home (user files), settings, ports, display and
    output."""

    def __init__(self, name, arguments, settings=None, window=True, home=None, window_size=None):
        self.name = name
        # A home given is that of an earlier process of the same player.
        # A name of other letters or marks ("???") makes no folder name.
        prefix = name.lower() if name.isascii() and name.isalnum() else "named"
        self.home = home or tempfile.mkdtemp(prefix="talvor-%s-" % prefix)
        self.user_folder = os.path.join(self.home, ".zorvan")
        os.makedirs(self.user_folder, exist_ok=True)
        # The game port; the file server and its data ports above it (one
        # a player), the status port fifty above and the lobby's content
        # transfers a hundred above.
        self.port = free_port_run(tuple(range(1, 10)) + (50, 100))
        self.status_port = self.port + 50
        self.first_menu_frame = os.path.join(self.home, "first-menu-frame")
        # An earlier process's first frame tells nothing of this one's.
        if os.path.exists(self.first_menu_frame):
            os.remove(self.first_menu_frame)
        user_settings = {"NetPlayerName": name, "DisableUPNP": "true", "WorldChecksumLogFile": CHECKSUM_LOG,
                         "FirstMenuFrameFile": self.first_menu_frame}
        user_settings.update(settings or {})
        # A new program of the same player keeps what its last one saved
        # there (its unique id among them).
        settings_path = os.path.join(self.user_folder, "zorvanuser.ini")
        if home is not None and os.path.exists(settings_path):
            saved = read_setup(settings_path)
            saved.update(user_settings)
            user_settings = saved
        with open(settings_path, "w", encoding="utf-8") as ini:
            ini.writelines("%s=%s\n" % entry for entry in user_settings.items())
        # A window of another size than the flows' has a screen of its size.
        self.display = PrivateDisplay(window_size or "640x480") if window else None
        env = dict(os.environ, HOME=self.home, ALSOFT_DRIVERS="null", **leak_check_off())
        env.pop("ZORVAN_TEST_HOOK", None)
        if window:
            env["DISPLAY"] = self.display.name
        else:
            env.pop("DISPLAY", None)
            env["SDL_VIDEODRIVER"] = "dummy"
        self.env = env
        args = [TALVOR, "--ini-path=" + os.path.join(SOURCE, "data") + "/", "--data-path=" + SOURCE + "/",
                "--use-ports=%d,%d,%d" % (self.port, self.port, self.status_port)]
        if window:
            args.append("--resolution=" + (window_size or "%dx%d" % (WINDOW_W, WINDOW_H)))
        self.output = []
        # The output goes to a terminal, which the C library writes line by
        # line: the test reads it while the process runs.
        terminal, writer = pty.openpty()
        self.game = subprocess.Popen(outliving_nothing(args + arguments), cwd=self.home, env=env,
                                     stdin=subprocess.PIPE, stdout=writer, stderr=writer)
        # A flow that stops early, or never ends a player it made, still
        # leaves no game and no display behind.
        end_at_exit(lambda: self.end(10))
        os.close(writer)
        self.reader = threading.Thread(target=self.read_output, args=(terminal,), daemon=True)
        self.reader.start()
        self.window = None

    def read_output(self, terminal):
        while True:
            try:
                chunk = os.read(terminal, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.output.append(chunk.decode(errors="replace").replace("\r\n", "\n"))
        os.close(terminal)

    # ---- What the process wrote ----

    def out(self):
        return "".join(self.output)

    def wait_for_output(self, text, seconds):
        return wait_until(lambda: text in self.out() or self.game.poll() is not None, seconds, 0.2) and \
            text in self.out()

    def log(self):
        path = os.path.join(self.user_folder, "log.txt")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def checksums(self):
        """The frames of the last match left, as frame -> checksum."""
        path = os.path.join(self.user_folder, CHECKSUM_LOG)
        if not os.path.exists(path):
            return {}
        frames = {}
        for line in open(path):
            frame, checksum = line.split()
            frames[int(frame)] = int(checksum)
        return frames

    def in_match(self):
        return "Launching the game" in self.log()

    # ---- The window ----

    def xdotool(self, *arguments):
        return subprocess.run(["timeout", "60", "xdotool"] + list(arguments), env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout

    def wait_for_menu(self):
        """Until the first menu frame is drawn; then the window is known."""
        if not wait_until(lambda: os.path.exists(self.first_menu_frame) or self.game.poll() is not None, 180, 0.2):
            return False
        found = self.xdotool("search", "--name", "^Talvor$").split()
        self.window = found[0] if found else None
        return self.window is not None

    def click(self, vx, vy, times=1):
        """A left click at a point of the virtual screen (units from the lower
        left corner, as the widgets are laid out)."""
        px, py = window_pixel(vx, vy)
        self.xdotool("mousemove", "--window", self.window, str(px), str(py))
        for _ in range(times):
            self.xdotool("click", "1")

    def type_text(self, text):
        """Typed as a keyboard types it, into the window with the focus."""
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", "shift")
        self.xdotool("type", "--delay", "50", text)

    def key(self, name):
        # Keys go to the window that has the focus (XTEST, as a keyboard's).
        # The first key after the focus moved is lost now and then: a
        # modifier of no meaning to the game goes first.
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", "shift")
        self.xdotool("key", name)

    # ---- The end ----

    def end(self, seconds=120):
        """Ends the process as closing its window does; its exit code."""
        if self.game.poll() is None:
            self.game.send_signal(signal.SIGTERM)
        try:
            self.game.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.game.kill()
            self.game.wait()
        self.reader.join(timeout=10)
        if self.display is not None:
            self.display.close()
        return self.game.returncode


# ---- The screens' widgets, in virtual units ----

def list_forward(x, y, w):
    """The forward arrow of a list box at x, y of width w (height 22)."""
    return x + w - 11, y + 11


def list_back(x, y):
    return x + 11, y + 11


def slot_row(slot):
    return 620 - 22 * slot


# The top menu and the new-game chooser: buttons 200 x 22 at x 400.
NEW_GAME = CUSTOM_GAME = (500, 396)
# The host lobby.
MAP_FILTER_FORWARD = list_forward(325, 410, 60)
PLAY_NOW = (567, 191)
ALLOW_IN_GAME_JOIN = (398, 722)


def control_forward(slot):
    return list_forward(165, slot_row(slot), 174)


# Both lobbies: the team list has its arrows at either end, the faction list
# both at its left (18 units each, the second at 434).
def team_forward(slot):
    return list_forward(565, slot_row(slot), 60)


def faction_back(slot):
    return 425, slot_row(slot) + 11


def team_back(slot):
    return list_back(565, slot_row(slot))


def in_game_menu_first_entry(entries):
    """The first entry of the in-game menu of that many entries (the menu is
    centred; its height grows 28 units an entry above four)."""
    height = max(100, 100 + 28 * entries - 72)
    return 500, (750 - height) // 2 + height - 44 + 11


# The Yes of the in-game menu's question (a 350 x 280 box in the middle).
QUESTION_YES = (453, 271)


def click_until(player, point, done, seconds=60):
    """Clicks the point once a second until done() holds: a screen takes
    clicks only once its widgets faded in (a moment after it opened)."""
    deadline = time.time() + seconds
    while time.time() < deadline and player.game.poll() is None:
        player.click(*point)
        if wait_until(done, 1.0):
            return True
    return done()


def settle(player=None, frames=40):
    """The widgets of a screen just opened take clicks once they faded in:
    twenty update steps, half a second at full speed. A loaded machine
    takes longer for them: with the player named, the wait lasts until its
    window drew that many frames more (a frame takes at least one update)."""
    if player is None or player.window is None:
        time.sleep(2)
        return
    watch = FrameWatch(player.display.name, player.window)
    try:
        time.sleep(2)
        wait_until(lambda: watch.count() >= frames or player.game.poll() is not None, 60)
    finally:
        watch.close()


def host_from_menus(host, network_slots, map_filter_steps=4):
    """Top menu -> New game -> Custom game; the map of four players (of eight
    with eight steps of the map filter); that many slots after the host's
    opened to the network."""
    check(host.wait_for_menu(), "%s: the top menu is drawn" % host.name, host.out()[-600:])
    # New game and Custom game lie at one place of their screens: the
    # clicks go on until the lobby's server listens.
    check(click_until(host, NEW_GAME, lambda: port_accepts(host.status_port)),
          "%s: New game, then Custom game opens the lobby, and its server is up" % host.name, host.out()[-600:])
    settle(host)
    # Four steps of the map filter: a map of four players or more (the
    # filter "4", or all maps once the filter offers only the counts that
    # have maps).
    host.click(*MAP_FILTER_FORWARD, times=map_filter_steps)
    settle(host, 10)
    # Slot 2 is the computer (Cpu, 2) and slot 3 closed (0): Network is 5.
    for slot in range(1, network_slots + 1):
        host.click(*control_forward(slot), times=3 if slot == 1 else 5)


def join_with_connect(name, host, settings=None, home=None):
    player = Player(name, ["--connect=127.0.0.1:%d" % host.port], settings, home=home)
    check(player.wait_for_menu(), "%s: its window is up" % name, player.out()[-600:])
    return player


# ---- Joining through the join screen ----

# The top menu's About and the new-game chooser's Tutorial (both 200 x 22 at
# x 400), the join screen's server-type list (210 x 22 at 480, 490), its Find
# LAN games (280 x 22 at 360, 250) and its Connect (150 x 22 at 425, 300).
ABOUT = (500, 236)
TUTORIAL = (500, 476)
SERVER_TYPE_LIST = (480, 490)
FIND_LAN_GAMES = (500, 261)
JOIN_GAME = (500, 316)
CONNECT = (500, 311)


class WindowFrame:
    """What the window shows now, read back from its X server."""

    def __init__(self, player):
        self.rgb = subprocess.run(["import", "-window", player.window, "-depth", "8", "rgb:-"], env=player.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout

    def pixel(self, vx, vy):
        """The colour at a point of the virtual screen; None when no whole
        frame of the window came (its process gone)."""
        if len(self.rgb) != WINDOW_W * WINDOW_H * 3:
            return None
        px, py = window_pixel(vx, vy)
        at = (py * WINDOW_W + px) * 3
        return tuple(self.rgb[at:at + 3])

    def mostly(self, points, looks_right):
        # Rain streaks and splashes cross the widgets: most points suffice.
        colours = [self.pixel(*point) for point in points]
        return sum(1 for colour in colours if colour is not None and looks_right(colour)) * 4 >= len(points) * 3


def is_button_face(colour):
    """A button's face once it faded in: a greyish blue, brighter than the
    water behind the menus (which is greener) and bluer than the sky."""
    red, green, blue = colour
    return red >= 75 and abs(red - green) <= 12 and 18 <= blue - red <= 45


def is_list_face(colour):
    """A list box's face: a dark grey, darker than anything of the backdrop."""
    return max(colour) < 60 and max(colour) - min(colour) <= 12


def button_ends(centre, half_width=100):
    """Points on a button's face beside its text, near both ends."""
    x, y = centre
    return [(x - half_width + 10, y), (x - half_width + 20, y), (x + half_width - 20, y), (x + half_width - 10, y)]


def top_menu_shown(player):
    return WindowFrame(player).mostly(button_ends(ABOUT), is_button_face)


def new_game_chooser_shown(player):
    frame = WindowFrame(player)
    return frame.mostly(button_ends(TUTORIAL), is_button_face) and \
        not frame.mostly(button_ends(ABOUT), is_button_face)


def join_screen_shown(player):
    # The list's dark face alone is also what the backdrop shows as it fades
    # in from black at the start; the button's face is not.
    frame = WindowFrame(player)
    x, y = SERVER_TYPE_LIST
    return frame.mostly([(x + 40, y + 6), (x + 60, y + 16), (x + 160, y + 6), (x + 175, y + 16)], is_list_face) and \
        frame.mostly(button_ends(FIND_LAN_GAMES, 140), is_button_face)


def click_on_screen(player, point, shown, next_shown, patience=2.0, seconds=60):
    """Clicks the point while its screen shows, until the next state shows.
    A screen drops clicks until its widgets faded in, and the point may be
    another button on the next screen: each click waits for both."""
    deadline = time.time() + seconds
    while time.time() < deadline and player.game.poll() is None:
        if next_shown(player):
            return True
        if shown(player):
            player.click(*point)
            wait_until(lambda: next_shown(player), patience, 0.2)
        else:
            time.sleep(0.2)
    return next_shown(player)


def save_frame(player, label):
    """The window's picture in the player's home, for a failed step."""
    subprocess.run(["import", "-window", player.window, os.path.join(player.home, label + ".png")], env=player.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def joined_by_address(player, host):
    """The join screen notes a host in the server history once it greeted,
    as it opens the lobby."""
    history = read_setup(os.path.join(player.user_folder, "servers.ini"))
    return "127.0.0.1:%d" % host.port in history.values()


def join_from_the_join_screen(name, host):
    """A player started without an address: top menu -> New game -> Join
    game, the host's address typed into the field, Connect."""
    player = Player(name, [])
    try:
        steps = [("the top menu", top_menu_shown, NEW_GAME, "the new-game chooser", new_game_chooser_shown),
                 ("the new-game chooser", new_game_chooser_shown, JOIN_GAME, "the join screen", join_screen_shown)]
        if not check(player.wait_for_menu(), "%s: its window is up" % name, player.out()[-600:]):
            return player
        for here, shown, point, there, next_shown in steps:
            if not check(click_on_screen(player, point, shown, next_shown),
                         "%s: a click on %s opens %s" % (name, here, there), player.out()[-600:]):
                save_frame(player, "stuck-on-" + here.replace(" ", "-"))
                return player
        # The field holds the last address joined ("ServerIp"); Backspace
        # clears it, and only digits, "." and ":" go in.
        player.key("BackSpace")
        player.xdotool("key", "--repeat", "23", "BackSpace")
        player.xdotool("type", "127.0.0.1:%d" % host.port)
        # A second click while the host's greeting is awaited would be
        # Disconnect: the next click waits out the screen's greeting wait.
        if not click_on_screen(player, CONNECT, join_screen_shown, lambda p: joined_by_address(p, host), 12):
            save_frame(player, "stuck-on-the-join-screen")
    except BaseException:
        player.end()
        raise
    return player


def frames_agree(players, frames, what):
    logs = {player.name: player.checksums() for player in players}
    counts = ", ".join("%s %d" % (name, len(log)) for name, log in logs.items())
    if not check(all(len(log) >= frames for log in logs.values()), what + ": each peer noted %d frames or more (%s)"
                 % (frames, counts)):
        return
    first = players[0].name
    shared = sorted(set.intersection(*(set(log) for log in logs.values())))
    differing = [frame for frame in shared if len({log[frame] for log in logs.values()}) != 1]
    check(len(shared) >= frames and not differing,
          what + ": the world checksums agree on all %d frames the peers share" % len(shared),
          "first differing frame %s" % (differing[:1],))
    return logs[first]


class MasterServer:
    """The tests' master server (master_server.py) on 127.0.0.1: the paths
    it was asked for, as they arrive."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, os.path.join(NETWORK_TESTS, "master_server.py")],
                                        stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline().split()[1])
        self.address = "http://127.0.0.1:%d/" % self.port
        self.paths = []
        self.reader = threading.Thread(target=self.read_requests, daemon=True)
        self.reader.start()

    def read_requests(self):
        for line in self.process.stdout:
            if line.startswith("GET "):
                self.paths.append(line[4:].strip())

    def announced(self):
        return any(path.startswith("/addServerInfo.php?") for path in self.paths)

    def close(self):
        self.process.terminate()
        self.process.wait()


def stop_all(players):
    # The joiners first: a client whose host is gone plays its last frames
    # without the host's orders, and its checksums of them are not the
    # match's.
    for player in reversed(players):
        code = player.end()
        check(code == 0, "%s ends with 0" % player.name, player.out()[-1500:])


# ---- The flows ----

def read_setup(path):
    """A saved lobby set-up (key=value lines) as a dictionary."""
    if not os.path.exists(path):
        return {}
    return dict(line.rstrip("\n").split("=", 1) for line in open(path) if "=" in line)


def launched_setup(host):
    return read_setup(os.path.join(host.user_folder, "lastCustomGameSettings.qvg"))


def leave_through_the_in_game_menu(player, entries):
    player.key("Escape")
    settle(player)
    player.click(*in_game_menu_first_entry(entries))
    settle(player)
    player.click(*QUESTION_YES)
    settle(player)


def wait_for_frames(players, frames):
    """The peers play that many frames at forty a second, with room for a
    machine that cannot keep up; the frames are counted in the logs after."""
    time.sleep(frames / 40.0 * 1.5 + 5)


def report(players):
    """Each process's output: its tail here, the whole in its home."""
    for player in players:
        with open(os.path.join(player.home, "output.txt"), "w") as whole:
            whole.write(player.out())
        print("----- %s (home %s), exit %s:" % (player.name, player.home, player.game.returncode))
        print("\n".join(line for line in player.out().splitlines()
                        if not line.startswith(("** ", "IsConnected")))[-3000:])


def play_three_in_step(join, connected, one_leaves):
    """Three players: A hosts from the menus, join(name, host) brings in B
    and C, connected(player, host) tells that one reached the host; B and C
    pick factions and teams, A starts; all three play in step. If one leaves,
    B leaves through the in-game menu and A and C go on in step."""
    host = Player("Alpha", [])
    players = [host]
    try:
        host_from_menus(host, 2)
        # One after the other, so that Bravo has the second slot and
        # Charlie the third.
        for name in ("Bravo", "Charlie"):
            player = join(name, host)
            players.append(player)
            check(wait_until(lambda: connected(player, host) or player.game.poll() is not None, 60, 0.2) and
                  connected(player, host), "%s connects to the host" % name, player.out()[-600:])
        bravo, charlie = players[1:]
        # The lobby opens once the host greeted; its rows fill with the
        # host's settings at its next broadcast.
        for _ in range(3):
            settle()
        # Each client's clicks go to both network rows: a client's screen
        # takes them only on its own row, whichever slot the host gave it.
        # Bravo steps its faction and its team back, Charlie its faction
        # back and its team forward.
        # A request names the faction and the team shown: the team is
        # asked for once the host's settings show the new faction (else a
        # broadcast from before the first request would undo it).
        for clicks in ((bravo, faction_back), (charlie, faction_back), None, (bravo, team_back),
                       (charlie, team_forward), None):
            if clicks is None:
                settle()
                settle()
                continue
            for slot in (1, 2):
                clicks[0].click(*clicks[1](slot))
        host.click(*PLAY_NOW)
        check(wait_until(lambda: all(player.in_match() for player in players), 180),
              "Play now starts the match in all three processes",
              "\n".join(player.name + ": " + player.log()[-300:] for player in players))
        setup = launched_setup(host)
        names = [setup.get("FactionPlayerNameForIndex%d" % i) for i in range(3)]
        check(sorted(names) == ["Alpha", "Bravo", "Charlie"] and names[0] == "Alpha" and
              [setup.get("FactionControlForIndex%d" % i) for i in range(3)] == ["7", "5", "5"],
              "the host launched Alpha's slot and the two network players' slots", str(setup))
        # The host's second and third slots start with Marshfolk and
        # Highguard and with teams 2 and 3; one step back in the list
        # (highguard, marshfolk, random) gives Highguard and the random
        # faction.
        picked_faction = {1: "highguard", 2: "*Random*"}
        expected, got = [], []
        for name, team_step in (("Bravo", -1), ("Charlie", 1)):
            slot = names.index(name) if name in names else 1
            expected.append((name, picked_faction.get(slot), str(slot + team_step)))
            got.append((name, setup.get("FactionTypeNameForIndex%d" % slot), setup.get("FactionTeamForIndex%d" % slot)))
        check(expected == got, "the factions and teams Bravo and Charlie picked on their screens reached the host's",
              "expected %s, launched %s" % (expected, got))
        wait_for_frames(players, MATCH_FRAMES)
        if one_leaves:
            leave_through_the_in_game_menu(bravo, 3)
            # Read while it is being written, its last line may be cut.
            check(wait_until(lambda: whole_checksum_log(bravo), 60),
                  "Bravo leaves the match through the in-game menu (its checksums are written as it leaves)")
            left_at = max(bravo.checksums() or {0: 0})
            # Alpha and Charlie play on with Bravo's faction at the computer.
            wait_for_frames(players, 200)
    finally:
        stop_all(players)
        report(players)
    frames_agree(players, MATCH_FRAMES, "three peers")
    if not one_leaves:
        return
    host_log, charlie_log = host.checksums(), charlie.checksums()
    after = [frame for frame in charlie_log if frame in host_log and frame > left_at]
    check(len(after) >= 200 and all(host_log[frame] == charlie_log[frame] for frame in after),
          "after Bravo left at frame %d, Alpha and Charlie go on in step (%d frames)" % (left_at, len(after)))


def check_milestone():
    """B and C join with --connect; B leaves the match, A and C play on."""
    play_three_in_step(join_with_connect, lambda player, host: "Connecting to host [127.0.0.1] using port: %d"
                       % host.port in player.out(), True)


def check_milestone_from_the_join_screen():
    """B and C start at the top menu and join from the join screen by the
    host's address."""
    play_three_in_step(join_from_the_join_screen, joined_by_address, False)


# The joining lobby's player status list (165 x 22 at 195, 180).
PLAYER_STATUS_LIST = (195, 180)
# The world view between the minimap, the panel and the console, as a grid
# of points; the minimap's square (window pixels).
VIEW_POINTS = [(x, y) for x in range(160, 780, 20) for y in range(120, 560, 20)]
MINIMAP_PIXELS = (6, 6, 68, 68)


def is_status_list_face(colour):
    """The lobby's list boxes: a dark blue grey, darker than the water
    behind them."""
    return all(abs(value - face) <= 12 for value, face in zip(colour, (24, 37, 52)))


def player_status_list_shown(player):
    x, y = PLAYER_STATUS_LIST
    return WindowFrame(player).mostly([(x + 25, y + 4), (x + 45, y + 16), (x + 125, y + 4), (x + 140, y + 16)],
                                      is_status_list_face)


def view_colours(frame):
    return [frame.pixel(*point) for point in VIEW_POINTS]


def lit_share(colours):
    """The share of the view's points that show something (not black)."""
    return sum(1 for colour in colours if colour is not None and max(colour) > 40) / len(colours)


def changed_share(before, after):
    """The share of the view's points whose colour changed clearly."""
    changed = sum(1 for a, b in zip(before, after) if a is None or b is None or
                  sum(abs(x - y) for x, y in zip(a, b)) > 60)
    return changed / len(before)


def camera_marker(frame):
    """Where the minimap draws the camera (the middle of its bright grey
    wedge), in window pixels; None without one."""
    if len(frame.rgb) != WINDOW_W * WINDOW_H * 3:
        return None
    left, top, right, bottom = MINIMAP_PIXELS
    found = []
    for py in range(top, bottom):
        for px in range(left, right):
            at = (py * WINDOW_W + px) * 3
            colour = frame.rgb[at:at + 3]
            if min(colour) > 150 and max(colour) - min(colour) < 16:
                found.append((px, py))
    if not found:
        return None
    return sum(p[0] for p in found) / len(found), sum(p[1] for p in found) / len(found)


def minimap_lit_share(frame):
    """The share of the minimap's pixels that show ground (not black, nor
    the camera's grey marker)."""
    if len(frame.rgb) != WINDOW_W * WINDOW_H * 3:
        return 0.0
    left, top, right, bottom = MINIMAP_PIXELS
    lit = 0
    for py in range(top, bottom):
        for px in range(left, right):
            at = (py * WINDOW_W + px) * 3
            colour = frame.rgb[at:at + 3]
            marker = min(colour) > 150 and max(colour) - min(colour) < 16
            lit += 1 if max(colour) > 40 and not marker else 0
    return lit / ((right - left) * (bottom - top))


def team_explored_cells(path):
    """What the saving player's team has explored, from a saved game: the
    map's width and height in surface cells and a bytearray of them row by
    row (1 explored); None without a readable save."""
    text = open(path, errors="replace").read() if path and os.path.exists(path) else ""
    world = re.search(r"<World\b[^>]*>", text)
    map_tag = re.search(r"<Map\b[^>]*>", text)
    if not world or not map_tag:
        return None
    team = int(re.search(r'\bthisTeamIndex="(-?\d+)"', world.group(0)).group(1))
    width = int(re.search(r'\bsurfaceW="(\d+)"', map_tag.group(0)).group(1))
    height = int(re.search(r'\bsurfaceH="(\d+)"', map_tag.group(0)).group(1))
    # The batches of the cells' flags in cell order, each cell "1|0|..."
    # team by team.
    entries = ",".join(re.findall(r'<SurfaceCell\b[^>]*\bexploredList="([^"]*)"', text)).split(",")
    if team < 0 or len(entries) != width * height:
        return None
    return width, height, bytearray(1 if entry.split("|")[team] == "1" else 0 for entry in entries)


# The minimap in window pixels: its virtual rectangle (10, 608, 128 x 128,
# origin bottom left) on the window, rows from the top.
MINIMAP_LEFT, MINIMAP_TOP = 10 * WINDOW_W // 1000, WINDOW_H - (608 + 128) * WINDOW_H // 750
MINIMAP_SIDE = 128 * WINDOW_W // 1000


def minimap_against_explored(frame, explored, margin=3):
    """The minimap's pixels against the team's explored cells: (pixels over
    ground the team never explored, of those lit; pixels over explored
    ground, of those lit). A pixel counts as over never explored ground only
    when no explored cell lies within margin pixels (the textures are
    filtered, units and warnings are drawn a little larger than their
    cells); the camera's heading (grey near its marker) is left out. None
    when no whole frame came."""
    if explored is None or len(frame.rgb) != WINDOW_W * WINDOW_H * 3:
        return None
    width, height, cells = explored
    side = MINIMAP_SIDE
    near = bytearray(side * side)
    for cy in range(height):
        row = cells[cy * width:(cy + 1) * width]
        for cx in range(width):
            if row[cx]:
                near[(cy * side // height) * side + cx * side // width] = 1
    # Widened by the margin, across and then down.
    for _ in range(margin):
        grown = bytearray(near)
        for y in range(side):
            for x in range(side):
                if near[y * side + x]:
                    for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                        if 0 <= nx < side and 0 <= ny < side:
                            grown[ny * side + nx] = 1
        near = grown
    marker = camera_marker(frame)
    never = lit_never = seen = lit_seen = 0
    for y in range(side):
        for x in range(side):
            px, py = MINIMAP_LEFT + x, MINIMAP_TOP + y
            at = (py * WINDOW_W + px) * 3
            colour = frame.rgb[at:at + 3]
            # The heading's wedge fades from white at its tip.
            if marker is not None and distance(marker, (px, py)) < 14 and max(colour) - min(colour) < 20:
                continue
            lit = max(colour) > 40
            if not near[y * side + x]:
                never += 1
                lit_never += 1 if lit else 0
            elif cells[(y * height // side) * width + x * width // side]:
                seen += 1
                lit_seen += 1 if lit else 0
    return never, lit_never, seen, lit_seen


def check_minimap_shows_the_team(player, when):
    """The player's minimap read back, then its save key: the minimap is lit
    only where the player's team had explored by that save, and lit there.
    The pointer is moved off the minimap first: it is drawn over it."""
    player.xdotool("mousemove", "--window", player.window, str(WINDOW_W // 2), str(WINDOW_H // 2))
    time.sleep(1)
    frame = WindowFrame(player)
    before = saved_game_of(player)
    player.key("F11")
    saved = wait_until(lambda: saved_game_of(player) not in ("", before), 30)
    save_frame(player, "minimap-" + when.replace(" ", "-"))
    counts = minimap_against_explored(frame, team_explored_cells(saved_game_of(player)) if saved else None)
    never, lit_never, seen, lit_seen = counts or (0, 0, 0, 0)
    check(counts is not None and never > 0 and lit_never == 0 and lit_seen > 0,
          "%s's minimap %s is lit only where its team explored (%d of %d pixels over never explored ground lit, "
          "%d of %d over explored ground)" % (player.name, when, lit_never, never, lit_seen, seen),
          "its save: %s" % saved_game_of(player))


def distance(a, b):
    return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5 if a is not None and b is not None else -1


def settled_frame(player, seconds=60):
    """A frame of the view once it stopped fading in: two frames in a row
    alike."""
    last = WindowFrame(player)
    deadline = time.time() + seconds
    while time.time() < deadline:
        time.sleep(1.5)
        frame = WindowFrame(player)
        if changed_share(view_colours(last), view_colours(frame)) < 0.2:
            return last, frame
        last = frame
    return last, WindowFrame(player)


def check_joined_view(joiner):
    """The joiner's view shows its base and follows the arrow keys and a
    click on the minimap (its camera marker goes there)."""
    resting, still = settled_frame(joiner)
    save_frame(joiner, "joined-view")
    check(lit_share(view_colours(still)) >= 0.6, "%s's view of the match shows its base (%.0f %% of it lit)"
          % (joiner.name, 100 * lit_share(view_colours(still))))
    check_minimap_shows_the_team(joiner, "as it joined")
    start = camera_marker(still)
    joiner.xdotool("windowfocus", "--sync", joiner.window)
    joiner.xdotool("mousemove", "--window", joiner.window, str(WINDOW_W // 2), str(WINDOW_H // 2))
    # The camera steps with the program's loop: a process that a loaded
    # machine holds to a few frames a second catches up only so many steps a
    # pass, and its camera goes slower. The keys are held again (a few times
    # at most) until the marker has gone its distance.
    moved = still
    for _ in range(4):
        for direction in ("Right", "Down"):
            joiner.xdotool("keydown", direction)
            time.sleep(2.5)
            joiner.xdotool("keyup", direction)
        time.sleep(1)
        moved = WindowFrame(joiner)
        if distance(start, camera_marker(moved)) >= 3:
            break
    save_frame(joiner, "after-arrow-keys")
    baseline = changed_share(view_colours(resting), view_colours(still))
    check(baseline < 0.2 and changed_share(view_colours(still), view_colours(moved)) >= 0.3 and
          distance(start, camera_marker(moved)) >= 3,
          "the arrow keys move %s's camera (%.0f %% of the view changed, %.0f %% without a key; the minimap's "
          "marker from %s to %s)" % (joiner.name, 100 * changed_share(view_colours(still), view_colours(moved)), 100 * baseline,
                                     start, camera_marker(moved)))
    # A click on the minimap's quarter across from the camera.
    before = camera_marker(moved) or (0, 0)
    left, top, right, bottom = MINIMAP_PIXELS
    target = (right - 12 if before[0] < (left + right) / 2 else left + 12,
              bottom - 12 if before[1] < (top + bottom) / 2 else top + 12)
    joiner.xdotool("mousemove", "--window", joiner.window, str(target[0]), str(target[1]))
    joiner.xdotool("click", "1")
    time.sleep(2)
    jumped = WindowFrame(joiner)
    save_frame(joiner, "after-minimap-click")
    check(distance(camera_marker(jumped), target) <= 10 and distance(camera_marker(jumped), before) >= 15,
          "a click on the minimap at %s moves the camera there (its marker from %s to %s)"
          % (target, before, camera_marker(jumped)))


def start_open_match(host, computers=1):
    """The host's match against that many computer players (1 to 3) from
    the menus, "join a running game" ticked, run for 200 frames."""
    host_from_menus(host, 0)
    if computers > 1:
        # Slots 2 and 3 (closed) to the computer too: the seats to take.
        for slot in range(2, computers + 1):
            host.click(*control_forward(slot), times=2)
        settle(host)
    host.click(*ALLOW_IN_GAME_JOIN)
    settle(host)
    host.click(*PLAY_NOW)
    check(wait_until(host.in_match, 180), "Play now starts the host's match", host.log()[-600:])
    wait_for_frames([host], 200)


def check_join_in_progress():
    """A match of the host against the computer, on a host that lets players
    join ("join a running game" ticked in its lobby); a player who joins it
    with --connect takes the computer's seat from its lobby and is in step
    with the host from its first frame; its view shows its base, its camera
    moves, and its minimap shows only what its team explored, at the join
    and after play."""
    host = Player("Alpha", [], {"EnableJoinInProgressGame": "true"})
    players = [host]
    try:
        start_open_match(host)
        joiner = join_with_connect("Delta", host)
        players.append(joiner)
        # The lobby shows the running match's set-up, without the status
        # list of a lobby that waits for its players.
        wait_until(lambda: "Connecting to host [127.0.0.1] using port: %d" % host.port in joiner.out(), 60, 0.5)
        for _ in range(4):
            settle()
        save_frame(joiner, "joining-lobby")
        check(not player_status_list_shown(joiner), "Delta's lobby of the running match shows no player status list")
        # Play now asks in.
        check(click_until(joiner, PLAY_NOW, joiner.in_match, 240), "Delta joins the running match from its lobby",
              joiner.out()[-1500:])
        check_joined_view(joiner)
        wait_for_frames(players, MATCH_FRAMES // 2)
        check_minimap_shows_the_team(joiner, "after %d frames of play" % (MATCH_FRAMES // 2))
    finally:
        stop_all(players)
        report(players)
    host_log, joined = host.checksums(), joiner.checksums()
    first = min(joined) if joined else 0
    check(len(joined) >= MATCH_FRAMES // 4 and first > 200,
          "Delta's match begins in the running match (at frame %d, %d frames)" % (first, len(joined)))
    differing = [frame for frame in sorted(joined) if host_log.get(frame) != joined[frame]]
    check(joined != {} and not differing, "... and agrees with the host's from its first frame on",
          "first differing frame %s" % differing[:1])


def joining_lobby(name, host, home=None):
    """A player in the lobby of the host's running match, by --connect
    (from the home of an earlier process of it when given)."""
    joiner = join_with_connect(name, host, home=home)
    check(wait_until(lambda: "Connecting to host [127.0.0.1] using port: %d" % host.port in joiner.out(), 60, 0.5),
          "%s connects to the running match" % name, joiner.out()[-600:])
    return joiner


def click_play_now_together(joiners, seconds=240):
    """Play now in each lobby within a second of each other, once a second
    until every one of them is in the match (a lobby drops clicks until its
    widgets faded in)."""
    deadline = time.time() + seconds
    while time.time() < deadline and not all(joiner.in_match() for joiner in joiners):
        for joiner in joiners:
            if not joiner.in_match():
                joiner.click(*PLAY_NOW)
        wait_until(lambda: all(joiner.in_match() for joiner in joiners), 1.0)
    return all(joiner.in_match() for joiner in joiners)


def check_joiners_together():
    """A host's match against three computer players, open to joiners. Delta
    and Echo click Play now in their lobbies within a second of each other;
    Foxtrot, in its lobby meanwhile, asks once they are loading. Each takes a
    computer's seat, sees its base lit and moves its view, and all four agree
    on every frame they share."""
    host = Player("Alpha", [], {"EnableJoinInProgressGame": "true"})
    players = [host]
    try:
        start_open_match(host, 3)
        joiners = [joining_lobby(name, host) for name in ("Delta", "Echo", "Foxtrot")]
        players.extend(joiners)
        for _ in range(4):
            settle()
        delta, echo, foxtrot = joiners
        together = click_play_now_together([delta, echo])
        check(together, "Delta and Echo, clicking Play now within a second, both join the running match",
              delta.out()[-1200:] + "\n" + echo.out()[-1200:])
        # Foxtrot asks while the two load the save (the host's match stands
        # paused until they play).
        check(click_play_now_together([foxtrot]), "Foxtrot, asking while they load, joins the running match too",
              foxtrot.out()[-1500:])
        for joiner in joiners:
            check_joined_view(joiner)
        wait_for_frames(players, MATCH_FRAMES // 2)
    finally:
        stop_all(players)
        report(players)
    host_log = host.checksums()
    for joiner in players[1:]:
        joined = joiner.checksums()
        first = min(joined) if joined else 0
        differing = [frame for frame in sorted(joined) if host_log.get(frame) != joined[frame]]
        check(len(joined) >= MATCH_FRAMES // 4 and first > 200 and not differing,
              "%s's match begins in the running match (at frame %d, %d frames) and agrees with the host's on each"
              % (joiner.name, first, len(joined)), "first differing frame %s" % differing[:1])
    check(host.game.returncode == 0 and "Join: the joining players left" not in host.out(),
          "the host let every joiner in and dropped none", host.out()[-800:])


# The bounds of the join's stages the host of the silent joiners has, in
# seconds: the request until the saved game's fetch begins, the fetch, and
# the fetched save until the joiner's ready.
JOIN_BOUNDS = {"JoinRequestTimeoutSeconds": 20, "JoinTransferTimeoutSeconds": 45, "JoinReadyTimeoutSeconds": 15}
JOIN_RESUMES = "Join: the joining players left; the match resumes"
# The host's last word to a joiner it drops at its stage's bound: a text of
# this team, no chat line.
DROPPED_NOTICE_TEAM = -2
DROPPED_FOR_JOIN_BOUND = "The host dropped you: you did not finish joining within %d seconds."
# The host's saved match as the file server's "temp" account serves it.
JOIN_SAVE = "talvor-saved-server.zip"
# The joiner's unpacked copy of it, which its match loads.
JOIN_UNPACKED = "talvor-saved-client.xml"


def fetch_half_of_the_save(joiner):
    """Logs in to the host's file server with the session's secret and
    reads about half of the saved match through a small receive window, then
    stops reading with the connection open. The sockets, kept open; the
    bytes read and the file's size."""
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", joiner.ftp_port, timeout=30)
    ftp.login("temp", joiner.secret)
    ftp.voidcmd("TYPE I")
    size = ftp.size(JOIN_SAVE) or 0
    reply = ftp.sendcmd("PASV")
    numbers = [int(n) for n in re.search(r"(\d+),(\d+),(\d+),(\d+),(\d+),(\d+)", reply).groups()]
    data = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    data.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    data.connect(("127.0.0.1", numbers[4] * 256 + numbers[5]))
    ftp.putcmd("RETR " + JOIN_SAVE)
    ftp.getresp()
    got = 0
    data.settimeout(30)
    while got < size // 2:
        chunk = data.recv(min(4096, size // 2 - got))
        if not chunk:
            break
        got += len(chunk)
    return (ftp, data), got, size


def check_silent_joiners():
    """A running match of a host and a player, open to joiners, and two
    joiners of our own that go silent: one after its request, one halfway
    through the saved match's fetch. Each pauses the match only within the
    bound of its stage; the host drops it with a line to the players, the
    match resumes, and the host and the player stay in step. Echo, a player
    of the game, asks with the second: it is in while the match still waits,
    its view and minimap lit, and plays on in step."""
    settings = {"EnableJoinInProgressGame": "true"}
    settings.update((key, str(value)) for key, value in JOIN_BOUNDS.items())
    host = Player("Alpha", [], settings)
    players = [host]
    silent = []
    try:
        host_from_menus(host, 1)
        # The third and fourth slots to the computer: the seats the joiners
        # ask for.
        for slot in (2, 3):
            host.click(*control_forward(slot), times=2)
        settle(host)
        host.click(*ALLOW_IN_GAME_JOIN)
        bravo = join_with_connect("Bravo", host)
        players.append(bravo)
        check(wait_until(lambda: "Connecting to host [127.0.0.1] using port: %d" % host.port in bravo.out(), 60, 0.2),
              "Bravo connects to the host", bravo.out()[-600:])
        for _ in range(3):
            settle()
        click_until(host, PLAY_NOW, lambda: host.in_match() and bravo.in_match(), 180)
        check(host.in_match() and bravo.in_match(), "Play now starts the match of Alpha and Bravo",
              host.log()[-600:])
        wait_for_frames(players, 200)
        for name, stage, bound in (("Quiet", "after its request", JOIN_BOUNDS["JoinRequestTimeoutSeconds"]),
                                   ("Stuck", "halfway through the saved match",
                                    JOIN_BOUNDS["JoinTransferTimeoutSeconds"])):
            resumed_before = host.out().count(JOIN_RESUMES)
            # Echo, a player of the game, asks with Stuck and gets in while
            # the match waits for Stuck.
            echo = None
            if name == "Stuck":
                echo = joining_lobby("Echo", host)
                players.append(echo)
                for _ in range(4):
                    settle()
            # The running match listens again for the computer's seat within
            # seconds of its start and of each player's leaving.
            joiner = None
            until = time.time() + 60
            while joiner is None and time.time() < until:
                try:
                    joiner = AdminPeer(host.port, name)
                except ConnectionRefusedError:
                    time.sleep(1)
            if not check(joiner is not None, "%s connects to the running match" % name):
                return
            silent.append(joiner)
            shown = joiner.settings(lambda kind, values: True, 60)
            if not check(shown is not None, "%s, joining the running match, gets the host's settings" % name):
                return
            if echo is not None:
                ask_in_one_batch(host, echo, lambda: joiner.send_settings(4, shown))
            else:
                joiner.send_settings(4, shown)
            asked = time.time()
            if name == "Stuck":
                if not check(joiner.await_kind(3, 60), "the host answers Stuck's request: its saved match is ready"):
                    return
                kept, got, size = fetch_half_of_the_save(joiner)
                silent.append(kept[0])
                silent.append(kept[1])
                check(0 < got < size, "Stuck reads %d of the saved match's %d bytes and stops" % (got, size))
                asked = time.time()
                check_lit_while_the_match_waits(echo, host, name)
            # Silent from here: it neither reads nor sends.
            joiner.ping = lambda: None
            # With Echo in, the match resumes for Echo: the host says only
            # whom it dropped, and Echo's frames go on (checked at the end).
            dropped = wait_until(lambda: host.out().count(JOIN_RESUMES) > resumed_before or
                                 (echo is not None and dropped_line(name) in host.out()), bound + 60, 0.2)
            waited = time.time() - asked
            check(dropped and bound - 2 <= waited <= bound + 15,
                  "a joiner silent %s is dropped and the match resumes within its stage's bound of %d s "
                  "(%.0f s)" % (stage, bound, waited), host.out()[-1200:])
            check(dropped_line(name) in host.out() and "took longer than its %d seconds" % bound in host.out(),
                  "... the host says whom it dropped, past which bound", host.out()[-800:])
            words = joiner.last_words(30)
            check(words is not None and (DROPPED_NOTICE_TEAM, DROPPED_FOR_JOIN_BOUND % bound) in words,
                  "... and tells %s so before the connection ends" % name, str(words))
            joiner.close()
        wait_for_frames(players, MATCH_FRAMES // 2)
        check(all(player.game.poll() is None for player in players), "Alpha, Bravo and Echo play on")
    finally:
        for item in silent:
            try:
                item.close()
            except Exception:
                pass
        stop_all(players)
        report(players)
    frames_agree(players, MATCH_FRAMES // 2, "Alpha, Bravo and Echo after the silent joiners")


def ask_in_one_batch(host, joiner, ask):
    """The joiner's Play now and ask() reach the host together: the host
    stopped (SIGSTOP) meanwhile reads both on one update, and lets both in
    with one pause."""
    host.game.send_signal(signal.SIGSTOP)
    try:
        # A second click for one the lobby dropped; a lobby that asked
        # already takes no more.
        for _ in range(2):
            joiner.click(*PLAY_NOW)
            time.sleep(1)
        ask()
        time.sleep(1)
    finally:
        host.game.send_signal(signal.SIGCONT)


def dropped_line(name):
    """What the host's line says of a joiner it dropped."""
    return "[%s] of slot" % name


def check_lit_while_the_match_waits(joiner, host, other):
    """The joiner is in while the host's match still waits for the other
    joiner (until the host dropped that one): its view and its minimap show
    the ground from the first frames, not only once the match goes on."""
    started = joiner.wait_for_output("Game unique identifier is: ", 60)
    check(started and dropped_line(other) not in host.out(),
          "%s gets in while the match waits for %s" % (joiner.name, other), joiner.out()[-1200:])
    time.sleep(3)
    _, frame = settled_frame(joiner, 15)
    save_frame(joiner, "in-while-the-match-waits")
    waiting = dropped_line(other) not in host.out()
    view, minimap = lit_share(view_colours(frame)), minimap_lit_share(frame)
    check(waiting and view >= 0.6,
          "... and while it waits, %s's view is lit (%.0f %% of it; its minimap %.0f %%)"
          % (joiner.name, 100 * view, 100 * minimap), "the match still waits: %s" % waiting)
    check_minimap_shows_the_team(joiner, "while the match waits")


# The one bound of every join stage the host of the stopped joiner has.
SHORT_JOIN_BOUND = 12
# The line of a screen that could not start, before its reason.
STATE_ERROR = "Error ["
LOBBY_LEFT = "Lobby: the lobby was left: "


def stop_until_dropped(joiner, host):
    """Stops the joiner (SIGSTOP) until the host dropped it at its short join
    bound and resumed its match, then lets it go on (SIGCONT)."""
    resumed_before = host.out().count(JOIN_RESUMES)
    joiner.game.send_signal(signal.SIGSTOP)
    try:
        dropped = wait_until(lambda: dropped_line(joiner.name) in host.out() and
                             host.out().count(JOIN_RESUMES) > resumed_before, SHORT_JOIN_BOUND + 60, 0.2)
        check(dropped, "the host drops the stopped %s at its %d-s bound and resumes" % (
            joiner.name, SHORT_JOIN_BOUND), host.out()[-800:])
    finally:
        joiner.game.send_signal(signal.SIGCONT)


def click_play_now_until(joiner, reached):
    deadline = time.time() + 240
    while time.time() < deadline and not reached():
        joiner.click(*PLAY_NOW)
        wait_until(reached, 1.0, 0.02)
    return reached()


def check_dropped_joiner():
    """Real joiners of a running match, each stopped (SIGSTOP) until the host
    dropped it at its short join bound: Delta once the host saved the match
    for its request, Echo once it unpacked the saved match, before its Ready.
    Let go on (SIGCONT), Delta leaves its lobby and Echo ends its loading
    match, each saying that the host dropped it and why, not that the host
    was lost."""
    settings = {"EnableJoinInProgressGame": "true"}
    settings.update((key, str(SHORT_JOIN_BOUND)) for key in JOIN_BOUNDS)
    host = Player("Alpha", [], settings)
    players = [host]
    said = DROPPED_FOR_JOIN_BOUND % SHORT_JOIN_BOUND
    try:
        start_open_match(host)
        delta = joining_lobby("Delta", host)
        players.append(delta)
        for _ in range(4):
            settle()
        # The host saves its match for the joiner once it took the request.
        if not check(click_play_now_until(delta, lambda: any(JOIN_SAVE in files for _, _, files in os.walk(host.home))),
                     "Delta asks to join the running match: the host saves it", host.out()[-800:]):
            return
        stop_until_dropped(delta, host)
        check(delta.wait_for_output(LOBBY_LEFT + said, 60), "Delta, going on, leaves its lobby saying: " + said,
              "\n".join(line for line in delta.out().splitlines() if line.startswith("Lobby"))[-600:])
        check(wait_until(lambda: join_screen_shown(delta), 30, 0.5), "... and is back on the join screen")
        echo = joining_lobby("Echo", host)
        players.append(echo)
        for _ in range(4):
            settle()
        if not check(click_play_now_until(echo, lambda: any(
                JOIN_UNPACKED in files for _, _, files in os.walk(echo.home))),
                     "Echo asks to join the running match and unpacks its save", echo.out()[-800:]):
            return
        stop_until_dropped(echo, host)
        # The loading match's box says it; its line goes to the log as well.
        check(echo.wait_for_output(STATE_ERROR + said, 90), "Echo, going on, ends its loading match saying: " + said,
              echo.out()[-1200:])
        wait_for_frames(players[:1], MATCH_FRAMES // 2)
        check(host.game.poll() is None, "Alpha plays on")
    finally:
        stop_all(players)
        report(players)


# What a joiner's match says when its host went, or dropped it for lag; the
# end screen's heading of such a match.
MATCH_STOPPED = "Match: the match was stopped: "
HOST_LOST = "The connection to the host was lost."
DROPPED_FOR_LAG = "The host dropped you for lag"
BATTLE_END = "Battle end: "
# The Ok of the match's error box (the 350 x 280 box in the middle).
ERROR_BOX_OK = (500, 271)


def error_box_shown(player):
    return WindowFrame(player).mostly(button_ends(ERROR_BOX_OK, 45), is_button_face)


def battle_end_heading(player):
    lines = [line for line in player.out().splitlines() if line.startswith(BATTLE_END)]
    return lines[-1][len(BATTLE_END):] if lines else None


def check_stopped_match(player, reason):
    """The player's match says why it stopped, in its box; once the box is
    closed the end screen claims no result."""
    check(player.wait_for_output(MATCH_STOPPED + reason, 90),
          "%s's match stops and says: %s" % (player.name, reason), player.out()[-1200:])
    check(wait_until(lambda: error_box_shown(player), 30, 0.5) and battle_end_heading(player) is None,
          "... in a box with its Ok, over the match")
    save_frame(player, "stopped-match")
    click_until(player, ERROR_BOX_OK, lambda: battle_end_heading(player) is not None, 60)
    heading = battle_end_heading(player) or ""
    check(heading.endswith(" - Host lost"), "%s's end screen claims no victory or defeat (%s)" % (player.name, heading))


def play_from_menus(names):
    """Alpha hosts from the menus, the named players join with --connect
    and Alpha starts the match; the players, Alpha first."""
    host = Player("Alpha", [])
    players = [host]
    host_from_menus(host, len(names))
    for name in names:
        player = join_with_connect(name, host)
        players.append(player)
        check(wait_until(lambda: "Connecting to host [127.0.0.1] using port: %d" % host.port in player.out(), 60,
                         0.2), "%s connects to the host" % name, player.out()[-600:])
    for _ in range(3):
        settle()
    click_until(host, PLAY_NOW, lambda: all(player.in_match() for player in players), 180)
    check(all(player.in_match() for player in players), "Play now starts the match of %s" % ", ".join(
        player.name for player in players), host.log()[-600:])
    wait_for_frames(players, 200)
    return players


def check_lost_host():
    """Three players from the menus; the host killed mid-match: each joiner
    is told the connection to the host was lost, and no end screen claims a
    result. Then a joiner stopped until the host drops it for lag and resumed:
    it says it was dropped for lag, and its world stands still."""
    players = []
    try:
        players = play_from_menus(["Bravo", "Charlie"])
        host = players[0]
        host.game.kill()
        host.game.wait()
        for joiner in players[1:]:
            check_stopped_match(joiner, HOST_LOST)
    finally:
        stop_all(players[1:])
        report(players)
    check_joiners_rows_when_the_host_ends()
    players = []
    try:
        players = play_from_menus(["Charlie"])
        host, charlie = players
        charlie.game.send_signal(signal.SIGSTOP)
        # The host drops a player 25 s without its lists, looking every 4 s.
        time.sleep(45)
        charlie.game.send_signal(signal.SIGCONT)
        check(charlie.wait_for_output(MATCH_STOPPED + DROPPED_FOR_LAG, 90),
              "the player, resumed, says it was dropped for lag", charlie.out()[-1200:])
        stopped_at = max(charlie.checksums() or {0: 0})
        check(wait_until(lambda: error_box_shown(charlie), 30, 0.5), "... in a box with its Ok")
        time.sleep(10)
        click_until(charlie, ERROR_BOX_OK, lambda: battle_end_heading(charlie) is not None, 60)
        heading = battle_end_heading(charlie) or ""
        check(heading.endswith(" - Dropped for lag"), "... and its end screen says so (%s)" % heading)
    finally:
        stop_all(players)
        report(players)
    if len(players) == 2:
        host_log, charlie_log = players[0].checksums(), players[1].checksums()
        last = max(charlie_log or {0: 0})
        check(last == stopped_at and max(host_log or {0: 0}) > last + 400,
              "its world stands still from the stop (frame %d then, %d at its end; the host played to %d)"
              % (stopped_at, last, max(host_log or {0: 0})))
        differing = [frame for frame in sorted(charlie_log) if host_log.get(frame) != charlie_log[frame]]
        check(charlie_log != {} and not differing, "... and agrees with the host's up to there",
              "first differing frame %s" % differing[:1])


def loaded_match_played(host, path, seconds):
    """The host's program started again on the saved game (its home and
    settings); once the host has had time to find the other player gone, the
    pause key resumes the match, which then plays for that long. Its frames."""
    loaded = Player(host.name, ["--load-saved-game=" + path], home=host.home)
    try:
        def window_found():
            found = loaded.xdotool("search", "--name", "^Talvor$").split()
            loaded.window = found[0] if found else None
            return loaded.window is not None or loaded.game.poll() is not None
        if not check(wait_until(window_found, 120, 0.5) and loaded.window is not None,
                     "the host's program opens its window on the saved game", loaded.out()[-600:]):
            return {}, loaded.out()
        # The match is drawn once loaded; the host looks at its players'
        # connections every 5 s.
        check(loaded.wait_for_output("Game unique identifier", 120), "... and loads it", loaded.out()[-600:])
        time.sleep(15)
        loaded.key("p")
        time.sleep(seconds)
        # Saved again: what the match made of the absent player's faction.
        before = saved_game_of(loaded)
        loaded.key("F11")
        wait_until(lambda: saved_game_of(loaded) != before, 30)
    finally:
        loaded.end()
        report([loaded])
    return loaded.checksums(), saved_game_of(loaded)


def saved_game_of(player):
    """The player's last saved game (LastSavedGame of its settings)."""
    return read_setup(os.path.join(player.user_folder, "zorvanuser.ini")).get("LastSavedGame", "")


def faction_controls(path):
    """The control of each faction of a saved game's world, in order."""
    text = open(path, errors="replace").read() if path and os.path.exists(path) else ""
    return [int(value) for value in re.findall(r'<Faction\b[^>]*?\bcontrol="(\d+)"', text)]


def saved_own_faction(path):
    """The faction index a saved game names as its saving player's own."""
    text = open(path, errors="replace").read() if path and os.path.exists(path) else ""
    found = re.search(r'<World\b[^>]*\bthisFactionIndex="(-?\d+)"', text)
    return int(found.group(1)) if found else -1


def check_joined_players_own_save_loaded_alone(bravo):
    """Bravo's own save (its faction a network one there, as the host's is)
    loaded alone by Bravo's program: a minute after the resume Bravo's
    faction is still Bravo's, played by hand (7), and Alpha's the
    computer's (3)."""
    path = saved_game_of(bravo)
    own = saved_own_faction(path)
    controls = faction_controls(path)
    check(own >= 0 and len(controls) == 2 and controls[own] == 5 and controls[1 - own] == 5,
          "Bravo's save holds its own faction %d and Alpha's as network ones (controls %s)" % (own, controls))
    frames, resaved = loaded_match_played(bravo, path, 60)
    controls = faction_controls(resaved)
    check(resaved != path and saved_own_faction(resaved) == own and len(controls) == 2 and
          controls[own] == 7 and controls[1 - own] == 3 and len(frames) >= 800,
          "... loaded alone, Bravo plays its own faction a minute after the resume (%d frames; the controls "
          "saved again: %s) and the computer plays Alpha's" % (len(frames), controls))


def check_saved_network_match():
    """Alpha hosts and Bravo joins from the menus; both save the match with
    their save keys and leave. Bravo's program loads Bravo's save alone and
    Bravo plays on its own faction. Alpha's program loads Alpha's save twice:
    each time the pause key resumes it from its frame, Bravo's faction plays
    on as a computer player, and the two loads play the same frames."""
    players = []
    bravo = None
    try:
        players = play_from_menus(["Bravo"])
        host, bravo = players
        host.key("F11")
        check(wait_until(lambda: saved_game_of(host) != "", 30), "Alpha's save key saves the network match")
        bravo.key("F11")
        check(wait_until(lambda: saved_game_of(bravo) != "", 30), "Bravo's save key saves the network match")
    finally:
        stop_all(players)
        report(players)
    if bravo is not None:
        check_joined_players_own_save_loaded_alone(bravo)
    path = saved_game_of(host)
    saved = open(path, errors="replace").read() if os.path.exists(path) else ""
    frame = re.search(r'<World [^>]*\bframeCount="(\d+)"', saved)
    saved_at = int(frame.group(1)) if frame else -1
    check(saved_at > 0 and 'control="5"' in saved, "the save holds a network player's faction at frame %d" % saved_at)
    runs = [loaded_match_played(host, path, 30) for _ in range(2)]
    for frames, resaved in runs:
        first = min(frames) if frames else -1
        check(first == saved_at + 1 and len(frames) >= 400,
              "the loaded match steps on from its saved frame %d (first %d, %d frames)" % (saved_at, first, len(frames)))
        # Alpha's faction is the host's (7), Bravo's the computer's (3).
        controls = faction_controls(resaved)
        check(resaved != path and controls[:2] == [7, 3],
              "... with Bravo's faction at the computer (the factions' controls saved again: %s)" % controls)
    shared = sorted(set(runs[0][0]) & set(runs[1][0]))
    differing = [frame for frame in shared if runs[0][0][frame] != runs[1][0][frame]]
    check(len(shared) >= 400 and not differing, "the two loads play the same %d frames" % len(shared),
          "first differing frame %s" % differing[:1])


HOST_LEFT = "The host left the game."
HOST_NOT_ANSWERING = "The host stopped answering"


BATTLE_END_COUNTS = re.compile(r", kills \d+, enemy kills \d+, deaths \d+$")


def battle_end_rows(player, with_counts=False):
    """The end screen's rows as the console got them: name -> row, the row
    as the screen draws its name and control cells, or with the kills,
    enemy kills and deaths the console line ends with."""
    rows = {}
    for line in player.out().splitlines():
        if line.startswith("Battle end row: "):
            row = line[len("Battle end row: "):]
            rows[row.split(" (")[0]] = row if with_counts else BATTLE_END_COUNTS.sub("", row)
    return rows


def end_box_and_screen(player, said, heading):
    """The player's match stops saying that, in its box; once the box is
    closed, the end screen's heading names the same."""
    check(player.wait_for_output(MATCH_STOPPED + said, 90),
          "%s's match stops and says: %s" % (player.name, said),
          "\n".join(line for line in player.out().splitlines() if line.startswith("Match"))[-600:])
    check(wait_until(lambda: error_box_shown(player), 30, 0.5), "... in a box with its Ok")
    click_until(player, ERROR_BOX_OK, lambda: battle_end_heading(player) is not None, 60)
    shown = battle_end_heading(player) or ""
    check(shown.endswith(" - " + heading), "%s's end screen says: %s (%s)" % (player.name, heading, shown))


def host_leaves(host):
    """Exit game from the host's in-game menu (its entry count depends on
    what the host may do: pause, drop a player)."""
    for entries in (5, 4, 6):
        leave_through_the_in_game_menu(host, entries)
        if wait_until(lambda: battle_end_heading(host) is not None or host.game.poll() is not None, 15):
            return True
        host.key("Escape")
        settle(host)
    return False


def check_host_ends():
    """How a joiner's match ends by its host, said in its box and on its end
    screen: the host left with Exit game (and the host's row is the one
    marked as having left), the same with players who joined the running
    match, the host stopped (SIGSTOP) for 20 s."""
    players = []
    bravo = None
    try:
        players = play_from_menus(["Bravo"])
        host, bravo = players
        check(host_leaves(host), "Alpha leaves its match through the in-game menu", host.out()[-800:])
        end_box_and_screen(bravo, HOST_LEFT, "Host left")
        rows = battle_end_rows(bravo)
        check(" left at " in rows.get("Alpha", "") and " left at " not in rows.get("Bravo", " left at "),
              "... and its end screen marks Alpha as the player who left, not Bravo", str(rows))
        # Bravo's match stopped with the host: no computer played Alpha's
        # faction on.
        check(rows.get("Alpha", "").startswith("Alpha (Network) left at "),
              "... as the network player it was, no computer in its place", str(rows))
        own_rows = battle_end_rows(host)
        check(own_rows.get("Alpha", "").startswith("Alpha (Human) left at "),
              "... and so does Alpha's own end screen, as its player", str(own_rows))
    finally:
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)
    check_joiners_rows_when_the_host_ends()
    players = []
    try:
        players = play_from_menus(["Charlie"])
        host, charlie = players
        host.game.send_signal(signal.SIGSTOP)
        time.sleep(20)
        host.game.send_signal(signal.SIGCONT)
        end_box_and_screen(charlie, HOST_NOT_ANSWERING, "Host not answering")
    finally:
        if players:
            players[0].game.send_signal(signal.SIGCONT)
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)


def join_running_match(name, host, home=None):
    """A player in the host's running match from its lobby, by --connect
    (from the home of an earlier process of it when given)."""
    player = joining_lobby(name, host, home)
    for _ in range(4):
        settle()
    check(click_until(player, PLAY_NOW, lambda: "Game unique identifier is: " in player.out(), 240),
          "%s joins the running match from its lobby" % name, player.out()[-1500:])
    return player


def battle_end_names(player):
    """The names of the end screen's rows as the console got them, in the
    order of the factions."""
    return [line[len("Battle end row: "):].split(" (")[0] for line in player.out().splitlines()
            if line.startswith("Battle end row: ")]


def greeted_connection(host):
    """A raw connection to the host's game port and the slot it was greeted
    on. The host closes its listener while no slot is free and opens it again
    as one frees: a connection made in between is made again."""
    for _ in range(20):
        sock = None
        try:
            sock = server_peer.connect("127.0.0.1", host.port, "", 0)
            kind, body = server_peer.read_message(sock, time.time() + 5)
            if kind == 1:
                return sock, server_peer.unpack(server_peer.INTRO, body)[3]
        except (server_peer.Closed, OSError):
            pass
        if sock is not None:
            sock.close()
        time.sleep(0.2)
    raise server_peer.Closed()


HANDSHAKE_UNFINISHED = "Slot %d: the connection from [127.0.0.1] closed before its handshake"


def connections_dropped_while_delta_is_away(host, visit):
    """While Delta is away, its seat and the free computer's open: raw
    connections that drop before they answer their greeting (a scanner, a
    client that failed). Each goes to the computer's seat, none to Delta's,
    which stays Delta's for its return."""
    drops = []
    for _ in range(4):
        sock, index = greeted_connection(host)
        drops.append(index)
        seen = host.out().count(HANDSHAKE_UNFINISHED % index)
        sock.close()
        # The seat is free for anyone again once the host saw the connection
        # go: until then the next one may only go to Delta's.
        check(wait_until(lambda: host.out().count(HANDSHAKE_UNFINISHED % index) > seen, 60, 0.2),
              "... the host frees seat %d once the connection dropped" % index, host.out()[-800:])
    check(len(set(drops)) == 1,
          "... while Delta is away (%s time), connections that drop before their handshake all go to the one "
          "seat free for anyone, not to Delta's" % visit, "greeted on %s" % drops)


def check_joiners_rows_when_the_host_ends():
    """A host's match against three computer players, open to joiners: Echo
    joins it; Delta joins, leaves through its in-game menu and comes back
    from a new program of its own, twice, a computer's seat left free each
    time, and connections that drop come meanwhile; then the host leaves with
    Exit game. Delta takes its own seat both times, and every end screen
    names each joiner's seat once, with the joiner's name and control, not
    with the computer it replaced."""
    host = Player("Alpha", [], {"EnableJoinInProgressGame": "true"})
    players = [host]
    try:
        start_open_match(host, 3)
        echo = join_running_match("Echo", host)
        players.append(echo)
        delta = join_running_match("Delta", host)
        players.append(delta)
        wait_for_frames([host], 200)
        seat = None
        for visit in ("first", "second"):
            leave_through_the_in_game_menu(delta, 3)
            check(wait_until(lambda: battle_end_heading(delta) is not None, 60),
                  "Delta leaves the running match the %s time" % visit, delta.out()[-800:])
            left_rows, names = battle_end_rows(delta), battle_end_names(delta)
            check(left_rows.get("Delta", "").startswith("Delta (Network") and
                  " left at " in left_rows.get("Delta", "") and left_rows.get("Echo", "") == "Echo (Network)",
                  "... and its end screen names its seat Delta (Network), left at its time, and Echo's "
                  "Echo (Network)", str(left_rows))
            if seat is None:
                seat = names.index("Delta") if "Delta" in names else -1
            else:
                check(names.count("Delta") == 1 and names.index("Delta") == seat,
                      "... from the seat it held before it left the first time (seat %d)" % seat, str(names))
            stop_all([delta])
            players.remove(delta)
            connections_dropped_while_delta_is_away(host, visit)
            # A new program of the same player: its home and settings.
            delta = join_running_match("Delta", host, delta.home)
            players.append(delta)
            wait_for_frames([host], 200)
        check(host_leaves(host), "Alpha leaves its match through the in-game menu", host.out()[-800:])
        for joiner in (echo, delta):
            end_box_and_screen(joiner, HOST_LEFT, "Host left")
        for shown in (host, echo, delta):
            rows, names = battle_end_rows(shown), battle_end_names(shown)
            hosts_row = "Alpha (%s) left at " % ("Human" if shown is host else "Network")
            check(all(rows.get(name, "") == "%s (Network)" % name for name in ("Echo", "Delta")) and
                  rows.get("Alpha", "").startswith(hosts_row) and len(names) == 4,
                  "%s's end screen names the joiners' seats Echo (Network) and Delta (Network), once back in, "
                  "without a mark of having left, and the host %s..." % (shown.name, hosts_row), str(rows))
            check(names.count("Delta") == 1 and names.index("Delta") == seat,
                  "... and Delta in one column, its own seat's (seat %d)" % seat, str(names))
    finally:
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)


def read_host_record(sock):
    """One whole record of the host's (raw form), its type byte included."""
    kind = server_peer.read_exact(sock, 1, time.time() + 3600)
    deadline = time.time() + 60
    if kind[0] in (4, 12):
        size = server_peer.read_exact(sock, 4, deadline)
        body = size + server_peer.read_exact(sock, struct.unpack("<i", size)[0] or server_peer.LAUNCH_BLOCK,
                                             deadline)
    elif kind[0] == 1:
        body = server_peer.read_exact(sock, struct.calcsize("<i") + 128 + 32 + 2 + 1 + 4 + 4 + 60 + 1 + 60 + 60,
                                      deadline)
    elif kind[0] == 5:
        body = server_peer.read_exact(sock, 38, deadline)
        body += server_peer.read_exact(sock, 32 * struct.unpack_from("<H", body, 0)[0], deadline)
    elif kind[0] == 8:
        # Three names, four check values and the count of file entries, then
        # a name and a check value for each.
        body = server_peer.read_exact(sock, 3 * 255 + 4 * 4 + 4, deadline)
        body += server_peer.read_exact(sock, 259 * struct.unpack_from("<I", body, 3 * 255 + 16)[0], deadline)
    else:
        body = server_peer.read_exact(sock, server_peer.BODY_SIZES[kind[0]], deadline)
    return kind + body


class CuttingProxy:
    """Between a joiner and its host on 127.0.0.1: passes everything on, a
    record at a time from the host, until cut() asks it to pass only the first
    three bytes of the host's next record; then it passes nothing more either
    way, its connections kept open."""

    def __init__(self, host_port):
        self.host_port = host_port
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.cut_asked = threading.Event()
        self.cut_record = None
        self.cut_at = None
        self.sockets = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        joiner, _ = self.listener.accept()
        host = socket.create_connection(("127.0.0.1", self.host_port))
        self.sockets += [joiner, host]
        threading.Thread(target=self.from_joiner, args=(joiner, host), daemon=True).start()
        try:
            while True:
                record = read_host_record(host)
                if self.cut_asked.is_set():
                    joiner.sendall(record[:3])
                    self.cut_record, self.cut_at = record[0], time.time()
                    break
                joiner.sendall(record)
            # The host's bytes from here are read and dropped: the joiner
            # waits for the rest of a record that never comes.
            while host.recv(65536):
                pass
        except (server_peer.Closed, OSError):
            pass

    def from_joiner(self, joiner, host):
        try:
            while True:
                data = joiner.recv(65536)
                if not data:
                    break
                if self.cut_at is None:
                    host.sendall(data)
        except OSError:
            pass

    def cut(self, seconds=60):
        """Asks for the cut and waits for the host's next record; its type."""
        self.cut_asked.set()
        wait_until(lambda: self.cut_at is not None, seconds)
        return self.cut_record

    def close(self):
        for item in self.sockets + [self.listener]:
            item.close()


# What a joiner says when the host's record did not arrive whole.
RECORD_CUT = "did not arrive whole within %d seconds; the connection was closed." % 5


def cut_stretch(watch, proxy, player, said, seconds=30):
    """The host's record cut while the watch counts the player's frames: the
    cut record's type, and the longest gap between drawn frames and the
    frames drawn from the cut until the player said it (None when it did
    not)."""
    first = watch.count()
    kind = proxy.cut()
    told = player.wait_for_output(said, seconds)
    last = watch.count()
    return kind, (watch.longest_gap(first, last) if told else None), last - first


def plain_stretch(watch, seconds=8):
    first = watch.count()
    time.sleep(seconds)
    return watch.longest_gap(first, watch.count()), watch.count() - first


def check_cut_gaps(where, plain, cut, kind):
    """A hang check, not a speed test: a window that waits for the host's
    bytes on its main thread goes the record's bound (5 s) without a frame."""
    plain_gap, plain_frames = plain
    cut_gap, cut_frames = cut
    bound = max(1.0, 4 * (plain_gap or 0))
    check(plain_gap is not None and cut_gap is not None and cut_gap <= bound and cut_frames >= plain_frames // 4,
          "%s draws on while the host's record (type %s) is cut: longest gap %s s over %d frames (without the cut "
          "%s s over %d frames in 8 s; bound %.2f s)" % (where, kind, cut_gap, cut_frames, plain_gap, plain_frames,
                                                          bound))


def check_cut_record_log(player):
    # The socket's line names the host and ends: the next line is its own.
    check(re.search(r"of a record from \[127\.0\.0\.1\], the rest missing; closed\n", player.out()) is not None,
          "%s's log names the host of the cut record on a line of its own" % player.name,
          "\n".join(line for line in player.out().splitlines() if "the rest missing" in line)[:600])


def cut_record_case(name, in_match):
    """A host from the menus and a joiner through the proxy, in the lobby or
    (in_match) once their match runs: the joiner's frames without and with
    the cut, and what it says."""
    host = Player("Alpha", [])
    players = [host]
    proxy = CuttingProxy(host.port)
    watch = None
    where, said = ("%s's match" % name, MATCH_STOPPED) if in_match else ("%s's lobby" % name, LEFT_LOBBY)
    try:
        host_from_menus(host, 1)
        joiner = Player(name, ["--connect=127.0.0.1:%d" % proxy.port])
        players.append(joiner)
        check(joiner.wait_for_menu() and joiner.wait_for_output("Connecting to host [127.0.0.1]", 60),
              "%s connects to the host through the proxy" % name, joiner.out()[-600:])
        for _ in range(3):
            settle()
        if in_match:
            click_until(host, PLAY_NOW, lambda: all(player.in_match() for player in players), 180)
            check(all(player.in_match() for player in players), "Play now starts the match", host.log()[-600:])
            wait_for_frames(players, 200)
        watch = FrameWatch(joiner.display.name, joiner.window)
        plain = plain_stretch(watch)
        if not in_match:
            # The host's lobby says something now and then; a click on its
            # computer's team makes sure it does.
            threading.Timer(3, lambda: host.click(*team_forward(1))).start()
        kind, gap, frames = cut_stretch(watch, proxy, joiner, said)
        check(joiner.wait_for_output(said + "The host's", 10) and RECORD_CUT in joiner.out(),
              "%s ends saying which record of the host did not arrive whole" % where,
              "\n".join(line for line in joiner.out().splitlines() if line.startswith(said[:5]))[-600:])
        check_cut_gaps(where, plain, (gap, frames), kind)
        if in_match:
            check(wait_until(lambda: error_box_shown(joiner), 30, 0.5), "... in a box with its Ok")
        check_cut_record_log(joiner)
    finally:
        if watch is not None:
            watch.close()
        proxy.close()
        stop_all(players)
        report(players)


def check_cut_record():
    """A joiner whose host's next record is cut after three bytes (a proxy of
    ours between them, its connections kept open): in the lobby and in the
    running match the joiner's window draws on at its normal rate until the
    record's bound, and then says which record did not arrive whole."""
    cut_record_case("Bravo", False)
    cut_record_case("Charlie", True)


def check_autostart_last_game():
    """A launch from the host lobby keeps its set-up; a new process with
    --autostart-lastgame starts that set-up."""
    host = Player("Alpha", [])
    try:
        host_from_menus(host, 0)
        # The computer of slot 2 plays the first faction on team 3.
        host.click(*faction_back(1))
        host.click(*team_forward(1))
        settle(host)
        host.click(*PLAY_NOW)
        check(wait_until(host.in_match, 180), "Play now starts the host's match", host.log()[-600:])
        saved = launched_setup(host)
        wait_for_frames([host], 100)
    finally:
        stop_all([host])
    first_match = host.checksums()
    check(saved.get("Map", "") != "" and saved.get("FactionControlForIndex1") == "2" and
          saved.get("FactionTypeNameForIndex1") == "highguard" and saved.get("FactionTeamForIndex1") == "2",
          "the launch kept the set-up clicked in the lobby", str(saved))
    os.remove(os.path.join(host.user_folder, "log.txt"))
    os.remove(os.path.join(host.user_folder, CHECKSUM_LOG))
    again = Player("Alpha", ["--autostart-lastgame"], home=host.home)
    try:
        check(wait_until(again.in_match, 180), "--autostart-lastgame starts a match", again.out()[-800:])
        wait_for_frames([again], 100)
    finally:
        stop_all([again])
        report([host, again])
    second_match = again.checksums()
    shared = sorted(set(first_match) & set(second_match))
    check(len(shared) >= 100 and all(first_match[frame] == second_match[frame] for frame in shared),
          "... the kept set-up's match: its world is the first match's, frame by frame (%d frames)" % len(shared))


class AdminPeer:
    """A joining player of our own that speaks the raw wire form (the
    functions of server_peer.py) and edits the host's settings as a headless
    server's administrator does: it takes the host's settings block, changes
    it and sends it back."""

    def __init__(self, port, name, uuid=None):
        self.sock = server_peer.connect("127.0.0.1", port, "", 0)
        self.deadline = time.time() + 300
        # The greeting names the host's version; a peer of another build is refused.
        intro, body = server_peer.answer_greeting(self.sock, self.deadline, name, uuid or name.lower())
        self.key, self.index, self.version, self.ftp_port = intro[0], intro[3], intro[1], intro[6]
        # The session's secret, the password of its file server account.
        self.secret = body[4 + server_peer.SECRET_AT:4 + server_peer.SECRET_AT + server_peer.SECRET_LENGTH] \
            .split(b"\0")[0].decode()
        self.texts = []
        self.last_ping = 0
        # A reader of its own: a message is read whole or not at all.
        self.messages = queue.Queue()
        threading.Thread(target=self.read_messages, daemon=True).start()

    def read_messages(self):
        try:
            while True:
                self.messages.put(server_peer.read_message(self.sock, self.deadline))
        except (server_peer.Closed, OSError):
            self.messages.put((None, None))

    def first_message(self, accept, seconds):
        """The first message (kind, body) from the host that accept() takes,
        pinging meanwhile; None when none came in time or the host closed."""
        until = time.time() + seconds
        while time.time() < until:
            self.ping()
            try:
                kind, body = self.messages.get(timeout=1)
            except queue.Empty:
                continue
            if kind is None:
                return None
            if kind == 6:
                # A hostile peer's text may be no UTF-8: kept as it reads.
                self.texts.append(chat_field(body).decode(errors="replace"))
            if accept(kind, body):
                return kind, body
        return None

    def settings(self, accept, seconds=60):
        """The first settings (or launch) block from the host that accept()
        takes, as its field values; None when none came in time."""
        def block(kind, body):
            return kind in (4, 12) and len(body) == server_peer.LAUNCH_BLOCK and \
                accept(kind, read_fields(BLOCK_FORMAT, body, False)[0])
        found = self.first_message(block, seconds)
        return read_fields(BLOCK_FORMAT, found[1], False)[0] if found else None

    def ping(self):
        # The lobby's own client pings; a silent one looks lost.
        if time.time() - self.last_ping > 2:
            self.sock.sendall(write_fields("clq", [2, 5, int(time.time() * 1000)], False))
            self.last_ping = time.time()

    def send_settings(self, kind, values):
        block = zlib.compress(write_fields(BLOCK_FORMAT, values, False))
        self.sock.sendall(struct.pack("<bi", kind, len(block)) + block)

    def ready(self):
        self.sock.sendall(struct.pack("<bI", 3, 0))

    def close(self):
        self.sock.close()

    def last_words(self, seconds):
        """The texts (team, text) the host sent from here until it closed the
        connection; None when it did not close within seconds."""
        words = []
        until = time.time() + seconds
        while time.time() < until:
            try:
                kind, body = self.messages.get(timeout=1)
            except queue.Empty:
                continue
            if kind is None:
                return words
            if kind == 6:
                text, team = server_peer.unpack("500scc60s", body)[:2]
                words.append((team, text))
        return None

    def await_kind(self, wanted, seconds):
        """Until a message of that kind came (True), pinging meanwhile."""
        return self.first_message(lambda kind, body: kind == wanted, seconds) is not None


def block_field(name):
    """The index of a field of the settings block."""
    return BLOCK_FIELDS.index(name)


def check_headless_admin():
    """A headless server: the first client administers it; a second one's
    settings are refused with its connection; the administrator changes the
    map and launches once two players are in; quit on standard input ends
    the server."""
    # Published: its end mid-match sends a last announcement, which must
    # not crash the ending process.
    master = MasterServer()
    server = Player("Server", ["--headless-server-mode"],
                    {"MinHeadlessPlayersRequired": "2", "Masterserver": master.address}, window=False)
    players = [server]
    admin = None
    try:
        check(server.wait_for_output("All commands require you to press ENTER", 120),
              "the headless server runs without a window and reads its console", server.out()[-800:])
        admin = AdminPeer(server.port, "Admin")
        first = admin.settings(lambda kind, values: values[block_field("admin")] == admin.key)
        check(first is not None, "the first client to join administers the server (the settings name its key)")
        if first is None:
            return
        admin.send_settings(4, first)
        check(admin.settings(lambda kind, values: False, 5) is None and
              any("at least 2 player" in text for text in admin.texts),
              "a launch while it is alone is refused with the host's text", str(admin.texts))

        hostile = subprocess.run([sys.executable, os.path.join(NETWORK_TESTS, "server_peer.py"), "127.0.0.1",
                                  str(server.port), "--name", "Mallory", "--uuid", "mallory", "--life", "60",
                                  "--version", admin.version,
                                  "launch12"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                 timeout=90)
        check("greeted" in hostile.stdout and hostile.stdout.rstrip().endswith("closed") and
              "launch 12" not in hostile.stdout.split("sent launch12")[-1],
              "the second client's settings are refused and its connection closed", hostile.stdout[-600:])
        check(server.wait_for_output("Client has invalid admin sessionid for player [Mallory]", 10),
              "... the server says whose", server.out()[-800:])

        charlie = Player("Charlie", ["--connect=127.0.0.1:%d" % server.port])
        players.append(charlie)
        names = block_field("player0")
        joined = admin.settings(lambda kind, values: "Charlie" in values[names:names + 8], 120)
        check(joined is not None, "a second player joins: the host's settings name it")
        if joined is None:
            return
        current = joined[block_field("map")]
        wanted = "eight_hollows" if current != "eight_hollows" else "four_meres"
        joined[block_field("map")] = wanted
        admin.send_settings(12, joined)
        changed = admin.settings(lambda kind, values: kind == 12 and values[block_field("map")] == wanted)
        check(changed is not None, "the administrator's map change (%s to %s) reaches the host's settings"
              % (current, wanted))
        if changed is None:
            return
        admin.send_settings(4, changed)
        launched = admin.settings(lambda kind, values: kind == 4, 120)
        check(launched is not None and launched[block_field("map")] == wanted,
              "the administrator's launch starts the match on that map")
        admin.ready()
        check(wait_until(charlie.in_match, 180), "the other player plays it", charlie.log()[-600:])
        check(wait_until(master.announced, 60), "the server announces its game to the master server",
              str(master.paths))
        server.game.stdin.write(b"quit\n")
        server.game.stdin.flush()
        check(wait_until(lambda: server.game.poll() is not None, 120) and server.game.returncode == 0,
              "quit on standard input ends the published server mid-match with 0", server.out()[-800:])
    finally:
        if admin is not None:
            admin.close()
        stop_all(players)
        report(players)
        master.close()


# ---- Content the joining player lacks ----

# 7z as the archive tool of the tests' own settings: the shipped settings
# name it for unpacking only.
ARCHIVE_TOOL = {"FileArchiveExtension": ".7z", "FileArchiveCompressCommand": "7z",
                "FileArchiveCompressCommandParameters": "a -bd -bso0 {archivename} {archivefiles}",
                "FileArchiveExtractCommand": "7z",
                "FileArchiveExtractCommandParameters": "x -y -o{outputpath} {archivename}",
                "FileArchiveExtractCommandSuccessResult": "0"}
FAR_MAP, FAR_TECH = "far_fords", "far_tree"
# The downloads the lobby offers one after the other, in the order it asks.
FAR_CONTENT = (("techtree", FAR_TECH), ("map", FAR_MAP))
# The Yes of the lobby's download question (a 450 x 200 box in the middle).
DOWNLOAD_YES = (453, 311)
# The host lobby's saved set-up list starts at the last launched set-up.
HOST_LOAD_SETUP = (555, 299)


def far_content_home():
    """A host's home holding a map and a tech tree of the shipped content
    under new names, the tech tree packed by the game's own
    --create-data-archives; its last set-up names them."""
    home = tempfile.mkdtemp(prefix="talvor-alpha-")
    user = os.path.join(home, ".zorvan")
    os.makedirs(os.path.join(user, "maps"))
    shutil.copyfile(os.path.join(SOURCE, "maps", "twin_fords.qvm"), os.path.join(user, "maps", FAR_MAP + ".qvm"))
    tech = os.path.join(user, "techs", FAR_TECH)
    shutil.copytree(os.path.join(SOURCE, "techs", "emberfield"), tech)
    # A tech tree's own file carries its folder's name.
    os.rename(os.path.join(tech, "emberfield.xml"), os.path.join(tech, FAR_TECH + ".xml"))
    with open(os.path.join(user, "zorvanuser.ini"), "w") as ini:
        ini.writelines("%s=%s\n" % entry for entry in ARCHIVE_TOOL.items())
    packed = subprocess.run([TALVOR, "--ini-path=" + os.path.join(SOURCE, "data") + "/", "--data-path=" + SOURCE + "/",
                             "--create-data-archives=techtrees"], cwd=home, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=300,
                            env=dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", ALSOFT_DRIVERS="null"))
    check(packed.returncode == 0 and os.path.exists(tech + ".7z"),
          "--create-data-archives=techtrees packs the host's new tech tree", packed.stdout[-800:])
    setup = read_setup(os.path.join(SOURCE, "data", "defaultNetworkGameSetup.qvg"))
    setup.update({"Map": FAR_MAP, "TechTree": FAR_TECH, "Description": "Two players on Far Fords"})
    with open(os.path.join(user, "lastCustomGameSettings.qvg"), "w") as saved:
        saved.writelines("%s=%s\n" % entry for entry in setup.items())
    return home


def content_files(root):
    """The files below a content item (a folder or one file) as relative
    name -> SHA-256."""
    if os.path.isfile(root):
        return {"": hashlib.sha256(open(root, "rb").read()).hexdigest()}
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    return found


def check_lobby_downloads(home=None):
    """A host whose map and tech tree the joining player lacks: the joiner's
    lobby tells them missing, fetches both from the host's file server, sums
    them again, and the match starts with both in step. A home given is the
    host's, prepared by the caller."""
    if not check(shutil.which("7z") is not None, "7z is installed (the archive tool of the test's settings)"):
        return
    home = home or far_content_home()
    # Published: the end of the match by SIGTERM sends a last announcement,
    # which must not crash the ending process.
    master = MasterServer()
    host = Player("Alpha", ["--starthost"], dict(ARCHIVE_TOOL, Masterserver=master.address), home=home)
    players = [host]
    try:
        check(host.wait_for_menu() and wait_until(lambda: port_accepts(host.status_port), 120),
              "Alpha: --starthost opens the lobby and its server is up", host.out()[-600:])
        settle(host)
        joiner = join_with_connect("Bravo", host, ARCHIVE_TOOL)
        players.append(joiner)
        check(joiner.wait_for_output("Connecting to host [127.0.0.1] using port: %d" % host.port, 60),
              "Bravo connects to the host", joiner.out()[-600:])
        # The last set-up names the new map and tech tree; the joiner's
        # lobby tells them missing once the host's settings name them. The
        # host sends its settings once its changes settled: a click lost
        # before the widgets faded in is repeated only after a while.
        missing = ["Lobby: Player: Bravo is missing the %s: %s" % entry for entry in FAR_CONTENT]
        told = lambda: all(line in joiner.out() for line in missing)  # noqa: E731
        for _ in range(4):
            host.click(*HOST_LOAD_SETUP)
            if wait_until(told, 30):
                break
        check(told(), "Alpha loads its last set-up; Bravo's lobby tells the others the map and tech tree are missing",
              joiner.out()[-1500:])
        for kind, name in FAR_CONTENT:
            what = "the %s: %s" % (kind, name)
            check(click_until(joiner, DOWNLOAD_YES, lambda: "is attempting to download " + what in joiner.out(), 120),
                  "Bravo answers Yes to the download of %s" % what, joiner.out()[-1500:])
            if not check(joiner.wait_for_output("SUCCESSFULLY downloaded " + what, 180),
                         "... and fetches it from the host's file server",
                         "Bravo:\n" + joiner.out()[-3000:] + "\nBravo's log:\n" + joiner.log()[-3000:] +
                         "\nAlpha:\n" + host.out()[-1500:]):
                return
        progress = re.findall(r"download progress for \[(\w+)\] is (\d+) %", joiner.out())
        tech_progress = [entry for entry in progress if entry[0] == FAR_TECH]
        check(tech_progress != [] and all(percent in ("25", "50", "75", "100") for _, percent in progress) and
              len(progress) == len(set(progress)) and tech_progress[-1] == (FAR_TECH, "100"),
              "each download's progress is told once a quarter, the tech tree's up to 100 %", str(progress))
        check(joiner.wait_for_output("Please wait, player: Bravo is extracting: " + FAR_TECH, 10),
              "the tech tree's archive is unpacked with the settings' tool")
        host_user, joiner_user = host.user_folder, joiner.user_folder
        for folder, item in (("techs", FAR_TECH), ("maps", FAR_MAP + ".qvm")):
            fetched = content_files(os.path.join(joiner_user, folder, item))
            check(fetched != {} and fetched == content_files(os.path.join(host_user, folder, item)),
                  "Bravo's %s/%s is the host's, file by file (%d files)" % (folder, item, len(fetched)))
        # Summed again, the fetched content agrees with the host's: the
        # match starts on it in both processes.
        click_until(host, PLAY_NOW, host.in_match)
        check(wait_until(lambda: host.in_match() and joiner.in_match(), 180),
              "Play now starts the match on the fetched content in both processes",
              "\n".join(player.name + ": " + player.out()[-600:] for player in players))
        setup = launched_setup(host)
        check((setup.get("Map"), setup.get("TechTree")) == (FAR_MAP, FAR_TECH),
              "... on the new map and tech tree", str(setup))
        wait_for_frames(players, MATCH_FRAMES)
        check(master.announced(), "the host announced its game to the master server", str(master.paths))
    finally:
        # SIGTERM ends each process mid-match, the published host too.
        stop_all(players)
        report(players)
        master.close()
    frames_agree(players, MATCH_FRAMES, "host and downloader")

def check_cut_placement_served():
    """A host's game killed inside the placement of a new copy of its tech
    tree, held before the new archive comes beside the copy (as a debugger
    holds it): the host's next start leaves the copy beside the archive it
    was unpacked from, so that the joiner fetches it from the host's file
    server, sums it as the host's, and both play on it in step. The kill is
    made by the unpacking tests' program in its role of a placement held
    before a rename."""
    cutter = os.environ.get("ZORVAN_PLACEMENT_CUTTER", "")
    if not check(cutter != "" and os.path.exists(cutter), "the placement cutter is built", cutter):
        return
    home = far_content_home()
    techs = os.path.join(home, ".zorvan", "techs")
    kept = os.path.join(techs, FAR_TECH + ".7z")
    new_archive = os.path.join(home, "new-" + FAR_TECH + ".7z")
    shutil.copyfile(kept, new_archive)
    transcript = os.path.join(home, "cutter.out")
    with open(transcript, "w") as out:
        cut = subprocess.Popen([cutter, "--gtest_filter=CutPlacement.PlacesTheItemUntilKilled"], cwd=home,
                               stdout=out, stderr=subprocess.STDOUT,
                               env=dict(os.environ, ZORVAN_CUT_PLACEMENT="archive-in", ZORVAN_CUT_FOLDER=techs + "/",
                                        ZORVAN_CUT_ITEM=FAR_TECH, ZORVAN_CUT_ARCHIVE=new_archive,
                                        ZORVAN_CUT_KEPT_ARCHIVE=kept))
    held = wait_until(lambda: "held before the archive-in" in open(transcript).read() or cut.poll() is not None, 120)
    cut.kill()
    cut.wait()
    if not check(held and "held before the archive-in" in open(transcript).read(),
                 "the host's install of the new copy is held before its archive comes beside it, and killed",
                 open(transcript).read()[-1500:]):
        return
    check(os.path.isdir(os.path.join(techs, FAR_TECH)) and not os.path.exists(kept),
          "the kill left the new copy in place without an archive beside it", str(os.listdir(techs)))
    check_lobby_downloads(home)
    check(os.path.exists(kept) and open(kept, "rb").read() == open(new_archive, "rb").read() and
          not [name for name in os.listdir(techs) if name.startswith(".")],
          "the host's start put the new copy's archive beside it and left nothing of the install",
          str(os.listdir(techs)))

# ---- The headless server's administrator as a player ----

# The joining lobby: its map list and, for the administrator alone, Play now
# and the set-up widgets.
# The map list drops down below its button (at 165, 388, 220 wide): line i
# of the open list, 20 high each, from the top.
CLIENT_MAP_BUTTON = (165 + 220 - 11, 388 + 11)


def client_map_line(line):
    return 250, 388 - 10 - 20 * line


def pick_client_map(player, line):
    """Opens the joining lobby's map list and clicks that line of it."""
    player.click(*CLIENT_MAP_BUTTON)
    time.sleep(0.5)
    player.click(*client_map_line(line))


CLIENT_PLAY_NOW = (567, 191)
CLIENT_PLAY_NOW_RECT = (505, 180, 125, 22)
CLIENT_SAVE_SETUP = (555, 277)
CLIENT_LOAD_SETUP = (555, 299)


def administrator_joins(server, players):
    """Once the headless server reads its console, a player of the game
    joins it with --connect and is its first player, its administrator
    (added to players, for the clean-up)."""
    check(server.wait_for_output("All commands require you to press ENTER", 120),
          "the headless server runs and reads its console", server.out()[-800:])
    admin = join_with_connect("Admin", server)
    players.append(admin)
    check(wait_until(lambda: "Player name: Admin" in status_report(server), 60, 0.5),
          "the administrator is the server's first player (its status report)")
    return admin


def received_settings(output):
    """The settings a headless server took, in the order its output printed
    them: (map, {slot: (faction, team, control, player)})."""
    taken = []
    for block in output.split("received Settings ")[1:]:
        lines = block.splitlines()
        found = re.search(r"map \[([^]]*)\]", lines[0])
        rows = {}
        for line in lines[1:]:
            row = re.match(r"  faction \d+: slot (\d+) player \[([^]]*)\] control (\d+) faction \[([^]]*)\] team (\d+)",
                           line)
            if row is None:
                break
            rows[int(row.group(1))] = (row.group(4), int(row.group(5)), int(row.group(3)), row.group(2))
        taken.append((found.group(1) if found else "", rows))
    return taken


def wait_for_settings(server, accept, seconds=60):
    """The first settings the server takes from now on that accept() takes."""
    seen = len(received_settings(server.out()))
    found = []

    def arrived():
        found[:] = [entry for entry in received_settings(server.out())[seen:] if accept(*entry)][:1]
        return found != []
    wait_until(arrived, seconds, 0.2)
    return found[0] if found else None


def screen_colour(player, rect):
    """The mean colour of a rectangle of the virtual screen (x, y, w, h from
    the lower left) in the player's window, read back with ImageMagick."""
    x, y, w, h = rect
    px, pw = x * WINDOW_W // 1000, w * WINDOW_W // 1000
    py, ph = WINDOW_H - (y + h) * WINDOW_H // 750, h * WINDOW_H // 750
    shot = subprocess.run(["timeout", "60", "import", "-window", player.window, "-crop", "%dx%d+%d+%d" % (pw, ph, px, py),
                           "-resize", "1x1!", "txt:-"], env=player.env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout
    found = re.search(r"\((\d+),(\d+),(\d+)", shot.splitlines()[-1] if shot else "")
    return tuple(int(part) for part in found.groups()) if found else None


def status_report(server):
    """What the server's status port answers (its connected players)."""
    try:
        with socket.create_connection(("127.0.0.1", server.status_port), timeout=10) as sock:
            report = b""
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    return report.decode(errors="replace")
                report += chunk
    except OSError:
        return ""


def server_version(port):
    """The version a server's greeting names (a peer of another build is
    refused before anything it sends is looked at)."""
    sock = server_peer.connect("127.0.0.1", port, "", 0)
    try:
        return server_peer.unpack(server_peer.INTRO, server_peer.read_message(sock, time.time() + 30)[1])[1]
    finally:
        sock.close()


def check_headless_admin_player():
    """A headless server and two players of the game: the first administers
    it from its lobby screen (map, another player's faction and team, a
    saved set-up loaded again, Play now); the second's screen stays read-only
    and a forged edit is refused."""
    server = Player("Server", ["--headless-server-mode"], {"MinHeadlessPlayersRequired": "2"}, window=False)
    players = [server]
    try:
        admin = administrator_joins(server, players)
        # A forged edit of a player who is not the administrator, while a
        # slot is still free.
        hostile = subprocess.run([sys.executable, os.path.join(NETWORK_TESTS, "server_peer.py"), "127.0.0.1",
                                  str(server.port), "--name", "Mallory", "--uuid", "mallory", "--life", "60",
                                  "--version", server_version(server.port),
                                  "launch12"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                 timeout=90)
        check("greeted" in hostile.stdout and hostile.stdout.rstrip().endswith("closed"),
              "a forged edit of a player who does not administer is refused and its connection closed",
              hostile.stdout[-600:])
        check(server.wait_for_output("Client has invalid admin sessionid for player [Mallory]", 10),
              "... the server says whose", server.out()[-800:])
        charlie = join_with_connect("Charlie", server)
        players.append(charlie)
        # The map: the first or the second of the administrator's drop-down
        # list, whichever the server does not stand on. Both players are in
        # once the settings the server takes name them.
        first = None
        for attempt in range(6):
            pick_client_map(admin, attempt % 2)
            first = wait_for_settings(server, lambda map_name, rows: map_name != "twin_fords" and
                                      {"Admin", "Charlie"} <= {row[3] for row in rows.values()}, 20)
            if first is not None:
                break
        if not check(first is not None, "the administrator's map step reaches the server with both players' rows",
                     server.out()[-1500:]):
            return
        picked_map, rows = first
        check(picked_map != "twin_fords", "... a map other than the server's first (%s)" % picked_map)
        charlie_slot = [slot for slot, row in rows.items() if row[3] == "Charlie"][0]
        faction, team = rows[charlie_slot][:2]
        # Charlie's faction one step back, then its team one forward.
        admin.click(*faction_back(charlie_slot))
        changed = wait_for_settings(server, lambda map_name, rows: rows.get(charlie_slot, (faction,))[0] != faction)
        check(changed is not None, "the administrator changes the other player's faction (%s to %s)"
              % (faction, changed[1][charlie_slot][0] if changed else "-"))
        picked_faction = changed[1][charlie_slot][0] if changed else faction
        admin.click(*team_forward(charlie_slot))
        changed = wait_for_settings(server, lambda map_name, rows: rows.get(charlie_slot, (0, team))[1] != team)
        check(changed is not None and changed[1][charlie_slot][0] == picked_faction,
              "... and its team (%d to %s)" % (team, changed[1][charlie_slot][1] if changed else "-"))
        picked_team = changed[1][charlie_slot][1] if changed else team
        chosen = (picked_map, picked_faction, picked_team)

        # The second player's screen offers no Play now and its clicks on
        # the map list send nothing.
        drawn, background = screen_colour(admin, CLIENT_PLAY_NOW_RECT), screen_colour(charlie, CLIENT_PLAY_NOW_RECT)
        check(drawn is not None and background is not None and drawn != background,
              "Play now is drawn on the administrator's screen, not on the other's (%s, %s)" % (drawn, background))
        # What the server takes from here on up to the administrator's next
        # map shows whether they did.
        before_charlie = len(received_settings(server.out()))
        pick_client_map(charlie, 1)
        pick_client_map(charlie, 2)

        # The set-up saved, the map changed, the set-up loaded: the server
        # gets the saved map again.
        admin.click(*CLIENT_SAVE_SETUP)
        setups = os.path.join(admin.user_folder, "setups")
        check(wait_until(lambda: os.path.isdir(setups) and os.listdir(setups) != [], 30),
              "the administrator saves the set-up in its user folder")
        saved = read_setup(os.path.join(setups, sorted(os.listdir(setups))[0])) if os.path.isdir(setups) and \
            os.listdir(setups) else {}
        saved_rows = [index for index in range(8) if saved.get("FactionStartLocationForIndex%d" % index) ==
                      str(charlie_slot)]
        saved_row = (saved.get("FactionTypeNameForIndex%d" % saved_rows[0]),
                     int(saved.get("FactionTeamForIndex%d" % saved_rows[0]))) if saved_rows else None
        check(saved.get("Map") == picked_map and saved_row == chosen[1:],
              "... with the map, faction and team it picked", str(saved))
        moved = None
        for attempt in range(4):
            pick_client_map(admin, attempt % 3)
            moved = wait_for_settings(server, lambda map_name, rows: map_name != picked_map, 15)
            if moved is not None:
                break
        check(moved is not None, "another map reaches the server (%s)" % (moved[0] if moved else "-"))
        taken = received_settings(server.out())[before_charlie:]
        check(moved is not None and taken[:1] == [moved] and
              "invalid admin sessionid for player [Charlie]" not in server.out(),
              "the other player's clicks on the map list changed nothing the server took before that",
              str(taken[:2]))
        admin.click(*CLIENT_LOAD_SETUP)
        loaded = wait_for_settings(server, lambda map_name, rows: map_name == picked_map)
        check(loaded is not None and loaded[1].get(charlie_slot, ("",))[:2] == chosen[1:],
              "the loaded set-up brings the saved map, faction and team back to the server",
              str(loaded))

        click_until(admin, CLIENT_PLAY_NOW, lambda: server.wait_for_output("Starting a new game", 1), 60)
        check(wait_until(lambda: admin.in_match() and charlie.in_match(), 180),
              "the administrator's Play now starts the match in both players' processes",
              "\n".join(player.name + ": " + player.out()[-600:] for player in players))
        launched = received_settings(server.out().split("Starting a new game")[0])[-1:] or [None]
        check(launched[0] is not None and launched[0][0] == picked_map and
              launched[0][1].get(charlie_slot, ("",))[:2] == chosen[1:] and
              server.wait_for_output("Map: " + picked_map, 60),
              "... on the chosen map, with the other player's faction and team as the administrator set them",
              str(launched))
        wait_for_frames(players, MATCH_FRAMES // 2)
        server.game.stdin.write(b"quit\n")
        server.game.stdin.flush()
        check(wait_until(lambda: server.game.poll() is not None, 120) and server.game.returncode == 0,
              "quit on standard input ends the server with 0", server.out()[-800:])
    finally:
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)


class StalledPlayer:
    """A joining player of our own (server_peer.py) that readies for the
    match, and once it runs sends the first 20 bytes of a command list and
    goes silent with its connection open: when each step was done, as the
    lines it printed arrived."""

    # The command list's type byte and 19 of its header's 38 bytes.
    PARTIAL_COMMAND_LIST = "05" + "00" * 19

    def __init__(self, server, name):
        self.process = subprocess.Popen([sys.executable, os.path.join(NETWORK_TESTS, "server_peer.py"), "127.0.0.1",
                                         str(server.port), "--name", name, "--uuid", name.lower(), "--life", "300",
                                         "--version", server_version(server.port), "awaitmsg:4", "ready",
                                         "awaitmsg:3", "sleep:3", "raw:" + self.PARTIAL_COMMAND_LIST, "stall"],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        threading.Thread(target=self.read_lines, daemon=True).start()

    def read_lines(self):
        for line in self.process.stdout:
            self.lines.append((time.time(), line.rstrip("\n")))

    def when(self, prefix):
        """When a line of that beginning came, and the line; (None, "") before."""
        return next(((at, line) for at, line in self.lines if line.startswith(prefix)), (None, ""))

    def transcript(self):
        return "\n".join(line for _, line in self.lines)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


# A record must come whole within this many seconds (the setting's default).
RECORD_BOUND_SECONDS = 5


def check_stalled_record():
    """A headless server, a player of the game as its administrator and a
    player of our own that stalls in the middle of a record once the match
    runs: the server closes that slot within the record's bound and the
    computer takes its faction over, while the server and the administrator
    step on in step; quit ends the match normally."""
    server = Player("Server", ["--headless-server-mode"], {"MinHeadlessPlayersRequired": "2"}, window=False)
    players = [server]
    stalled = None
    try:
        admin = administrator_joins(server, players)
        stalled = StalledPlayer(server, "Stall")
        check(wait_until(lambda: "Player name: Stall" in status_report(server), 60, 0.5),
              "the stalling player takes a slot beside the administrator", stalled.transcript()[-600:])
        slot = int(stalled.when("greeted ")[1].split()[2])
        click_until(admin, CLIENT_PLAY_NOW, lambda: server.wait_for_output("Starting a new game", 1), 60)
        check(wait_until(admin.in_match, 180) and wait_until(lambda: stalled.when("sent raw")[0] is not None, 60),
              "the administrator's Play now starts the match, and the other player sends part of a record in it",
              stalled.transcript()[-600:] + "\n" + admin.out()[-600:])
        sent = stalled.when("sent raw")[0] or time.time()
        closing = "of a record from [127.0.0.1], the rest missing; closed"
        closed = wait_until(lambda: closing in server.out(), 60, 0.1)
        waited = time.time() - sent
        check(closed and RECORD_BOUND_SECONDS - 1 <= waited <= RECORD_BOUND_SECONDS + 3,
              "the server closes the stalled slot within the record's bound (%.1f s after the part)" % waited,
              server.out()[-1500:])
        check(server.wait_for_output("Slot %d [127.0.0.1]: a record of type 5 did not arrive whole" % slot, 10) and
              wait_until(lambda: "Creating a computer player for faction %d" % slot in server.log(), 30),
              "... and the computer takes its faction over", server.log()[-800:])
        wait_for_frames(players, MATCH_FRAMES // 2)
        check("The host stopped answering" not in admin.out() and admin.game.poll() is None,
              "the administrator plays on", admin.out()[-800:])
        server.game.stdin.write(b"quit\n")
        server.game.stdin.flush()
        check(wait_until(lambda: server.game.poll() is not None, 120) and server.game.returncode == 0,
              "quit on standard input ends the server with 0", server.out()[-800:])
    finally:
        if stalled is not None:
            stalled.close()
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)
    frames_agree(players, MATCH_FRAMES // 2, "the server and the administrator")


def joiner_in_a_headless_servers_lobby(name):
    """A headless server and a player joined to it with --connect, in its
    lobby: the server counts the player, and the join screen is gone (a
    window still fading in shows no join screen either, so that alone says
    nothing on a slow machine)."""
    server = Player("Server", ["--headless-server-mode"], window=False)
    check(server.wait_for_output("All commands require you to press ENTER", 120),
          "the headless server runs", server.out()[-800:])
    joiner = join_with_connect(name, server)
    check(joiner.wait_for_output("Connecting to host [127.0.0.1] using port: %d" % server.port, 60),
          "%s connects to the server" % name, joiner.out()[-600:])
    in_lobby = wait_until(lambda: "Player name: %s" % name in status_report(server), 60, 0.5) and \
        wait_until(lambda: not join_screen_shown(joiner), 60, 0.5) and \
        wait_until(lambda: not join_screen_shown(joiner), 3, 0.5)
    check(in_lobby, "%s is in the server's lobby" % name)
    return server, joiner


LEFT_LOBBY = "Lobby: the lobby was left: "


def check_silent_host():
    """A server stopped with SIGSTOP: its joiner gives it up once it was
    silent for 30 seconds, tells it so, and is back on the join screen; a
    server killed outright sends its joiner back at once."""
    server, joiner = joiner_in_a_headless_servers_lobby("Bravo")
    players = [server, joiner]
    try:
        time.sleep(6)
        stopped = time.time()
        server.game.send_signal(signal.SIGSTOP)
        timed_out = joiner.wait_for_output(LEFT_LOBBY + "The connection to the host timed out", 120)
        waited = time.time() - stopped
        # The 30 s count from the host's last message, which came up to a ping
        # interval before the stop, later on a loaded machine; the joiner
        # looks at each of its own pings, 5 s apart.
        check(timed_out and 20 <= waited <= 60,
              "the joiner gives the stopped server up after it was silent for 30 s (%.0f s after the stop)" % waited,
              joiner.out()[-800:])
        check(wait_until(lambda: join_screen_shown(joiner), 60, 0.5), "... and is back on the join screen")
    finally:
        server.game.send_signal(signal.SIGCONT)
        stop_all(players[1:])
        # SIGTERM, as a service manager ends it, once it runs again.
        ended = server.end()
        check(ended == 0, "the server, run on and sent SIGTERM, quits with 0 (%s)" % ended, server.out()[-600:])
        report(players)
    server, joiner = joiner_in_a_headless_servers_lobby("Charlie")
    players = [server, joiner]
    try:
        server.game.kill()
        server.game.wait()
        check(joiner.wait_for_output(LEFT_LOBBY + "Disconnected from the host", 60),
              "a killed server sends its joiner out of the lobby", joiner.out()[-800:])
        check(wait_until(lambda: join_screen_shown(joiner), 60, 0.5), "... back to the join screen")
    finally:
        stop_all(players[1:])
        server.end()
        report(players)


def check_unknown_key_name():
    """A key name the program does not know in the player's key file: one
    line about it, and the game goes on with the shipped key at the top menu
    and in a match."""
    home = tempfile.mkdtemp(prefix="talvor-keys-")
    os.makedirs(os.path.join(home, ".zorvan"))
    with open(os.path.join(home, ".zorvan", "zorvanuserkeys.ini"), "w") as keys:
        keys.write("ExitKey=vkHome\n")
    player = Player("Alpha", [], home=home)
    told = "ExitKey=vkHome"
    try:
        check(player.wait_for_menu(), "the top menu is drawn", player.out()[-600:])
        for name in ["a", "Home", "F1"]:
            player.key(name)
        check(wait_until(lambda: told in player.out(), 10) and player.game.poll() is None,
              "keys at the top menu: a line about the binding, and the program runs on", player.out()[-800:])
        host_from_menus(player, 0)
        player.click(*PLAY_NOW)
        check(wait_until(player.in_match, 180), "Play now starts the match", player.log()[-600:])
        wait_for_frames([player], 40)
        for name in ["a", "Home", "Escape", "Escape"]:
            player.key(name)
        time.sleep(3)
        check(player.game.poll() is None, "keys in the match: the match runs on", player.out()[-800:])
        # The error log, which goes to standard output without a log file,
        # carries the line too.
        told_lines = [line for line in player.out().splitlines() if told in line and "*ERROR*" not in line]
        check(len(told_lines) == 1, "... the binding was told once", player.out()[-800:])
    finally:
        stop_all([player])
        report([player])


class ChatPeer:
    """A player of our own in a host's lobby (server_peer.py's raw wire
    form): it says lines, pings as the lobby's client does, and keeps every
    text it hears with the time it came."""

    def __init__(self, port, name, bind=""):
        self.sock = server_peer.connect("127.0.0.1", port, bind, 0)
        self.index = server_peer.answer_greeting(self.sock, time.time() + 30, name, name.lower())[0][3]
        self.heard = []
        self.closed = False
        self.last_ping = 0
        threading.Thread(target=self.read_messages, daemon=True).start()

    def read_messages(self):
        try:
            while True:
                kind, body = server_peer.read_message(self.sock, time.time() + 600)
                if kind == 6:
                    self.heard.append((time.time(), server_peer.unpack("500scc60s", body)[0]))
        except (server_peer.Closed, OSError):
            self.closed = True

    def say(self, text):
        self.sock.sendall(bytes([6]) + server_peer.pack("500scc60s", [text, -1, self.index, ""]))
        if time.time() - self.last_ping > 2:
            self.sock.sendall(write_fields("clq", [2, 5, int(time.time() * 1000)], False))
            self.last_ping = time.time()

    def when_heard(self, text):
        return next((at for at, heard in self.heard if heard == text), None)

    def close(self):
        self.sock.close()


# Half of a chat text's record: its type byte and 100 of its 562 bytes.
HALF_TEXT_RECORD = "06" + "00" * 100


def half_record_peer(host, address, version):
    """A player of our own from that address that sends half a record and
    goes silent: when it sent it and when the host closed it (None when it
    did not in time). The host listens only while a slot is free: the slot
    the one before left opens once the host saw it go, so a refused connect
    is tried again."""
    deadline = time.time() + 15
    while True:
        peer = subprocess.Popen([sys.executable, os.path.join(NETWORK_TESTS, "server_peer.py"), "127.0.0.1",
                                 str(host.port), "--bind", address, "--name", "Half", "--uuid", "half-" + address,
                                 "--life", "30", "--version", version, "--out", tempfile.gettempdir(),
                                 "raw:" + HALF_TEXT_RECORD],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        sent = closed = None
        refused = False
        for line in peer.stdout:
            if line.startswith("sent raw"):
                sent = time.time()
            elif line.startswith("closed"):
                closed = time.time()
            refused = refused or "ConnectionRefusedError" in line
        peer.wait()
        if not refused or time.time() > deadline:
            return sent, closed
        time.sleep(0.2)


def chatting_stretch(watch, speaker, listener, label, busy):
    """The speaker says a line every quarter second while busy() runs on a
    thread of its own (at least three seconds): the longest gap between the
    host's drawn frames meanwhile and the slowest line's time to the
    listener (None for a line never heard)."""
    first = watch.count()
    worker = threading.Thread(target=busy)
    started = time.time()
    worker.start()
    said = []
    while worker.is_alive() or time.time() - started < 3:
        text = "%s line %d" % (label, len(said) + 1)
        speaker.say(text)
        said.append((time.time(), text))
        time.sleep(0.25)
    worker.join()
    time.sleep(1.5)
    gap = watch.longest_gap(first, watch.count())
    delays = [listener.when_heard(text) - at if listener.when_heard(text) is not None else None for at, text in said]
    return gap, (None if None in delays else max(delays)), len(said)


def check_half_records():
    """A hosting lobby (Custom game) with two players who chat, and five
    players of our own from five addresses, one after another, that send
    half a record and go silent: the host draws its frames as it does
    without them (the longest gap between drawn frames, side by side with a
    stretch without them), relays the lines as it does without them, closes each
    half-record slot within the record's bound, and blocks no address."""
    host = Player("Alpha", [])
    players = [host]
    peers = []
    watch = None
    try:
        # Three network slots: two players who chat and one for the
        # half-record players, who come one after another.
        host_from_menus(host, 3)
        settle(host)
        # Asked while slots are free: asking takes one for a moment.
        version = server_version(host.port)
        watch = FrameWatch(host.display.name, host.window)
        speaker, listener = ChatPeer(host.port, "Bravo"), ChatPeer(host.port, "Charlie")
        peers += [speaker, listener]
        plain_gap, plain_delay, _ = chatting_stretch(watch, speaker, listener, "plain", lambda: time.sleep(8))
        check(plain_gap is not None and plain_delay is not None,
              "without half records the host draws (longest gap %s s) and relays every line (slowest %s s)" %
              (plain_gap, plain_delay))
        addresses = ["127.0.0.%d" % last for last in range(11, 16)]
        closings = []
        half_gap, half_delay, lines = chatting_stretch(
            watch, speaker, listener, "half", lambda: closings.extend(half_record_peer(host, a, version) for a in addresses))
        waits = [closed - sent for sent, closed in closings if sent is not None and closed is not None]
        check(len(waits) == len(addresses) and all(RECORD_BOUND_SECONDS - 1 <= w <= RECORD_BOUND_SECONDS + 3
                                                   for w in waits),
              "the host closes each half-record slot within the record's bound (%s s)" %
              ", ".join("%.1f" % w for w in waits), host.out()[-1500:])
        # A hang check, not a speed test: a lobby that waits for the peers
        # goes a second and more between frames.
        bound = max(0.75, 4 * (plain_gap or 0))
        check(half_gap is not None and half_gap <= bound,
              "... while its lobby draws as without them: longest gap %s s (without them %s s, bound %.2f s)" %
              (half_gap, plain_gap, bound))
        # A lobby that waits out a half record holds every line up to the
        # record's bound: the lines' bound is half of it, or four times the
        # slowest line without them on a machine slower than that.
        line_bound = max(RECORD_BOUND_SECONDS / 2, 4 * (plain_delay or 0))
        check(half_delay is not None and half_delay <= line_bound,
              "... and each of %d lines of the chatting player reaches the other as without them (slowest %s s, "
              "without them %s s, bound %.2f s)" % (lines, half_delay, plain_delay, line_bound))
        incomplete = re.findall(r"a record of type 6 did not arrive whole", host.out())
        check(len(incomplete) == len(addresses) and "Invalid message type before intro handshake" not in host.out(),
              "each slot closed for its cut record is logged as that, once, and as no bad connect attempt",
              host.out()[-1500:])
        for number, address in enumerate(addresses + ["127.0.0.1"]):
            # The slot the last one left opens again once the host saw it go.
            again = None
            deadline = time.time() + 10
            while again is None and time.time() < deadline:
                try:
                    again = ChatPeer(host.port, "Delta%d" % number, address)
                except ConnectionRefusedError:
                    time.sleep(0.2)
            if not check(again is not None, "a player from %s may connect" % address):
                continue
            peers.append(again)
            again.say("back from " + address)
            check(wait_until(lambda: listener.when_heard("back from " + address) is not None, 10),
                  "a player from %s joins the lobby and is heard: no address is blocked" % address)
            again.close()
    finally:
        for peer in peers:
            peer.close()
        if watch is not None:
            watch.close()
        stop_all(players)
        report(players)


# The host lobby's Return (125 x 22 at 370, 180); the new-game chooser's.
LOBBY_RETURN = (432, 191)
NEW_GAME_RETURN = (500, 276)


def check_published_lobby_exit():
    """A published hosting lobby ends with 0 and without an abort, by SIGTERM
    and by the top menu's exit key, with its network still up."""
    master = MasterServer()
    players = []
    try:
        for how in ("SIGTERM", "the menus' exit"):
            host = Player("Alpha", ["--starthost"], {"Masterserver": master.address})
            players.append(host)
            check(host.wait_for_menu() and wait_until(lambda: port_accepts(host.status_port), 120) and
                  wait_until(master.announced, 60),
                  "Alpha: --starthost opens a lobby and announces it", host.out()[-600:])
            settle(host)
            if how == "the menus' exit":
                # The lobby's Return leads to the new-game chooser with the
                # network still up; its Return to the top menu, whose exit
                # key asks and Return ends the program.
                host.click(*LOBBY_RETURN)
                settle(host)
                host.click(*NEW_GAME_RETURN)
                settle(host)
                host.key("Escape")
                settle(host)
                host.key("Return")
                check(wait_until(lambda: host.game.poll() is not None, 60),
                      "Return, Return and the exit key's question end the program", host.out()[-600:])
            code = host.end(60)
            check(code == 0 and "terminate called" not in host.out(),
                  "the published lobby ended by %s ends with 0 (%s)" % (how, code), host.out()[-1500:])
    finally:
        stop_all(players)
        master.close()


# Names of the rule's 16 characters in three scripts: CJK and Cyrillic ones
# longer than the intro's 31 bytes, and four-byte ones (64 bytes) that the
# launch record's 59 bytes hold 14 of.
CJK_NAME = "一二三四五六七八九十百千万亿兆京"
CYRILLIC_NAME = "АБВГДЕЖЗИЙКЛМНОП"
FOUR_BYTE_NAME = "\U0001F600" * 16
# A player of our own whose intro's name is "A" and 30 stray continuation
# bytes, as the host rows it: cleaned, and within 16 characters.
STRAY_BYTES_NAME = b"A" + b"\x80" * 30
# The host reads the intro's 32-byte field cleaned within its 31 bytes: the
# ten U+FFFD that fit behind the "A".
STRAY_BYTES_SHOWN = "A" + "\ufffd" * 10


def text_of(body):
    """A chat record's text and the player index it came from."""
    text, _, player, _ = server_peer.unpack("500scc60s", body)
    return text, player


def check_whole_names():
    """Alpha hosts the map of eight from the menus; players named with 16
    CJK characters, 16 Cyrillic letters and 16 four-byte characters, one
    named "???" and one named with spaces join with --connect beside a
    player of our own whose name holds stray continuation bytes. The
    settings the host sends every player name each whole (the four-byte
    one as the 14 characters that fit), the stray bytes cleaned, the
    nameless players under names of their own (never the open seat's "???",
    never blank), and the status port the same; the "???" player's chat
    comes from a player of such a name."""
    host = Player("Alpha", [])
    players = [host]
    observer = None
    try:
        host_from_menus(host, 7, map_filter_steps=8)
        named = {}
        for name in (CJK_NAME, CYRILLIC_NAME, FOUR_BYTE_NAME, "???", "   "):
            player = join_with_connect(name, host)
            players.append(player)
            named[name] = player
        observer = AdminPeer(host.port, STRAY_BYTES_NAME, "stray")
        wanted = {"Alpha", CJK_NAME, CYRILLIC_NAME, FOUR_BYTE_NAME[:14], STRAY_BYTES_SHOWN}

        # The seven players hold slots 0 to 6; slot 7 stays an open seat.
        def names_of(block):
            return [block[block_field("player%d" % slot)] for slot in range(7)]

        def others(block):
            return [name for name in names_of(block) if name not in wanted]

        # A slot whose client has connected but not yet sent its intro is
        # named blank for the moment: the block looked for has every name in.
        def all_in(block):
            return (wanted <= set(names_of(block)) and len(others(block)) == 2 and "???" not in names_of(block) and
                    all(name.strip() for name in others(block)))

        seen = []

        def keep(kind, block):
            seen[:] = names_of(block)
            return all_in(block)

        block = observer.settings(keep, 180)
        check(block is not None, "the host's settings name every player whole, none as an open seat",
              "the last settings named %r" % seen)
        if block is None:
            return
        nameless = others(block)
        check(len(nameless) == 2 and len(set(nameless)) == 2 and all(name.strip() for name in nameless),
              "the players named \"???\" and \"   \" go by two names of their own", repr(nameless))
        asker = named["???"]
        asker.key("Return")
        asker.type_text("who speaks")
        asker.key("Return")
        # The lobby's chat lines reach the others with a mark before them.
        said = observer.first_message(lambda kind, body: kind == 6 and text_of(body)[0].endswith("who speaks"),
                                      60)
        if not check(said is not None, "the chat line of the player named \"???\" reaches the others",
                     "texts %r" % observer.texts):
            save_frame(asker, "chat-not-sent")
        if said is not None:
            sender = text_of(said[1])[1]
            latest = observer.settings(lambda kind, block: True, 30) or block
            check(0 <= sender < 8 and latest[block_field("player%d" % sender)] in nameless,
                  "its line comes from the player's own name, not the System's", "sender %d in %r" % (
                      sender, [latest[block_field("player%d" % slot)] for slot in range(8)]))
    finally:
        if observer is not None:
            observer.close()
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)


# ---- A team switch ----

# The host lobby's Advanced box and, shown with it, Allow team switching
# (16 x 16 at 750, 340).
ADVANCED = (761, 69)
ALLOW_TEAM_SWITCHING = (758, 348)
# The forward arrow of the computers' acceptance percent beside it (a list
# of 60 x 16 at 706, 322: 30 at first, 10 a step).
ACCEPT_PERCENT_FORWARD = (758, 330)
# The game minutes the switched army plays beside its new allies.
SWITCHED_FRAMES = 1600 if SHORT else 4800


def in_game_menu_entry(entries, index):
    """An entry of the in-game menu (or of a popup menu laid out as it is:
    the team-switch menu of as many items) by its index from the top."""
    x, y = in_game_menu_first_entry(entries)
    return x, y - 28 * index


def faction_teams(path):
    """The team of each faction of a saved game's world, in order."""
    text = open(path, errors="replace").read() if path and os.path.exists(path) else ""
    return [int(value) for value in re.findall(r'<Faction\b[^>]*?\bteamIndex="(\d+)"', text)]


def unit_lives(path, faction):
    """id -> (hit points, alive, the faction of the unit that last hit it or
    None) of a faction's units in a saved game: the units of faction i hold
    the ids from i * 100000."""
    text = open(path, errors="replace").read() if path and os.path.exists(path) else ""
    lives = {}
    for attributes in re.findall(r"<Unit\b([^>]*)>", text):
        values = dict(re.findall(r'(\w+)="([^"]*)"', attributes))
        if "id" in values and int(values["id"]) // 100000 == faction:
            attacker = int(values.get("lastAttackerUnitId", "-1"))
            lives[int(values["id"])] = (int(values.get("hp", "0")), values.get("alive") == "1",
                                        attacker // 100000 if attacker >= 0 else None)
    return lives


def hits_within(path, side):
    """The units of the side's factions in a saved game that a unit of the
    side hit last: id -> the hitter's faction."""
    return {unit: life[2] for faction in side for unit, life in unit_lives(path, faction).items()
            if life[2] in side}


def saved_now(host):
    """The host's save key; the file it wrote."""
    before = saved_game_of(host)
    host.key("F11")
    wait_until(lambda: saved_game_of(host) != before, 30)
    return saved_game_of(host)


def row_counts(row):
    """The Kills, Enemy kills and Deaths of an end screen's row."""
    found = re.search(r", kills (\d+), enemy kills (\d+), deaths (\d+)$", row)
    return tuple(int(value) for value in found.groups()) if found else None


def team_switch_match(by_computer):
    """Alpha hosts with team switching allowed (Advanced), Bravo joins and an
    easy computer plays the third faction, each on a team of its own. Bravo
    asks from its in-game menu to join Alpha's team and Alpha answers Yes
    (by_computer: to join the computer's, which accepts every switch): the
    host's save shows Bravo on its new team, and two game minutes later every
    unit of Bravo lives with no hit point lost and no unit of the new team
    was hit by one of it; both leave, and on both end screens each player's
    kills are all enemy kills, Bravo's deaths none. Alpha's save of the
    switch, loaded again, plays on with the new allies at peace."""
    players = []
    switched = []
    host_faction = 2 if by_computer else 0
    side = {1, host_faction}
    try:
        host = Player("Alpha", [])
        players.append(host)
        host_from_menus(host, 1)
        # The third slot, closed at first, to the easy computer.
        host.click(*control_forward(2))
        settle(host, 10)
        host.click(*ADVANCED)
        settle(host, 10)
        host.click(*ALLOW_TEAM_SWITCHING)
        settle(host, 10)
        if by_computer:
            host.click(*ACCEPT_PERCENT_FORWARD, times=7)
            settle(host, 10)
        bravo = join_with_connect("Bravo", host)
        players.append(bravo)
        check(wait_until(lambda: "Connecting to host [127.0.0.1] using port: %d" % host.port in bravo.out(), 60,
                         0.2), "Bravo connects to the host", bravo.out()[-600:])
        for _ in range(3):
            settle()
        click_until(host, PLAY_NOW, lambda: all(player.in_match() for player in players), 180)
        check(all(player.in_match() for player in players), "Play now starts the match", host.log()[-600:])
        # Bit 2 of the set-up's flags: team switching allowed.
        setup = launched_setup(host)
        check(int(setup.get("FlagTypes1", "0")) & 2 != 0 and
              (not by_computer or setup.get("AiAcceptSwitchTeamPercentChance") == "100"),
              "... with team switching allowed" + (", the computers accepting every switch" if by_computer else ""),
              str(setup))
        wait_for_frames(players, 200)

        # Bravo's menu: Exit game, Join another team, Keyboard setup,
        # Cancel; the team menu: Alpha's team, the computer's, a new team,
        # Cancel. The question comes at the next key frame.
        def ask_and_answer():
            bravo.key("Escape")
            settle(bravo)
            bravo.click(*in_game_menu_entry(4, 1))
            settle(bravo)
            bravo.click(*in_game_menu_entry(4, 1 if by_computer else 0))
            time.sleep(3)
            if not by_computer:
                host.click(*QUESTION_YES)
                settle(host)
            path = saved_now(host)
            teams = faction_teams(path)
            if len(teams) == 3 and teams[1] == teams[host_faction]:
                switched.append(path)
            return bool(switched)
        check(wait_until(ask_and_answer, 120, 1), "Bravo asks to join %s team, %s lets it in" % (
              ("the computer's", "the computer") if by_computer else ("Alpha's", "Alpha's Yes")),
              "the saved teams %s" % faction_teams(saved_game_of(host)))
        if switched:
            before = unit_lives(switched[0], 1)
            check(len(before) >= 5 and all(life[1] for life in before.values()),
                  "Bravo's %d units all live at the switch" % len(before))
            wait_for_frames(players, SWITCHED_FRAMES)
            later = saved_now(host)
            after = unit_lives(later, 1)
            hurt = {unit: (before[unit][0], after.get(unit)) for unit in before
                    if after.get(unit) is None or not after[unit][1] or after[unit][0] < before[unit][0]}
            check(not hurt, "%d frames later Bravo's units all live on its new team, none hurt" %
                  SWITCHED_FRAMES, "hit points before and after: %s" % hurt)
            check(not hits_within(later, side), "... and no unit of the new team was hit by one of it",
                  str(hits_within(later, side)))
        # Alpha's menu: Exit game, Join another team, Pause, Disconnect a
        # player, Keyboard setup, Cancel.
        leave_through_the_in_game_menu(host, 6)
        check(wait_until(lambda: battle_end_heading(host) is not None, 30),
              "Alpha leaves its match through the in-game menu", host.out()[-800:])
        end_box_and_screen(bravo, HOST_LEFT, "Host left")
        for player in players:
            rows = battle_end_rows(player, with_counts=True)
            counts = {name: row_counts(row) for name, row in rows.items()}
            check(len(counts) == 3 and all(c is not None and c[0] == c[1] for c in counts.values()),
                  "%s's end screen: every player's kills are enemy kills" % player.name, str(rows))
            check(counts.get("Bravo") is not None and counts["Bravo"][2] == 0,
                  "... and Bravo lost no unit", str(rows))
    finally:
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)
    if switched and not by_computer:
        # Bravo is gone: the computer plays its faction on.
        frames, resaved = loaded_match_played(host, switched[0], 60)
        check(len(frames) >= 400 and faction_teams(resaved)[:2] == faction_teams(switched[0])[:2],
              "Alpha's save of the switch loads and plays on (%d frames) with Bravo on Alpha's team" % len(frames))
        lives = unit_lives(resaved, 1)
        check(all(life[1] for unit, life in lives.items() if unit in unit_lives(switched[0], 1)) and
              not hits_within(resaved, side), "... and Bravo's units all live, none hit by the new team",
              str({unit: life for unit, life in lives.items() if not life[1] or life[2] in side}))


def check_team_switch():
    team_switch_match(False)


def check_team_switch_by_computer():
    team_switch_match(True)


def chat_field(body):
    """The text field of a chat record as its bytes came, up to its zero."""
    return body[:500].split(b"\0")[0]


def raw_chat(peer, field):
    """The peer says a text field of the raw record's 500 bytes as given:
    no zero at its end when it fills them."""
    peer.sock.sendall(bytes([6]) + field.ljust(500, b"\0") + struct.pack("<bb", -1, peer.index) +
                      b"english".ljust(60, b"\0"))


# A peer's line of 500 bytes of "中" (166 whole and two bytes of another)
# without a zero, and one that would start a row of its own under the
# System's header, ring the bell and send an escape.
CJK_LINE = ("中" * 167).encode()[:500]
CONTROL_LINE = b"hello\nSystem: the host will kick everyone\a\x1b[31m"
# What the others read of them: whole characters, the controls as spaces.
CJK_LINE_READ = ("中" * 166).encode()
CONTROL_LINE_READ = b"hello System: the host will kick everyone  [31m"
# Names that read as nobody's, as a seat or as another's.
INVISIBLE_NAME = "\u200b"
SEAT_LIKE_NAMES = ["??? ", "Closed "]
JOSE_COMPOSED, JOSE_DECOMPOSED = "Jos\u00e9", "Jose\u0301"
SIXTEEN_LETTERS = "Abcdefghijklmnop"


def white_pixels(frame, top, bottom, x_from=20, x_to=700):
    """The white text pixels of the virtual screen's band from y bottom up to
    top (units from the lower left) in a window frame."""
    return {(vx, vy) for vy in range(bottom, top, 2) for vx in range(x_from, x_to, 2)
            if min(frame.pixel(vx, vy) or (0,)) >= 225}


def console_ink(player, frames=3):
    """The white pixels of the console's newest row (virtual y 20 to 40) and
    of the band under it (0 to 18), where no row of the console is drawn,
    that stay over a few frames (the rain streaks pass)."""
    newest = below = None
    for _ in range(frames):
        frame = WindowFrame(player)
        row, under = white_pixels(frame, 40, 20), white_pixels(frame, 18, 0)
        newest = row if newest is None else newest & row
        below = under if below is None else below & under
        time.sleep(0.3)
    return newest, below


def own_row_name(player, slot):
    """The joined lobby's own name label (at 35 of the slot's row)."""
    return 45, slot_row(slot) + 8


def check_readable_texts():
    """Alpha hosts the map of eight from the menus. Bravo joins with
    --connect; beside it players of our own in the raw wire form: Mallory
    (named with one U+200B) and Charlie (named "??? ") chat, and others
    named "Closed ", "Alpha " and "José" in both of Unicode's forms only
    join. The host's settings name the invisible and seat-like players by
    names of their own, number "Alpha " and the second "José". Mallory's
    500 bytes of CJK without a zero reach Charlie as whole characters,
    her line with a newline, BEL and ESC as one line with spaces, and on
    Bravo's screen it starts no row under the console. Bravo types 16
    letters into its own row: the host names it with all 16; then "???",
    which falls back to those 16, not to "??"."""
    host = Player("Alpha", [])
    players = [host]
    peers = []
    try:
        host_from_menus(host, 7, map_filter_steps=8)
        settle(host)
        bravo = join_with_connect("Bravo", host)
        players.append(bravo)
        mallory = AdminPeer(host.port, INVISIBLE_NAME, "mallory")
        charlie = AdminPeer(host.port, SEAT_LIKE_NAMES[0], "charlie")
        peers += [mallory, charlie]
        for number, name in enumerate([SEAT_LIKE_NAMES[1], "Alpha ", JOSE_COMPOSED, JOSE_DECOMPOSED]):
            peers.append(AdminPeer(host.port, name, "peer%d" % number))

        def names_of(block):
            return [block[block_field("player%d" % slot)] for slot in range(8)]

        def all_in(block):
            names = names_of(block)
            return "Bravo" in names and "Alpha 2" in names and JOSE_COMPOSED + " 2" in names

        seen = []

        def keep(kind, block):
            seen[:] = names_of(block)
            return all_in(block) or (len([name for name in seen if name]) == 8 and "Bravo" in seen and
                                     time.time() > numbered_by)

        # The settings that name all eight, once they number the two (or
        # once they had time to).
        numbered_by = time.time() + 60
        block = charlie.settings(keep, 180)
        if not check(block is not None and all_in(block),
                     "the host numbers \"Alpha \" beside Alpha and the second \"José\" (either form)",
                     "the last settings named %r" % seen) and block is None:
            return
        names = names_of(block)
        ours = [names[peer.index] for peer in peers]
        check(len(set(names)) == 8 and all(name == name.strip() and name.strip("\u200b\ufeff") == name
                                           and name not in ("???", "Closed") for name in ours),
              "the invisible and seat-like names go by names of their own, none blank, none a seat's", repr(names))
        # Which of the two is numbered is the one whose intro the host took
        # second: each slot's worker reads its own, in no fixed order.
        check(sorted([names[peers[4].index], names[peers[5].index]]) == [JOSE_COMPOSED, JOSE_COMPOSED + " 2"],
              "... the two \"José\" are one name, composed, numbered", repr(names))

        # Mallory's two lines, as Charlie reads the host's relay.
        raw_chat(mallory, CJK_LINE)
        heard = charlie.first_message(lambda kind, body: kind == 6 and chat_field(body).startswith("中".encode()), 30)
        check(heard is not None and chat_field(heard[1]) == CJK_LINE_READ,
              "a peer's 500 bytes of CJK without a zero are relayed as 166 whole characters",
              repr(chat_field(heard[1])[-12:]) if heard else "nothing heard")
        before = console_ink(bravo)
        raw_chat(mallory, CONTROL_LINE)
        heard = charlie.first_message(lambda kind, body: kind == 6 and chat_field(body).startswith(b"hello"), 30)
        check(heard is not None and chat_field(heard[1]) == CONTROL_LINE_READ,
              "... its line with a newline, BEL and ESC as one line, the controls as spaces",
              repr(chat_field(heard[1])) if heard else "nothing heard")
        time.sleep(1)
        after = console_ink(bravo)
        changed = len(before[0] ^ after[0])
        check(changed > 20 and len(after[1]) <= len(before[1]) + 5,
              "on Bravo's screen the line is drawn in the console's newest row (%d white pixels changed) and nothing "
              "of it under that row (%d white pixels there, %d before)" % (changed, len(after[1]), len(before[1])))

        # Bravo's own row: 16 letters, then "???".
        slot = names.index("Bravo")
        for typed, shown in [(SIXTEEN_LETTERS, SIXTEEN_LETTERS), ("???", SIXTEEN_LETTERS)]:
            bravo.click(*own_row_name(bravo, slot))
            settle(bravo, 10)
            for _ in range(20):
                bravo.key("BackSpace")
            bravo.type_text(typed)
            bravo.key("Return")
            # Each key's name goes to the host as it is typed: the name
            # the row ends with is the one the host's settings hold once
            # they come no more.
            last = []

            def keep_last(kind, block):
                last[:] = names_of(block)
                return False

            charlie.settings(keep_last, 12)
            check(last and last[slot] == shown,
                  "typed into Bravo's own row: %r, the host names it %r" % (typed, shown), repr(last))
    finally:
        for peer in peers:
            peer.close()
        stop_all(players[1:])
        stop_all(players[:1])
        report(players)


def check_scenario_player_name():
    """A local scenario (first_watch, named on the command line) of a player
    whose name setting is "???": the match names the local player by the
    machine's name, as every other screen does, on the end screen's rows
    and so in its chat's header, never the open seat's mark."""
    player = Player("???", ["--load-scenario=first_watch"])
    try:
        check(wait_until(lambda: player.in_match() or player.game.poll() is not None, 180, 0.5) and
              player.wait_for_menu(), "the scenario's match runs in the window", player.log()[-600:])
        settle(player)
        # Exit game of the in-game menu, as the host of its own match.
        host_leaves(player)
        wait_until(lambda: battle_end_rows(player), 15)
        rows = battle_end_rows(player)
        check(socket.gethostname() in rows and "???" not in rows,
              "the end rows name the local player %r, the machine's name" % socket.gethostname(), repr(rows))
    finally:
        stop_all([player])
        report([player])


# What a process that dies of its lost display leaves on its output: the
# sanitizers' reports, the C library's heap checks, an abort.
# What a crash, a sanitizer or a library's assertion writes on the terminal.
CRASH_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Sanitizer:", "SUMMARY: ",
               "malloc_consolidate", "malloc(): ", "free(): ", "double free", "corrupted", "terminate called",
               "Aborted", "ASSERTION FAILED", "Assertion `", "assertion failed")
DISPLAY_LOST = "The connection to the display was lost: the game ends."


def whole_checksum_log(player):
    try:
        return len(player.checksums()) > 0
    except ValueError:  # a line cut short
        return False


def check_display_lost_end(players, seconds=60):
    """Each player's X server ended at once: each process says its display
    was lost and ends by itself within the time (a hang check: the shutdown
    takes a few seconds), with 1, without a crash, its files whole."""
    for player in players:
        player.display.server.terminate()
    for player in players:
        ended = wait_until(lambda: player.game.poll() is not None, seconds, 0.2)
        out = player.out()
        marks = [mark for mark in CRASH_MARKS if mark in out]
        check(ended and player.game.returncode == 1 and DISPLAY_LOST in out and not marks,
              "%s, its X server ended, says so and ends within %d s with 1, without a crash report (exit %s%s)"
              % (player.name, seconds, player.game.returncode, ", " + ", ".join(marks) if marks else ""),
              out[-2500:])
        check(whole_checksum_log(player), "... and the world checksums it logged are whole lines")


def check_lost_displays():
    """A host and its joiner in a match from the menus, and a single
    player's scenario match: their X servers go away in the middle of
    the match. Xlib's own way out (exit from inside the call that found the
    connection broken) ran the static destructors under the game's working
    threads; each process now ends through its shutdown."""
    players = []
    try:
        players = play_from_menus(["Bravo"])
        check_display_lost_end(players)
    finally:
        stop_all([player for player in players if player.game.poll() is None])
        report(players)
    # At the window size where a lone player's process was seen to hang.
    solo = Player("Solo", ["--load-scenario=first_watch"], window_size="1920x1080")
    try:
        check(wait_until(lambda: solo.in_match() or solo.game.poll() is not None, 180, 0.2) and solo.in_match(),
              "Solo: --load-scenario launches its match", solo.log()[-600:])
        # The checksum log is written as the match ends: the frames are played
        # by the clock.
        wait_for_frames([solo], 200)
        check_display_lost_end([solo])
    finally:
        if solo.game.poll() is None:
            solo.end()
        report([solo])


GROUPS = {
    "scenario-player-name": check_scenario_player_name,
    "readable-texts": check_readable_texts,
    "whole-names": check_whole_names,
    "half-records": check_half_records,
    "silent-host": check_silent_host,
    "milestone": check_milestone,
    "milestone-join-screen": check_milestone_from_the_join_screen,
    "headless-admin": check_headless_admin,
    "join-in-progress": check_join_in_progress,
    "joiners-together": check_joiners_together,
    "saved-network-match": check_saved_network_match,
    "autostart-lastgame": check_autostart_last_game,
    "lobby-downloads": check_lobby_downloads,
    "cut-placement-served": check_cut_placement_served,
    "headless-admin-player": check_headless_admin_player,
    "stalled-record": check_stalled_record,
    "unknown-key-name": check_unknown_key_name,
    "silent-joiners": check_silent_joiners,
    "dropped-joiner": check_dropped_joiner,
    "lost-host": check_lost_host,
    "cut-record": check_cut_record,
    "host-ends": check_host_ends,
    "published-lobby-exit": check_published_lobby_exit,
    "team-switch": check_team_switch,
    "team-switch-by-computer": check_team_switch_by_computer,
    "lost-displays": check_lost_displays,
}
if GROUP not in GROUPS:
    sys.exit("unknown group %s; the groups: %s" % (GROUP, ", ".join(sorted(GROUPS))))
GROUPS[GROUP]()
for failure in failures:
    print("FAILED:", failure)
print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
