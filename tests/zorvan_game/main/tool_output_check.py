#!/usr/bin/env python3
"""Runs command-line tools of the game program as real processes and checks
what they print, their exit codes and what they leave on disk: the OpenGL
report against glxinfo, a model converted without its texture file against
z3m2xml, and the data archive tool without an archive tool set.

usage: tool_output_check.py TALVOR Z3M2XML SOURCE_DIR [--display]

Without --display only the tools that need no window run.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TALVOR, Z3M2XML, SOURCE = sys.argv[1:4]
WITH_DISPLAY = "--display" in sys.argv[4:]
SCRATCH = tempfile.mkdtemp(prefix="talvor-tools-")
failures = []


def check(condition, what, detail=""):
    print(("ok:   " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)
        if detail:
            print(detail)


def run(arguments, home, window, data=SOURCE, timeout=180):
    env = dict(os.environ)
    env["HOME"] = home
    env["ALSOFT_DRIVERS"] = "null"
    env["SDL_AUDIODRIVER"] = "dummy"
    env.pop("ZORVAN_TEST_HOOK", None)
    if not window:
        env.pop("DISPLAY", None)
        env["SDL_VIDEODRIVER"] = "dummy"
    elif "ASAN_OPTIONS" in env:
        # The software GL driver's own blocks are found only once it is
        # unloaded, when no suppression can name them.
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    os.makedirs(os.path.join(home, ".zorvan"), exist_ok=True)
    done = subprocess.run([TALVOR, "--ini-path=" + os.path.join(SOURCE, "data") + "/",
                           "--data-path=" + data + "/"] + arguments, cwd=home, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def folder_listing(root):
    """Every path below root with its size and time, to see that nothing changed."""
    found = []
    for folder, folders, files in os.walk(root):
        for name in sorted(folders + files):
            path = os.path.join(folder, name)
            info = os.lstat(path)
            found.append((os.path.relpath(path, root), info.st_size, info.st_mtime_ns))
    return sorted(found)


def opengl_report():
    home = os.path.join(SCRATCH, "opengl")
    code, out, err = run(["--opengl-info"], home, True)
    check(code == 0, "--opengl-info ends with 0", out[-500:] + err[-500:])
    glx = subprocess.run(["glxinfo", "-l"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
    # The report names the driver as glxinfo's context does.
    for label, pattern in (("Version", r"OpenGL version string: (.*)"),
                           ("Renderer", r"OpenGL renderer string: (.*)"),
                           ("Vendor", r"OpenGL vendor string: (.*)")):
        found = re.search(pattern, glx)
        check(found is not None and "\n   %s: %s\n" % (label, found.group(1).strip()) in out,
              "the report's %s is glxinfo's" % label, out[:600])
    for label, limit in (("Maximum lights", "GL_MAX_LIGHTS"), ("Maximum texture size", "GL_MAX_TEXTURE_SIZE"),
                         ("Texture units", "GL_MAX_TEXTURE_UNITS"),
                         ("Model-view stack depth", "GL_MAX_MODELVIEW_STACK_DEPTH"),
                         ("Projection stack depth", "GL_MAX_PROJECTION_STACK_DEPTH")):
        found = re.search(r"\b%s(?:_ARB)? = (\d+)" % limit, glx)
        check(found is not None and "\n   %s: %s\n" % (label, found.group(1)) in out,
              "the limit %s is glxinfo's %s" % (label, limit), out[:800])
    check(out.startswith("OpenGL information:\n") or "\nOpenGL information:\n" in out, "the report's heading")
    at = out.find("OpenGL extensions:\n")
    check(at >= 0 and "\nPlatform extensions:\n" in out[at:], "both extension lists follow")
    longest = max(len(line) for line in out.splitlines())
    check(longest < 200, "the lists are wrapped (longest line %d)" % longest)
    extensions = set(out[at:].split("Platform extensions:")[0].split()[2:])
    check("GL_ARB_multitexture" in extensions and "GL_ARB_multitexture" in glx,
          "the extension list is the driver's")


def model_without_texture():
    home = os.path.join(SCRATCH, "models")
    shipped = os.path.join(SOURCE, "techs", "emberfield", "factions", "highguard", "units", "delver", "models")
    folder = os.path.join(home, "models")
    os.makedirs(folder)
    model = os.path.join(folder, "stop.z3m")
    shutil.copy(os.path.join(shipped, "stop.z3m"), model)
    before = os.path.join(SCRATCH, "before.xml")
    after = os.path.join(SCRATCH, "after.xml")
    subprocess.run([Z3M2XML, model, before], check=True, stdout=subprocess.DEVNULL)
    names = re.findall(rb'<Texture name="([^"]*)"', open(before, "rb").read())
    check(names and all(names), "the shipped model names its textures", str(names))
    code, out, err = run(["--convert-models=" + model], home, True)
    check(code == 0, "--convert-models of a model without its texture file ends with 0", out[-800:] + err[-300:])
    subprocess.run([Z3M2XML, model, after], check=True, stdout=subprocess.DEVNULL)
    check(open(after, "rb").read() == open(before, "rb").read(),
          "z3m2xml reads the same model back, texture names and all",
          str(re.findall(rb'<Texture name="([^"]*)"', open(after, "rb").read())))


def archives_without_a_tool():
    home = os.path.join(SCRATCH, "archives")
    data = os.path.join(home, "data-root")
    os.makedirs(data)
    for name in ("data", "maps", "techs", "scenarios"):
        os.symlink(os.path.join(SOURCE, name), os.path.join(data, name))
    shutil.copytree(os.path.join(SOURCE, "tilesets"), os.path.join(data, "tilesets"))
    before = folder_listing(data)
    env_home = os.path.join(home, "home")
    code, out, err = run(["--create-data-archives=all,include_main"], env_home, False, data)
    check(code == 1 and "No archive tool is set" in out, "without an archive tool it says so and ends with 1",
          str(code) + out[-600:] + err[-300:])
    check("could not remove" not in out and "Running compression command" not in out, "no folder is aimed at")
    check(folder_listing(data) == before, "the content folders are untouched")


cases = [archives_without_a_tool]
if WITH_DISPLAY:
    cases = [opengl_report, model_without_texture] + cases
else:
    print("skipped: the window tools (no display)")
for case in cases:
    case()
shutil.rmtree(SCRATCH, ignore_errors=True)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
