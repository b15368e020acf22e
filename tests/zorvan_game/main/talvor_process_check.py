#!/usr/bin/env python3
"""Runs the game program as real processes and checks their exit codes and output.

usage: talvor_process_check.py GROUP TALVOR TEST_BUILD SOURCE_DIR GOLDEN_HELP [--display]

GROUP names the cases to run (one of GROUPS below), so that the groups run side
by side, each as a test of its own. TEST_BUILD is the same program with its
fault injection (ZORVAN_TEST_HOOK). With --display the window cases run too
(the caller provides an X display).
"""
import os
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from free_ports import free_port_run, port_accepts  # noqa: E402
from scratch_folder import keep_temporary_files_in_one_folder  # noqa: E402

keep_temporary_files_in_one_folder("talvor-process-")

GROUP = sys.argv[1]
TALVOR, TEST_BUILD, SOURCE, GOLDEN = sys.argv[2:6]
WITH_DISPLAY = "--display" in sys.argv[6:]
failures = []


def check(condition, what, detail=""):
    if not condition:
        failures.append(what + ("\n" + detail if detail else ""))
        print("FAIL:", what)
    else:
        print("ok:  ", what)


def environment(home, extra=None):
    env = dict(os.environ)
    env["HOME"] = home
    env["ALSOFT_DRIVERS"] = "null"
    env.pop("ZORVAN_TEST_HOOK", None)
    if not WITH_DISPLAY:
        env.pop("DISPLAY", None)
        env["SDL_VIDEODRIVER"] = "dummy"
    env.update(extra or {})
    return env


def without_leak_check():
    """Environment for a windowed run under the sanitizers that ends by signal
    or after a match: SDL's desktop-bus support leaves allocations of a
    library it has already unloaded, which no suppression can name. The
    sanitizers still check every other fault; the unit tests check leaks."""
    if "ASAN_OPTIONS" not in os.environ:
        return {}
    return {"ASAN_OPTIONS": os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"}


def paths():
    return ["--ini-path=" + os.path.join(SOURCE, "data") + "/", "--data-path=" + SOURCE + "/"]


def run(arguments, program=TALVOR, extra=None, stdin_text=None, timeout=60, with_paths=True):
    home = tempfile.mkdtemp(prefix="talvor-home-")
    args = [program] + (paths() if with_paths else []) + arguments
    done = subprocess.run(args, cwd=home, env=environment(home, extra), input=stdin_text,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, text=True)
    return done.returncode, done.stdout, done.stderr, home


def golden_help_text():
    with open(GOLDEN) as golden:
        return golden.read()


def shipped_settings():
    with open(os.path.join(SOURCE, "data", "zorvan.ini")) as ini:
        return ini.read()


def finish(game, timeout):
    """The output of a game process once it ended, killing it when it hangs."""
    try:
        return game.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        game.kill()
        return game.communicate()


def run_console(arguments, lines, program=TALVOR, extra=None, timeout=60):
    """Starts a headless server, types the lines once it runs, returns code and output."""
    home = tempfile.mkdtemp(prefix="talvor-home-")
    game = subprocess.Popen([program] + paths() + arguments, cwd=home, env=environment(home, extra),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = []
    deadline = time.time() + timeout
    for line in game.stdout:
        seen.append(line)
        if line.startswith("All commands require you to press ENTER"):
            break
    for index, line in enumerate(lines):
        game.stdin.write(line + "\n")
        game.stdin.flush()
        if index + 1 < len(lines):
            # The next line once the console has read this one.
            for echo in game.stdout:
                seen.append(echo)
                if echo == "server command [%s]\n" % line:
                    break
    rest, _ = finish(game, max(1, deadline - time.time()))
    return game.returncode, "".join(seen) + rest


def start_screen(arguments, lines=None):
    """Starts the test build, returns the first screen it reports; ends it by quit or SIGTERM."""
    home = tempfile.mkdtemp(prefix="talvor-home-")
    game = subprocess.Popen([TEST_BUILD] + paths() + arguments, cwd=home,
                            env=environment(home, dict(without_leak_check(),
                                                       ZORVAN_TEST_HOOK="report-start-screen")),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = []
    for line in game.stdout:
        seen.append(line)
        if line.startswith("All commands require you to press ENTER") or \
                (lines is None and line.startswith("Start screen:")):
            break
    for line in lines or []:
        game.stdin.write(line + "\n")
        game.stdin.flush()
    if lines is None:
        game.send_signal(signal.SIGTERM)
    rest, _ = finish(game, 120)
    out = "".join(seen) + rest
    screen = re.search(r"^Start screen: (.*)$", out, re.M)
    return game.returncode, screen.group(1) if screen else "", out


def frame_lines(text):
    return [line for line in text.splitlines() if re.match(r"^-?\d+\|", line)]


def window_crop(size):
    """The RGB bytes of the game's window of that size on the display, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout
    place = re.search(r"%s\+(\d+)\+(\d+)" % size, tree)
    if not place:
        return None
    return subprocess.run(["import", "-window", "root", "-crop", "%s+%s+%s" % (size, place.group(1),
                                                                              place.group(2)), "rgb:-"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout or None

def close_window(game):
    """Ends a windowed game as closing its window does, killing it when it hangs."""
    game.send_signal(signal.SIGTERM)
    try:
        game.wait(timeout=60)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()

def refused_port(address, port=0):
    """A socket bound to the address and port without listening, so that a
    connection there is refused at once: the stand-in of a host that does not
    answer, on this machine. Kept open as long as the caller holds it; None
    when the port is taken."""
    holder = socket.socket()
    try:
        holder.bind((address, port))
    except OSError:
        holder.close()
        return None
    return holder


def window_shows_first_state(arguments, cwd, what):
    """Starts the game, waits for its window's first state, closes it."""
    home = tempfile.mkdtemp(prefix="talvor-home-")
    extra = {}
    if "ASAN_OPTIONS" in os.environ:
        # SDL unloads the OpenGL driver at the end, and the blocks the
        # driver keeps for the process then count as leaks of a module
        # that no suppression can name (the test programs pin the driver;
        # the game does not): the leak check of the window runs is off.
        extra["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"
    game = subprocess.Popen([TALVOR] + arguments + ["--resolution=320x240"], cwd=cwd or home,
                            env=environment(home, extra), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    drawn = False
    # Generous: the first frame builds the fonts' glyphs (seconds on a busy
    # machine, more under the sanitizers), and other tests' windows on the
    # shared display may cover the pixel for a while.
    deadline = time.time() + 180
    while time.time() < deadline and game.poll() is None and not drawn:
        time.sleep(0.5)
        # The window's place on the screen, then a pixel near its corner
        # (the display's pointer rests at the screen's centre, where the
        # game draws its own pointer).
        tree = subprocess.run(["xwininfo", "-root", "-tree"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout
        place = re.search(r"320x240\+(\d+)\+(\d+)", tree)
        if not place:
            continue
        crop = "1x1+%d+%d" % (int(place.group(1)) + 40, int(place.group(2)) + 40)
        shot = subprocess.run(["import", "-window", "root", "-crop", crop, "txt:-"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        # The intro's scene is black around its pictures; the top menu
        # that follows it draws its backdrop there.
        colour = re.search(r"\((\d+),(\d+),(\d+)", shot)
        drawn = colour is not None and max(int(value) for value in colour.groups()) > 8
    check(drawn, what + ": after the intro the window shows the top menu (not a black frame)")
    game.send_signal(signal.SIGTERM)
    out, err = finish(game, 30)
    check(game.returncode == 0, what + ": closing the window ends with 0", "%s %s" % (game.returncode, err[-500:]))


def lit_share(frame, width, height):
    """The share of the frame's middle half (each way) that is not near black."""
    lit = total = 0
    for y in range(height // 4, height * 3 // 4):
        for x in range(width // 4, width * 3 // 4):
            at = (y * width + x) * 3
            total += 1
            lit += sum(frame[at:at + 3]) > 60
    return lit / total


def check_options():
    """The help, the option table, invalid values, the status query, the set-up's exit codes."""
    # ---- The help and the option table ----
    golden_help = golden_help_text()
    code, out, _, _ = run(["--help"])
    check(code == 2, "--help ends with 2", str(code))
    check(out == golden_help, "--help prints the golden help text")
    check(len(re.findall(r"\n\n--[a-z]", out)) == 61, "the help documents 61 options")
    code, out, _, _ = run(["--HELP=more"])
    check(code == 2 and out == golden_help, "--HELP=more is --help")
    code, out, _, _ = run(["--foo", "--version", "--bar"])
    check(code == 2, "unknown arguments end with 2", str(code))
    check(out.startswith("\nInvalid argument: --foo\nInvalid argument: --bar\n\ntalvor, usage"),
          "each unknown argument is named once, then the help follows", out[:200])
    check("Compiled using" not in out, "no banner after an unknown argument")
    code, out, _, _ = run(["--version"])
    check(code == 0 and out.startswith("talvor ") and "Compiled using" in out, "--version prints the banner, 0")
    code, out, _, _ = run(["--xerces-info"])
    check(code == 0 and out == "", "--xerces-info alone prints nothing, 0", repr(out))
    code, out, _, _ = run(["--version", "--show-ini-settings"])
    check(code == 0 and "Property Name" not in out, "--version --show-ini-settings ends before the report")
    code, out, _, _ = run(["--show-ini-settings=ScreenWidth"])
    check(code == 0 and "Property Name [ScreenWidth]\tValue [1024]\n" in out, "--show-ini-settings=x prints the filtered report",
          out[-500:])

    # ---- Invalid values: 1 ----
    value_cases = [
        (["--use-ports=61400"], "\nInvalid ports specified on commandline [--use-ports=61400] value [61400]\n"),
        (["--use-ports=65530,61500"], "\nInvalid ports specified on commandline"),
        (["--use-ports=61400,70000"], "\nInvalid ports specified on commandline"),
        (["--use-ports"], "\nInvalid missing ports specified on commandline [--use-ports] value [(null)]\n"),
        (["--resolution=1024"], "\nInvalid missing resolution settings specified"),
        (["--resolution"], "\nInvalid missing resolution setting specified"),
        (["--server-title"], "\nInvalid missing server title specified"),
        (["--data-path="], "\nInvalid path specified on commandline [--data-path=] value []\n\n\ntalvor, usage"),
        (["--load-mod"], "\nInvalid mod pathname specified on commandline [--load-mod] mod [(null)]\n\n\ntalvor, usage"),
        (["--colorbits="], "\nInvalid missing colorbits settings specified"),
        (["--fullscreen"], "\nInvalid missing fullscreen setting specified"),
        (["--use-language"], "\nInvalid missing language specified"),
        (["--show-map-crc"], "[--show-map-crc] value [(null)]"),
    ]
    for arguments, expected in value_cases:
        code, out, _, _ = run(arguments, with_paths=not arguments[0].startswith("--data-path"))
        check(code == 1 and expected in out, " ".join(arguments) + " ends with 1 and its message", out[:300])

    # ---- The status query does not hang on a listener that never answers ----
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    started = time.time()
    code, out, _, _ = run(["--headless-server-status", "--use-ports=61400,61400,%d" % port], timeout=30)
    took = time.time() - started
    check(code == 0 and "Could not connect (possibly no clients connected) to host: 127.0.0.1 port: %d" % port in out,
          "--headless-server-status with a silent listener gives up with 0", out[-300:])
    check(took < 15, "... within a few seconds (%.1f s)" % took)
    listener.close()

    # ---- Exit codes of the process set-up ----
    code, out, err, _ = run(["--steam"])
    check(code == 42 and "\nSteam API init failed, terminating.\n" in out, "--steam without the shim ends with 42")
    code, out, _, _ = run(["--steam-debug"])
    check(code == 42, "--steam-debug alone counts as --steam")
    code, out, err, _ = run([], extra={"SDL_VIDEODRIVER": "no-such-driver"})
    check(code == 3 and err.startswith("Couldn't initialize SDL: "), "an SDL that cannot start ends with 3", err)
    code, out, err, _ = run(["--version"], program=TEST_BUILD, extra={"ZORVAN_TEST_HOOK": "no-sse"})
    check(code == 1 and "does not seem to support SSE" in err, "a processor without SSE ends with 1", err)

    # The start after an update: the program the update replaced, left beside
    # the new one under "__REMOVE", goes; a copy stands in for an installed
    # program so that the build itself is never touched.
    folder = tempfile.mkdtemp(prefix="talvor-program-")
    copy = os.path.join(folder, "talvor")
    shutil.copy2(TALVOR, copy)
    with open(copy + "__REMOVE", "w") as replaced:
        replaced.write("the program an update replaced")
    code, out, _, _ = run(["--version"], program=copy)
    check(code == 0 and out.startswith("talvor ") and not os.path.exists(copy + "__REMOVE"),
          "a start removes the program an update replaced beside it", "%s %s" % (code, os.listdir(folder)))
    shutil.rmtree(folder, ignore_errors=True)


def check_headless_console():
    """The headless server's console, and its shutdown with a stuck thread."""
    code, out = run_console(["--headless-server-mode=exit,lan"], ["status", "quit"])
    check(code == 0, "the headless server ends with 0 on quit", str(code) + out[-500:])
    check("Forcing quit after game has completed [exit]\n" in out and "Forcing local LAN mode [lan]\n" in out,
          "the headless words are applied")
    check("To shutdown type: quit\n" in out and "server command [status]\n" in out and
          "\nHeadless server is about to quit...\n" in out, "the console reads lines and quits", out[-500:])

    started = time.time()
    code, out = run_console(["--headless-server-mode"], ["quit"], program=TEST_BUILD,
                            extra={"ZORVAN_TEST_HOOK": "stuck-thread"})
    took = time.time() - started
    listings = out.count("Waiting for the following threads to exit [1]:\n")
    check(code == 0 and 5 <= listings <= 10, "a stuck thread is listed once a second (%d times)" % listings, out[-800:])
    check(9 <= took < 20, "... and shutdown returns after the ten-second wait (%.1f s)" % took)


def check_start_modes():
    """The start options' refusals and the headless lobby."""
    golden_help = golden_help_text()
    for arguments, message in [
            (["--connect"], "\nInvalid host specified on commandline [--connect] host [(null)]\n\n"),
            (["--connect=server.example:7000"], "\nInvalid host specified on commandline [--connect=server.example:7000]"),
            (["--connecthost=10.0.0.256"], "\nInvalid host specified on commandline [--connecthost=10.0.0.256]"),
            (["--connect=10.0.0"], "\nInvalid host specified on commandline [--connect=10.0.0]"),
            (["--connect=10.0.0.2:port"], "\nInvalid port specified on commandline [--connect=10.0.0.2:port] port [port]"),
            (["--connect=10.0.0.2:99999"],
             "\nInvalid port specified on commandline [--connect=10.0.0.2:99999] port [99999]"),
            (["--preview-map"], "\nInvalid map name specified on commandline [--preview-map] map [(null)]\n\n"),
            (["--load-scenario="], "\nInvalid scenario name specified on commandline [--load-scenario=] scenario []\n\n")]:
        code, out, _, _ = run(arguments)
        check(code == 1 and message in out and out.endswith(golden_help[golden_help.index("talvor, usage"):]),
              "%s ends with 1 after the message and the help" % arguments[0], str(code) + out[-300:])
    code, out, err, _ = run(["--load-saved-game=missing.xml"], program=TEST_BUILD,
                            extra={"ZORVAN_TEST_HOOK": "no-message-box"})
    check(code == 1 and "\n=====\n" not in out and
          "=\nFile specified for loading a saved game cannot be found: [missing.xml]\n=" in out,
          "a saved game that is nowhere is reported in its frame, 1", str(code) + out[-300:])

    code, screen, out = start_screen(["--headless-server-mode"], ["quit"])
    check(code == 0 and screen == "host lobby autostart 0 slots 1 headless 1 settings []" and
          "Waiting for players to join and start a game...\n" in out and
          "\nHeadless server is about to quit...\n" in out,
          "--headless-server-mode opens the headless lobby without a window and ends on quit", str(code) + out[-600:])
    # The first start option wins: a host lobby, though the process is headless.
    code, screen, out = start_screen(["--starthost", "--headless-server-mode"], ["quit"])
    check(code == 0 and screen == "host lobby autostart 0 slots 1 headless 0 settings []",
          "--starthost before --headless-server-mode opens the lobby with headless off", str(code) + out[-600:])

    code, listening = lobby_listens(["--starthost", "--headless-server-mode"])
    check(code == 0 and listening, "--starthost opens the lobby with its server listening on the game port",
          "%s %s" % (code, listening))

    # A key file without the music key: the lobby cannot be built, the start
    # says why and ends at once, with no thread of the lobby left to wait for.
    broken_ini = tempfile.mkdtemp(prefix="talvor-ini-")
    shutil.copy(os.path.join(SOURCE, "data", "zorvan.ini"), broken_ini)
    with open(os.path.join(SOURCE, "data", "zorvankeys.ini")) as keys, \
            open(os.path.join(broken_ini, "zorvankeys.ini"), "w") as without:
        without.writelines(line for line in keys if not line.startswith("ToggleMusic="))
    started = time.time()
    code, out, err, _ = run(["--ini-path=" + broken_ini + "/", "--data-path=" + SOURCE + "/",
                             "--headless-server-mode"], with_paths=False, stdin_text="quit\n", timeout=60)
    check(code != 0 and "ToggleMusic" in out + err and "Waiting for the following threads" not in out + err and
          time.time() - started < 20, "a lobby that cannot be built says why and leaves no thread behind",
          "%s %s %s" % (code, out[-400:], err[-400:]))


def lobby_listens(arguments):
    """Starts the test build on ports of its own; whether its game port takes a
    connection once the first screen is up. Ends it by quit."""
    home = tempfile.mkdtemp(prefix="talvor-home-")
    port = free_port_run()
    game = subprocess.Popen([TEST_BUILD] + paths() + arguments + ["--use-ports=%d,%d,%d" % (port, port, port + 2)],
                            cwd=home, env=environment(home, dict(without_leak_check(),
                                                                 ZORVAN_TEST_HOOK="report-start-screen")),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    listening = False
    for line in game.stdout:
        if line.startswith("All commands require you to press ENTER"):
            listening = port_accepts(port)
            break
    game.stdin.write("quit\n")
    game.stdin.flush()
    try:
        game.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        game.kill()
        game.communicate()
    return game.returncode, listening


def check_map_preview():
    """The map preview: one observer's match on that map from the lobby's first
    update. Its output goes to a terminal, which the C library writes line by
    line, so that the match's first line arrives while it runs."""
    game_port = free_port_run()
    home = tempfile.mkdtemp(prefix="talvor-home-")
    reader, writer = pty.openpty()
    game = subprocess.Popen([TALVOR] + paths() + ["--preview-map=twin_fords,fenland", "--resolution=320x240",
                                                  "--use-ports=%d,%d,%d" % (game_port, game_port, game_port + 2)],
                            cwd=home, env=environment(home, without_leak_check()), stdout=writer, stderr=writer)
    os.close(writer)
    out = ""
    deadline = time.time() + 120
    while "Game unique identifier is:" not in out and time.time() < deadline and game.poll() is None:
        if select.select([reader], [], [], 1.0)[0]:
            try:
                out += os.read(reader, 65536).decode(errors="replace")
            except OSError:
                break
    close_window(game)
    os.close(reader)
    check("Game unique identifier is:" in out and "Error detected" not in out and "A match needs" not in out,
          "--preview-map=twin_fords,fenland plays an observer's match from the lobby", out[-800:])


def check_window_start_modes():
    """The screen each start option opens in a window, and saved games refused at start."""
    scenario_port = free_port_run()
    # The hosts to join are refused ports of loopback addresses: a join that
    # really connects never leaves the machine nor meets another test's host.
    unreachable = refused_port("127.0.0.2")
    unreachable_port = unreachable.getsockname()[1]
    default_port_host = refused_port("127.0.0.3", 61357)
    for arguments, expected in [
            (["--autostart-lastgame"], "host lobby autostart 1 slots 0 headless 0 settings []"),
            (["--preview-map=island,"], "host lobby autostart 1 slots 0 headless 0 settings [island]"),
            (["--connect=127.0.0.2:%d" % unreachable_port],
             "join connect 1 address [127.0.0.2] port %d autofind 0" % unreachable_port),
            (["--connecthost=127.0.0.3:"], "join connect 1 address [127.0.0.3] port 61357 autofind 0"),
            (["--connect=auto-connect"], "join connect 0 address [0.0.0.0] port -1 autofind 1"),
            # The scenario screen makes the process a host: ports of its own.
            (["--load-scenario=first_watch", "--use-ports=%d,%d,%d" % ((scenario_port,) * 2 + (scenario_port + 2,))],
             "scenario [first_watch] tutorial 0"),
            ([], "intro")]:
        code, screen, out = start_screen(arguments + ["--resolution=320x240"])
        check(screen == expected and code == 0, "%s opens [%s]" % (" ".join(arguments) or "no option", expected),
              "%s [%s] %s" % (code, screen, out[-400:]))

    code, screen, out = start_screen(["--connecthost=127.0.0.2:%d" % unreachable_port, "--resolution=320x240"])
    check("Connecting to host [127.0.0.2] using port: %d\n" % unreachable_port in out,
          "--connecthost hands over the port after ':'")
    unreachable.close()
    if default_port_host is not None:
        default_port_host.close()
    # A saved game the loader refuses ends the start with 1 and its error,
    # as does the last saved game's default name when nothing was saved.
    hostile = os.path.join(tempfile.mkdtemp(prefix="talvor-saved-"), "newer.xml")
    with open(hostile, "w") as saved:
        saved.write('<?xml version="1.0"?>\n<talvor-saved-game version="v3.14"><Game/></talvor-saved-game>\n')
    for arguments, shown, what in [
            (["--load-saved-game=" + hostile], "written by version v3.14 and cannot be loaded",
             "a saved game of a newer version"),
            (["--load-saved-game"], "talvor-saved.xml", "--load-saved-game alone with nothing saved")]:
        code, out, err, home = run(arguments + ["--resolution=320x240"], program=TEST_BUILD,
                                   extra=dict(without_leak_check(), ZORVAN_TEST_HOOK="no-message-box"))
        loading = re.search(r"^Loading saved game from \[(.*)\]$", out, re.M)
        check(code == 1 and loading is not None and shown in out + err,
              what + " is refused with its error and 1", "%s %s" % (code, (out + err)[-600:]))
        if arguments == ["--load-saved-game"]:
            check(loading is not None and loading.group(1) == os.path.join(home, ".zorvan", "talvor-saved.xml"),
                  "... it is the default name in the user data root", out[-400:])
    check_map_preview()


def check_settings_without_a_window_key():
    """The window keys have no default: a settings file without one fails naming it."""
    shipped_ini = shipped_settings()
    for key in ["ScreenWidth", "ScreenHeight", "Windowed", "ColorBits", "DepthBits", "StencilBits"]:
        check(re.search(r"^%s=" % key, shipped_ini, re.M) is not None, "the shipped settings hold " + key)
        folder = tempfile.mkdtemp(prefix="talvor-ini-")
        with open(os.path.join(folder, "zorvan.ini"), "w") as ini:
            ini.write(re.sub(r"^%s=.*\n" % key, "", shipped_ini, flags=re.M))
        with open(os.path.join(SOURCE, "data", "zorvankeys.ini")) as keys, \
                open(os.path.join(folder, "zorvankeys.ini"), "w") as copy:
            copy.write(keys.read())
        code, out, err, _ = run(["--ini-path=" + folder + "/", "--data-path=" + SOURCE + "/"], program=TEST_BUILD,
                                extra={"ZORVAN_TEST_HOOK": "no-message-box"}, with_paths=False)
        check(code == 1 and "Error accessing value: %s in: " % key in out + err,
              "settings without %s fail naming it, 1" % key, "%s %s" % (code, (out + err)[-400:]))


def check_crash_reports():
    """The crash reports of three kinds and the fatal report of a start-up error."""
    for hook, description in [("crash", "Access violation. Illegal write by "),
                              ("thread-crash", "Access violation. Illegal write by "),
                              ("uncaught", "std::logic_error:disk full")]:
        # The address sanitizer takes hardware faults with its own handler, so
        # the program's report of them is checked in the plain build only.
        if "ASAN_OPTIONS" in os.environ and hook != "uncaught":
            print("skip: " + hook + ": the sanitizer build reports faults itself")
            continue
        code, out, err, home = run([], program=TEST_BUILD, extra={"ZORVAN_TEST_HOOK": hook + ",no-message-box"})
        check(code == 1, hook + ": the crash ends with 1", str(code) + err[-500:])
        log_path = os.path.join(home, "error.log")
        log = open(log_path).read() if os.path.exists(log_path) else ""
        lines = log.split("\n")
        check(len(lines) > 3 and lines[0].endswith("] Runtime Error information:") and lines[1] == "=" * 54,
              hook + ": error.log has its header", log[:300])
        check(len(lines) > 2 and lines[2].startswith(description), hook + ": error.log holds the description", log[:400])
        frames = frame_lines("\n".join(lines[3:]))
        check(len(frames) >= 3, hook + ": one line per frame", log[:1500])
        check("Error saved to logfile [" in out, hook + ": the log's place is printed")
        if hook != "uncaught":
            crashing = [line for line in frames if "|zorvanTestCrashHook()" in line.replace("Zorvan::Game::", "")]
            check(len(crashing) >= 1, hook + ": a frame names the crashing function", "\n".join(frames[:6]))
            if crashing:
                address = int(crashing[0].split("|")[0])
                resolved = subprocess.run(["addr2line", "-f", "-C", "-e", TEST_BUILD, hex(address)],
                                          stdout=subprocess.PIPE, text=True).stdout
                check("zorvanTestCrashHook" in resolved, hook + ": addr2line resolves the frame to the same function",
                      resolved)

    # Once the user data folder is known, the crash report is written there,
    # not into the folder the game was started from.
    if "ASAN_OPTIONS" not in os.environ:
        code, out, err, home = run([], program=TEST_BUILD,
                                   extra={"ZORVAN_TEST_HOOK": "crash-after-start-up,no-message-box"})
        check(code == 1, "a later crash ends with 1", str(code) + err[-500:])
        user_dumps = [name for name in os.listdir(os.path.join(home, ".zorvan")) if name.endswith(".dmp")]
        started_dumps = [name for name in os.listdir(home) if name.endswith(".dmp")]
        check(len(user_dumps) == 1 and not started_dumps, "the crash report lies in the user data folder",
              "%s %s" % (user_dumps, started_dumps))
        report = open(os.path.join(home, ".zorvan", user_dumps[0])).read() if user_dumps else ""
        check("zorvanTestCrashHook" in report, "... holding the crash's stack", report[:800])

    # A fault nobody expected is reported once, with its stack.
    code, out, err, home = run([], program=TEST_BUILD, extra={"ZORVAN_TEST_HOOK": "start-up-fault,no-message-box"})
    log_path = os.path.join(home, ".zorvan", "error.log")
    log = open(log_path).read() if os.path.exists(log_path) else ""
    check(code == 1, "a fault of the start-up ends with 1", str(code))
    check("#2 An error occurred and Talvor will close.\nError msg = [forced start-up fault" in err and
          "Stack Trace:" in err, "the start-up fault is reported with its stack before the game runs", err[-600:])
    check(err.count("An error occurred") == 1 and "Unknown C++ exception" not in err + out and
          "Talvor fatal error" not in err, "... once", err[-1500:])
    check("forced start-up fault" in log, "the fault is kept in error.log", log[:600])

    # The game's own errors are refusals of what it was given: the reason in
    # one line, no crash report, 1.
    home = refused_plainly([], "forced start-up error", "an error of the start-up", program=TEST_BUILD,
                           extra={"ZORVAN_TEST_HOOK": "runtime-error"})
    log_path = os.path.join(home, ".zorvan", "error.log")
    check("forced start-up error" in (open(log_path).read() if os.path.exists(log_path) else ""),
          "the refusal is kept in error.log")
    refused_plainly(["--resolution=axb"], "Error converting from string to int, found: [a]", "--resolution=axb")
    refused_plainly(["--ini-path=" + os.path.join(SOURCE, "data") + "/", "--data-path=/nonexistent/"],
                    "can't open file: [/nonexistent/data/lang/english.lng]", "--data-path=/nonexistent/",
                    with_paths=False)


CRASH_WORDS = ["report this bug", "Unknown C++ exception", "Stack Trace", "fatal error", "An error occurred"]


def refused_plainly(arguments, reason, what, program=TALVOR, extra=None, with_paths=True):
    code, out, err, home = run(arguments, program=program, extra=extra, with_paths=with_paths)
    check(code == 1, what + ": ends with 1", str(code) + err[-800:])
    check(err.count(reason) == 1 and (err + out).count(reason) <= 2, what + ": names the reason once on stderr",
          err[-800:])
    check(not any(word in err + out for word in CRASH_WORDS), what + ": without the crash report",
          (out + err)[-1500:])
    return home


def check_window():
    """The window from the checkout and with the path options."""
    # The OpenGL driver is loaded and unloaded again: without the leak check
    # under the sanitizers, as for every windowed run.
    code, out, err, _ = run(["--resolution=320x240"], program=TEST_BUILD,
                            extra=dict(without_leak_check(), ZORVAN_TEST_HOOK="no-message-box",
                                       MESA_GL_VERSION_OVERRIDE="1.1"))
    check(code == 1 and "OpenGL 1.3 or later is needed" in err, "a renderer that cannot start ends with 1",
          str(code) + err[-500:])

    window_shows_first_state(paths(), None, "with the path options")
    # As scripts/run starts it: from the checkout, finding its settings and
    # data there, with no options of its own.
    before = subprocess.run(["git", "status", "--porcelain", "--ignored"], cwd=SOURCE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    window_shows_first_state([], SOURCE, "run from the checkout")
    after = subprocess.run(["git", "status", "--porcelain", "--ignored"], cwd=SOURCE,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    # Only the build may change: this run logs below its HOME.
    added = [line for line in after.splitlines()
             if line not in before.splitlines() and line[3:9] != "build/"]
    check(not added, "run from the checkout, it writes nothing into the checkout", "\n".join(added[:10]))


def check_automatic_test():
    """The automatic test through the menus into a match."""
    # The automatic test: into a random shipped scenario through the menus,
    # 20 seconds of match from its first update, then the end at the top menu.
    # The scenario screen makes the process a host: ports of its own.
    game_port = free_port_run()
    started = time.time()
    code, out, err, _ = run(["--auto-test=20,,exit", "--use-ports=%d,%d,%d" % (game_port, game_port, game_port + 2),
                             "--resolution=320x240"], extra=without_leak_check(), timeout=300)
    took = time.time() - started
    check(code == 0, "--auto-test=20,,exit ends with 0", "%s %s %s" % (code, out[-500:], err[-500:]))
    check("will exit after game" in out and "Game unique identifier is:" in out,
          "... after it started a scenario's match", out[-500:])
    check(took >= 20, "... not before the match's 20 seconds (%.1f s)" % took)

    # The automatic test with a settings file: that file's match from the
    # lobby, then the end.
    game_port = free_port_run()
    code, out, err, _ = run(["--auto-test=10," + os.path.join(SOURCE, "data", "defaultGameSetup.qvg") + ",exit",
                             "--use-ports=%d,%d,%d" % (game_port, game_port, game_port + 2), "--resolution=320x240"],
                            extra=without_leak_check(), timeout=300)
    check(code == 0 and "Description: Twin Fords" in out and "faction: Highguard" in out and
          "faction: Marshfolk" in out, "--auto-test with a settings file plays that file's match and ends with 0",
          "%s %s %s" % (code, out[-600:], err[-400:]))


def start_report_settings(shipped_ini, reports):
    """A settings folder of the shipped settings with the start's report
    files set (a dictionary of setting to file) and the shipped keys."""
    folder = tempfile.mkdtemp(prefix="talvor-ini-")
    with open(os.path.join(folder, "zorvan.ini"), "w") as ini:
        ini.write(shipped_ini + "\n" + "".join("%s=%s\n" % entry for entry in reports.items()))
    with open(os.path.join(SOURCE, "data", "zorvankeys.ini")) as keys, \
            open(os.path.join(folder, "zorvankeys.ini"), "w") as copy:
        copy.write(keys.read())
    return folder


def reported_ms(path):
    """The milliseconds a start report holds, or None without a whole one."""
    text = open(path).read() if os.path.exists(path) else ""
    return int(text) if re.match(r"^\d+\n$", text) else None


def check_first_menu_frame():
    """The first menu frame's report for a start script, and the earlier moments'."""
    shipped_ini = shipped_settings()
    # The first menu frame reported in the file the settings name, for a start
    # script to wait on: after the intro's three seconds, the milliseconds
    # the game counted, the whole file at once. The window's opening and the
    # first frame on it are told the same way, before.
    reports_folder = tempfile.mkdtemp(prefix="talvor-reports-")
    reports = {key: os.path.join(reports_folder, key) for key in
               ["WindowOpenFile", "FirstFrameFile", "FirstMenuFrameFile"]}
    report = reports["FirstMenuFrameFile"]
    folder = start_report_settings(shipped_ini, reports)
    home = tempfile.mkdtemp(prefix="talvor-home-")
    started = time.time()
    game = subprocess.Popen([TALVOR, "--ini-path=" + folder + "/", "--data-path=" + SOURCE + "/",
                             "--resolution=320x240"], cwd=home, env=environment(home, without_leak_check()),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while time.time() < started + 180 and game.poll() is None and not os.path.exists(report):
        time.sleep(0.05)
    took = time.time() - started
    text = open(report).read() if os.path.exists(report) else ""
    check(re.match(r"^\d+\n$", text) is not None, "the first menu frame is reported in FirstMenuFrameFile", text)
    if text:
        check(3000 <= int(text) <= took * 1000 + 50,
              "... after the intro's time, within the time the process ran (%s ms of %.0f)" % (text.strip(),
                                                                                             took * 1000))
    moments = [reported_ms(reports[key]) for key in ["WindowOpenFile", "FirstFrameFile", "FirstMenuFrameFile"]]
    check(None not in moments and moments == sorted(moments),
          "the window's opening, then its first frame, then the menu frame are reported in that order", moments)
    close_window(game)
    check(not any(os.path.exists(path + ".part") for path in reports.values()),
          "... and leave no part of them behind")

    # A font size missing from the settings fails the core data's load: the
    # start ends with 1 naming it, and the loading picture was on the window
    # before (the window is not left black while the core data load).
    frame_report = os.path.join(reports_folder, "broken-first-frame")
    broken = start_report_settings(re.sub(r"^FontMenuBigBaseSize=.*\n", "", shipped_ini, flags=re.M),
                                   {"FirstFrameFile": frame_report})
    code, out, err, _ = run(["--ini-path=" + broken + "/", "--data-path=" + SOURCE + "/", "--resolution=320x240"],
                            program=TEST_BUILD, extra=dict(without_leak_check(), ZORVAN_TEST_HOOK="no-message-box"),
                            with_paths=False)
    check(code == 1 and "FontMenuBigBaseSize" in out + err, "settings without a font size fail naming it, 1",
          "%s %s" % (code, (out + err)[-400:]))
    check(reported_ms(frame_report) is not None, "... after the loading picture was drawn on the window")


def reaches_top_menu_with_user_language(language, prepare):
    """Starts the game with the user's settings naming that language, after
    prepare(user data folder) laid its files; returns whether the first menu
    frame was reported, the exit code once the window is closed, and the
    output."""
    reports_folder = tempfile.mkdtemp(prefix="talvor-reports-")
    report = os.path.join(reports_folder, "FirstMenuFrameFile")
    folder = start_report_settings(shipped_settings(), {"FirstMenuFrameFile": report})
    home = tempfile.mkdtemp(prefix="talvor-home-")
    user_data = os.path.join(home, ".zorvan")
    os.makedirs(os.path.join(user_data, "data", "lang"))
    # As the options screen's Save stores the choice.
    with open(os.path.join(user_data, "zorvanuser.ini"), "w") as user_ini:
        user_ini.write("Lang=%s\n" % language)
    prepare(user_data)
    game = subprocess.Popen([TALVOR, "--ini-path=" + folder + "/", "--data-path=" + SOURCE + "/",
                             "--resolution=320x240"], cwd=home, env=environment(home, without_leak_check()),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = []
    reader = threading.Thread(target=lambda: seen.extend(game.stdout), daemon=True)
    reader.start()
    deadline = time.time() + 180
    while time.time() < deadline and game.poll() is None and reported_ms(report) is None:
        time.sleep(0.1)
    reached = reported_ms(report) is not None
    close_window(game)
    reader.join(timeout=10)
    return reached, game.returncode, "".join(seen)


def check_broken_user_language():
    """A downloaded translation with broken font keys, and one that cannot be
    read, chosen in the user's settings: the next start reaches the top menu."""
    broken_keys = [("FONT_BASE_SIZE", "abc"), ("FONT_CHARCOUNT", "2000000000"), ("FONT_SCALE_SIZE", "1e30"),
                   ("FONT_MULTIBYTE", "talvez")]

    def downloaded_deutsch(user_data):
        with open(os.path.join(SOURCE, "data", "lang", "deutsch.lng")) as shipped, \
                open(os.path.join(user_data, "data", "lang", "deutsch.lng"), "w") as downloaded:
            downloaded.write(shipped.read() + "\n" + "".join("%s=%s\n" % key for key in broken_keys))

    reached, code, out = reaches_top_menu_with_user_language("deutsch", downloaded_deutsch)
    check(reached and code == 0, "a downloaded deutsch.lng with broken font keys: the start reaches the top menu, "
          "closing ends with 0", "%s %s %s" % (reached, code, out[-800:]))
    for key, value in broken_keys:
        check(re.search(r"\.zorvan/data/lang/deutsch\.lng\] has a bad value for %s: \[%s\].*skipped" %
                        (key, value), out) is not None,
              "... its log names the downloaded file, %s and [%s] as skipped" % (key, value), out[-800:])

    # A file of that name that is no file to read (here a link to a folder),
    # and a language whose file is gone: English, told on the console.
    def folder_in_place(user_data):
        os.makedirs(os.path.join(user_data, "elsewhere"))
        os.symlink(os.path.join(user_data, "elsewhere"), os.path.join(user_data, "data", "lang", "klingon.lng"))

    for language, prepare, what in [("klingon", folder_in_place, "a language file that cannot be read"),
                                    ("vanished", lambda user_data: None, "a language whose file is gone")]:
        reached, code, out = reaches_top_menu_with_user_language(language, prepare)
        check(reached and code == 0, what + ": the start reaches the top menu, closing ends with 0",
              "%s %s %s" % (reached, code, out[-800:]))
        told = re.search(r"^(The language \[%s\] cannot be loaded, English is used instead|"
                         r"Language file NOT FOUND, can't open file: .*%s\.lng\] switching to default language: "
                         r"english)" % (language, language), out, re.M)
        check(told is not None, "... in English, told on the console", out[-800:])


def check_scenario_match():
    """A scenario named on the command line, played in the window as the host."""
    # A scenario named on the command line: the scenario screen starts it on
    # its first update. The match's loading log (written line by line, while
    # standard output waits in its buffer) ends with its launch; then the
    # match runs in the window, its clock moving on the read-back frames, with
    # the process as the host of its own ports.
    game_port = free_port_run()
    home = tempfile.mkdtemp(prefix="talvor-home-")
    game = subprocess.Popen([TALVOR] + paths() + ["--load-scenario=first_watch", "--resolution=400x300",
                                                  "--use-ports=%d,%d,%d" % (game_port, game_port, game_port + 2)],
                            cwd=home, env=environment(home, without_leak_check()), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    seen = []
    reader = threading.Thread(target=lambda: seen.extend(game.stdout), daemon=True)
    reader.start()
    loading_log = os.path.join(home, ".zorvan", "log.txt")

    def launched():
        return os.path.exists(loading_log) and "Launching the game" in open(loading_log, errors="replace").read()

    deadline = time.time() + 180
    while time.time() < deadline and game.poll() is None and not launched():
        time.sleep(0.2)
    check(launched(), "--load-scenario=first_watch launches the scenario's match",
          open(loading_log, errors="replace").read()[-600:] if os.path.exists(loading_log) else "no loading log")
    deadline_port = time.time() + 10
    while launched() and not port_accepts(game_port + 2) and time.time() < deadline_port and game.poll() is None:
        time.sleep(0.2)
    check(launched() and port_accepts(game_port + 2), "... as the host: its admin status port is open",
          "".join(line for line in list(seen) if "admin" in line.lower())[-600:])
    frames = []
    while launched() and time.time() < deadline and game.poll() is None and len(frames) < 3:
        frame = window_crop("400x300")
        if frame and any(value > 8 for value in frame) and (not frames or frame != frames[-1]):
            frames.append(frame)
        time.sleep(0.5)
    check(len(frames) == 3, "... and it runs: read-back frames, not black, each unlike the one before")
    check(launched() and "???" not in open(loading_log, errors="replace").read(),
          "... its loading lines all in the shipped language, none a missing key's marker")

    # The view opens on the player's start (the pointer stays where it was,
    # off the window's scrolling edges): the ground there is in sight and lit.
    # The fog of war fades in over the match's first moments, which a slow
    # (sanitizer) build draws over many seconds: frames are read until one is
    # lit or the time is up.
    share = lit_share(frames[-1], 400, 300) if frames else 0
    lit_deadline = time.time() + 30
    while frames and share <= 0.5 and time.time() < lit_deadline and game.poll() is None:
        time.sleep(0.5)
        frame = window_crop("400x300")
        if frame:
            share = lit_share(frame, 400, 300)
    check(share > 0.5, "... its view on the lit ground of the player's start (%.0f%% lit)" % (share * 100))
    close_window(game)
    reader.join(timeout=10)
    out = "".join(seen)
    check("Game unique identifier is:" in out and "The host's network interface is not available" not in out,
          "... a match of its own, with no error of the host's set-up", out[-800:])
    check(game.returncode == 0, "... and closing the window ends with 0", "%s %s" % (game.returncode, out[-500:]))


# The groups that need a window run only with --display.
GROUPS = {
    "options": (check_options, False),
    "headless-console": (check_headless_console, False),
    "start-modes": (check_start_modes, False),
    "window-start-modes": (check_window_start_modes, True),
    "settings-without-a-window-key": (check_settings_without_a_window_key, True),
    "crash-reports": (check_crash_reports, False),
    "window": (check_window, True),
    "automatic-test": (check_automatic_test, True),
    "first-menu-frame": (check_first_menu_frame, True),
    "broken-user-language": (check_broken_user_language, True),
    "scenario-match": (check_scenario_match, True),
}
if GROUP not in GROUPS:
    sys.exit("unknown group %s; the groups: %s" % (GROUP, ", ".join(sorted(GROUPS))))
body, needs_display = GROUPS[GROUP]
if needs_display and not WITH_DISPLAY:
    print("skip: %s needs an X display" % GROUP)
else:
    body()

for failure in failures:
    print("FAILED:", failure)
print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
