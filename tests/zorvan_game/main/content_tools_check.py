#!/usr/bin/env python3
"""Runs the game program's content tools as real processes on fixture trees of
our own and checks their output, exit codes and what they leave on disk.

usage: content_tools_check.py TALVOR Z3M2XML SOURCE_DIR GOLDEN_DIR [--display] [--update-golden]

The fixture data folder holds a copy of the shipped tech tree as "fixtree"
with the factions "tech" and "tech2", identical sound files in both, unused
files (one named "-stray.wav"), a link that points out of the tree, and the
shipped tileset; the user-data folder may hold a second copy of the tree.
Without --display only the tools that need no window run.
"""
import concurrent.futures
import io
import os
import re
import resource
import signal
import shutil
import subprocess
import sys
import tempfile
import wave
import zlib

TALVOR, Z3M2XML, SOURCE, GOLDEN_DIR = sys.argv[1:5]
WITH_DISPLAY = "--display" in sys.argv[5:]
UPDATE_GOLDEN = "--update-golden" in sys.argv[5:]
failures = []
SCRATCH = tempfile.mkdtemp(prefix="talvor-content-")


def check(condition, what, detail=""):
    if not condition:
        failures.append(what + ("\n" + detail if detail else ""))
        print("FAIL:", what)
        if detail:
            print(detail)
    else:
        print("ok:  ", what)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def wav(seed):
    """A short mono 8-bit sound of our own; equal seeds give equal bytes."""
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(8000)
        out.writeframes(bytes((seed * 7 + i * 13) % 256 for i in range(400)))
    return buffer.getvalue()


def add_sound(unit_xml, path, section="selection-sounds"):
    text = read(unit_xml).decode()
    marker = "<%s enabled=\"true\">" % section
    assert marker in text, unit_xml
    text = text.replace(marker, marker + "\n            <sound path=\"%s\" />" % path, 1)
    write(unit_xml, text)


def make_tree(target):
    """The shipped tech tree as "fixtree", factions "tech" and "tech2"."""
    shutil.copytree(os.path.join(SOURCE, "techs", "emberfield"), target)
    os.rename(os.path.join(target, "emberfield.xml"), os.path.join(target, "fixtree.xml"))
    lang = os.path.join(target, "lang")
    os.rename(os.path.join(lang, "emberfield_english.lng"), os.path.join(lang, "fixtree_english.lng"))
    for old, new in (("highguard", "tech"), ("marshfolk", "tech2")):
        folder = os.path.join(target, "factions", new)
        os.rename(os.path.join(target, "factions", old), folder)
        os.rename(os.path.join(folder, old + ".xml"), os.path.join(folder, new + ".xml"))
    delver = os.path.join(target, "factions", "tech", "units", "delver")
    forager = os.path.join(target, "factions", "tech2", "units", "forager")
    # One sound three times in both factions, twice in one unit that names
    # both copies; that unit also names a longer path that ends like one.
    write(os.path.join(delver, "sounds", "alarm.wav"), wav(1))
    write(os.path.join(delver, "extra", "alarm.wav"), wav(1))
    write(os.path.join(forager, "sounds", "alarm.wav"), wav(1))
    write(os.path.join(delver, "loud", "sounds", "alarm.wav"), wav(2))
    add_sound(os.path.join(delver, "delver.xml"), "sounds/alarm.wav")
    add_sound(os.path.join(delver, "delver.xml"), "extra/alarm.wav", "command-sounds")
    add_sound(os.path.join(delver, "delver.xml"), "loud/sounds/alarm.wav", "command-sounds")
    add_sound(os.path.join(forager, "forager.xml"), "sounds/alarm.wav")
    write(os.path.join(delver, "images", "unused.tga"), b"unused image of tech")
    write(os.path.join(delver, "-stray.wav"), wav(3))
    write(os.path.join(forager, "images", "unused2.tga"), b"unused image of tech2")
    write(os.path.join(target, "lang", "notes.txt"), b"language files are never unused")


class Fixture:
    """A data folder and a home with the user-data folder, made afresh."""

    def __init__(self, name, user_copy=True, settings="", window=True):
        self.window = window
        self.root = os.path.join(SCRATCH, name)
        self.data = os.path.join(self.root, "data-root")
        self.home = os.path.join(self.root, "home")
        self.user = os.path.join(self.home, ".zorvan")
        self.outside = os.path.join(self.root, "outside")
        os.makedirs(self.data)
        os.symlink(os.path.join(SOURCE, "data"), os.path.join(self.data, "data"))
        os.symlink(os.path.join(SOURCE, "maps"), os.path.join(self.data, "maps"))
        self.tree = os.path.join(self.data, "techs", "fixtree")
        make_tree(self.tree)
        write(os.path.join(self.outside, "secret.wav"), wav(9))
        os.symlink(os.path.join(self.outside, "secret.wav"),
                   os.path.join(self.tree, "factions", "tech", "units", "delver", "outside.wav"))
        self.tileset = os.path.join(self.data, "tilesets", "fenland")
        shutil.copytree(os.path.join(SOURCE, "tilesets", "fenland"), self.tileset)
        write(os.path.join(self.tileset, "textures", "stray.png"), b"not used by the tileset")
        write(os.path.join(self.tileset, "lang", "fenland_extra.lng"), b"x=y\n")
        os.symlink(os.path.join(self.outside, "secret.wav"), os.path.join(self.tileset, "sounds", "outside.wav"))
        write(os.path.join(self.data, "scenarios", "good", "good.xml"),
              '<?xml version="1.0"?>\n<scenario>\n    <tech-tree value="fixtree" />\n</scenario>\n')
        write(os.path.join(self.data, "scenarios", "evil", "evil.xml"),
              '<?xml version="1.0"?>\n<scenario>\n    <tech-tree value="../../techs/fixtree" />\n</scenario>\n')
        self.user_tree = os.path.join(self.user, "techs", "fixtree")
        if user_copy:
            make_tree(self.user_tree)
            write(os.path.join(self.user_tree, "factions", "tech", "extra.txt"), b"only in the user copy")
        write(os.path.join(self.user, "zorvanuser.ini"), settings)

    def run(self, arguments, timeout=180, file_size_limit=None):
        env = dict(os.environ)
        env["HOME"] = self.home
        env["ALSOFT_DRIVERS"] = "null"
        env["SDL_AUDIODRIVER"] = "dummy"
        env.pop("ZORVAN_TEST_HOOK", None)
        if not WITH_DISPLAY or not self.window:
            env.pop("DISPLAY", None)
            env["SDL_VIDEODRIVER"] = "dummy"
        elif "ASAN_OPTIONS" in env:
            # The software GL driver keeps small allocations of its own that
            # the leak check finds only once the driver is unloaded, when their
            # stacks no longer name any module, so no suppression can match
            # them; the windowed tool runs are checked for everything else.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        args = [TALVOR, "--ini-path=" + os.path.join(SOURCE, "data") + "/", "--data-path=" + self.data + "/"]
        def limit_file_size():
            # Writes beyond the limit fail (EFBIG) instead of ending the process.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        done = subprocess.run(args + arguments, cwd=self.home, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout,
                              preexec_fn=limit_file_size if file_size_limit else None)
        out = done.stdout.decode("utf-8", "replace")
        err = done.stderr.decode("utf-8", "replace")
        return done.returncode, out, err

    def shown(self, text):
        """The output with the fixture's folders in placeholder form."""
        return text.replace(self.data, "<data>").replace(self.home, "<home>").replace(self.outside, "<outside>")

    def relative(self, path):
        return os.path.relpath(path, self.root)


def golden(name, text):
    path = os.path.join(GOLDEN_DIR, name + ".golden")
    if UPDATE_GOLDEN:
        write(path, text)
        return
    expected = read(path).decode() if os.path.exists(path) else "<no golden file " + path + ">"
    detail = ""
    if text != expected:
        import difflib
        detail = "".join(difflib.unified_diff(expected.splitlines(True), text.splitlines(True), "golden", "output"))
    check(text == expected, "the output of " + name + " is the golden one", detail[:6000])


def tool_output(out):
    """What a tool printed, from its start banner on (the program's start-up lines before it vary)."""
    for banner in ("====== Started", ):
        at = out.find(banner)
        if at >= 0:
            return out[at:]
    return out


# ---- Checksums, compared with zlib ----

def file_sum(path):
    data = read(path)
    if path.endswith(".xml"):
        data = re.sub(rb"<!--.*?-->", b"", data, flags=re.S)
        data = bytes(b for b in data if b not in b" \t\r\n")
    return zlib.crc32(os.path.basename(path).encode() + data)


def tree_sum(roots, ending):
    total = 0
    for root in roots:
        for folder, folders, files in os.walk(root):
            folders[:] = [f for f in folders if not f.startswith(".")]
            for name in files:
                path = os.path.join(folder, name)
                if name.startswith(".") or not name.endswith(ending) or not os.path.isfile(path):
                    continue
                total = (total + file_sum(path)) % 2**32
    return total


def checksum_cases():
    fixture = Fixture("checksums", window=False)
    code, out, err = fixture.run(["--show-techtree-crc=fixtree"])
    expected = tree_sum([fixture.tree, fixture.user_tree], ".xml")
    check(code == 0 and "CRC value for techtree [fixtree] is [%u]\n" % expected in out,
          "the tech-tree checksum is zlib's sum over both copies' XML files", out[-300:] + err[-300:])
    code, out, _ = fixture.run(["--show-tileset-crc=fenland"])
    check(code == 0 and "CRC value for tileset [fenland] is [%u]\n" % tree_sum([fixture.tileset], ".xml") in out,
          "the tileset checksum is zlib's sum", out[-300:])
    map_file = os.path.join(fixture.data, "maps", "twin_fords.qvm")
    code, out, _ = fixture.run(["--show-map-crc=twin_fords"])
    check(code == 0 and "CRC value for map [twin_fords] file [%s] is [%u]\n" % (map_file, file_sum(map_file)) in out,
          "the map checksum is zlib's CRC of its name and bytes", out[-300:])
    sounds = os.path.join(fixture.tree, "factions")
    code, out, _ = fixture.run(["--show-path-crc=" + sounds + "=.wav"])
    check(code == 0 and "CRC value for path [%s] filter [.wav] is [%u]\n" % (sounds, tree_sum([sounds], ".wav")) in out,
          "the path checksum is zlib's sum of the filtered files", out[-300:])
    code, out, _ = fixture.run(["--show-techtree-crc=fixtree", "--show-map-crc=twin_fords"])
    check(code == 0 and "CRC value for map" in out and "techtree" not in out, "the map option goes first")
    missing = os.path.join(fixture.root, "no-such-folder")
    code, out, err = fixture.run(["--show-path-crc=" + missing + "=.xml"])
    check(code == 0 and "CRC value for path [%s] filter [.xml] is [0]\n" % missing in out and missing in err,
          "a missing path sums to 0 with exit code 0, and standard error says why", out[-300:] + err)
    for arguments, expected, code_expected in [
        (["--show-techtree-crc=nosuch"], "Techtree [nosuch] was NOT FOUND\n", 1),
        (["--show-tileset-crc=fixtree"], "Tileset [fixtree] was NOT FOUND\n", 1),
        (["--show-scenario-crc"],
         "\nInvalid missing scenario specified on commandline [--show-scenario-crc] value [(null)]\n\n", 1),
        (["--show-map-crc=nosuch"], "Map [nosuch] was NOT FOUND\n", 1),
        (["--show-path-crc"],
         "\nInvalid missing path and filter specified on commandline [--show-path-crc] value [(null)]\n\n"
         "\nInvalid missing filter specified on commandline [--show-path-crc] value [(null)]\n\n", 1),
        (["--show-path-crc=" + sounds],
         "\nInvalid missing filter specified on commandline [--show-path-crc=%s] value [(null)]\n\n" % sounds, 1),
    ]:
        code, out, _ = fixture.run(arguments)
        check(code == code_expected and out.endswith(expected), " ".join(arguments) + " ends with its message",
              repr(out[-300:]))


# ---- Tech-tree validation ----

def files_below(folder):
    found = set()
    for base, folders, files in os.walk(folder):
        for name in files + [f for f in folders if os.path.islink(os.path.join(base, f))]:
            found.add(os.path.relpath(os.path.join(base, name), folder))
    return found


def validation_cases():
    fixture = Fixture("factions")
    before = files_below(fixture.tree)
    code, out, err = fixture.run(["--validate-factions=tech=purgeunused"])
    check(code == 0, "--validate-factions ends with 0", err[-500:])
    golden("validate_factions_purge", fixture.shown(tool_output(out)))
    gone = before - files_below(fixture.tree)
    check(gone == {"factions/tech/units/delver/images/unused.tga", "factions/tech/units/delver/-stray.wav",
                   "factions/tech/units/delver/outside.wav"},
          "the purge of faction tech deletes its unused files only, none of tech2's", str(sorted(gone)))
    check(os.path.isfile(os.path.join(fixture.outside, "secret.wav")), "the linked file outside the tree stays")
    reports = fixture.shown(out).split("\nChecking techPath [")[1:]
    check(len(reports) == 2 and reports[0].startswith("<data>/") and "<home>" not in reports[0] and
          reports[1].startswith("<home>/") and "<data>" not in reports[1],
          "each copy's report lists the files of its own copy only")

    fixture = Fixture("techtrees")
    before = files_below(fixture.tree)
    user_before = files_below(fixture.user_tree)
    code, out, err = fixture.run(["--validate-techtrees=fixtree=purgeunused"])
    check(code == 0, "--validate-techtrees ends with 0", err[-500:])
    golden("validate_techtrees_purge", fixture.shown(tool_output(out)))
    gone = before - files_below(fixture.tree)
    check(gone == {"factions/tech/units/delver/images/unused.tga", "factions/tech/units/delver/-stray.wav",
                   "factions/tech/units/delver/outside.wav", "factions/tech2/units/forager/images/unused2.tga"},
          "the purge deletes the unused files of both factions", str(sorted(gone)))
    user_gone = user_before - files_below(fixture.user_tree)
    check(user_gone == {"factions/tech/units/delver/images/unused.tga", "factions/tech/units/delver/-stray.wav",
                        "factions/tech2/units/forager/images/unused2.tga", "factions/tech/extra.txt"},
          "the user-data copy loses only its own unused files, in its own report", str(sorted(user_gone)))
    check(os.path.isfile(os.path.join(fixture.outside, "secret.wav")), "the link's target outside the tree stays")

    fixture = Fixture("filterless")
    code, out, _ = fixture.run(["--validate-techtrees=nosuch"])
    check(code == 0 and tool_output(out) ==
          "====== Started Validation ======\nFiltering techtrees and only looking for the following:\nnosuch\n"
          "\n---------------- Loading factions inside world ----------------\n====== Finished Validation ======\n",
          "a tech-tree filter naming nothing prints only the banners", repr(tool_output(out)))
    code, out, _ = fixture.run(["--validate-factions="])
    check(code == 0 and "Checking techPath" in out and "Using faction" not in out and "Found techtree" not in out,
          "an empty faction filter chooses no faction and loads nothing", tool_output(out)[-600:])


def merge_cases():
    fixture = Fixture("merge", user_copy=False)
    delver = os.path.join(fixture.tree, "factions", "tech", "units", "delver")
    forager = os.path.join(fixture.tree, "factions", "tech2", "units", "forager")
    code, out, err = fixture.run(["--validate-techtrees=fixtree=purgeduplicates"])
    check(code == 0, "the plain merge ends with 0", err[-500:])
    golden("validate_techtrees_merge", fixture.shown(tool_output(out)))
    target = os.path.join(fixture.tree, "commondata", "sounds", "alarm.wav")
    check(os.path.isfile(target) and read(target) == wav(1), "the first copy moved into common data")
    check(not os.path.exists(os.path.join(delver, "sounds", "alarm.wav")) and
          not os.path.exists(os.path.join(delver, "extra", "alarm.wav")) and
          not os.path.exists(os.path.join(forager, "sounds", "alarm.wav")), "the copies are gone from the factions")
    text = read(os.path.join(delver, "delver.xml")).decode()
    check(text.count('"$COMMONDATAPATH/sounds/alarm.wav"') == 2 and '"loud/sounds/alarm.wav"' in text and
          '"sounds/alarm.wav"' not in text and '"extra/alarm.wav"' not in text,
          "both texts of the one parent point at the moved file; the longer name stays", text[:1500])
    check('"$COMMONDATAPATH/sounds/alarm.wav"' in read(os.path.join(forager, "forager.xml")).decode(),
          "the other faction's reference points at the moved file")
    code, out, _ = fixture.run(["--validate-techtrees=fixtree"])
    check(code == 0 and "Validation found NO ERRORS for techPath" in out and "alarm.wav" not in out,
          "the merged tree validates without errors or duplicates of the sound", tool_output(out)[-2000:])

    # A file already at the target is never overwritten, and nothing moves.
    fixture = Fixture("merge-target", user_copy=False)
    occupied = os.path.join(fixture.tree, "commondata", "sounds", "alarm.wav")
    write(occupied, wav(5))
    before = {p: read(os.path.join(fixture.tree, p)) for p in files_below(fixture.tree)
              if not os.path.islink(os.path.join(fixture.tree, p))}
    code, out, _ = fixture.run(["--validate-techtrees=fixtree=purgeduplicates"])
    check(code == 0 and "****ERROR**** detected while validating the techName: fixtree" in out and
          "Could not rename [" in out, "a merge onto an existing file fails with the rename error", out[-1500:])
    after = {p: read(os.path.join(fixture.tree, p)) for p in files_below(fixture.tree)
             if not os.path.islink(os.path.join(fixture.tree, p))}
    check(before == after, "the failed merge changed no file")


def git(folder, *arguments):
    return subprocess.run(["git", "-C", folder] + list(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True, env=dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t",
                                                 GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@t")).stdout.decode()


def git_cases():
    fixture = Fixture("git", user_copy=False)
    os.remove(os.path.join(fixture.tree, "factions", "tech", "units", "delver", "outside.wav"))
    git(fixture.tree, "init", "-q")
    git(fixture.tree, "add", "-A")
    git(fixture.tree, "commit", "-q", "-m", "fixture")
    code, out, err = fixture.run(["--validate-techtrees=fixtree=purgeunused=purgeduplicates=gitdelete"])
    check(code == 0, "the git merge ends with 0", err[-500:])
    golden("validate_techtrees_git", fixture.shown(tool_output(out)))
    status = sorted(git(fixture.tree, "status", "--porcelain", "--untracked-files=all").splitlines())
    check(status == sorted([
        "D  factions/tech/units/delver/sounds/alarm.wav",
        "D  factions/tech/units/delver/extra/alarm.wav",
        "D  factions/tech2/units/forager/sounds/alarm.wav",
        "D  factions/tech/units/delver/-stray.wav",
        "D  factions/tech/units/delver/images/unused.tga",
        "D  factions/tech2/units/forager/images/unused2.tga",
        " M factions/tech/units/delver/delver.xml",
        " M factions/tech2/units/forager/forager.xml",
        "?? commondata/sounds/alarm.wav",
    ]), "git status shows exactly the removals, the rewrites and the new common file", "\n".join(status))


def broken_content_ends_the_tool(fixture, arguments, reason, what):
    """A tool run on broken content prints its error and ends with 1; it never
    waits behind a message box for someone to close it."""
    try:
        code, out, err = fixture.run(arguments, timeout=120)
    except subprocess.TimeoutExpired:
        check(False, what + ": the tool ends by itself (it waited, likely behind a box)")
        return
    check(code == 1, what + ": the tool ends with 1", str(code) + err[-800:])
    check(reason in err and "Unknown C++ exception" not in out + err and "report this bug" not in out + err,
          what + ": its error is printed once, without a crash report", out[-800:] + err[-800:])


def tileset_cases():
    fixture = Fixture("tileset", user_copy=False)
    before = files_below(fixture.tileset)
    code, out, err = fixture.run(["--validate-tileset=fenland=purgeunused"])
    check(code == 0, "--validate-tileset ends with 0", err[-500:])
    golden("validate_tileset_purge", fixture.shown(tool_output(out)))
    gone = before - files_below(fixture.tileset)
    check(gone == {"textures/stray.png", "sounds/outside.wav"},
          "the tileset purge deletes the stray file and the link only", str(sorted(gone)))
    check(os.path.isfile(os.path.join(fixture.outside, "secret.wav")), "the link's target stays")
    code, out, _ = fixture.run(["--validate-tileset"])
    check(code == 0 and tool_output(out).endswith("\nInvalid missing tileset specified on commandline\n\n"),
          "--validate-tileset without a name prints the usage line", repr(out[-200:]))
    code, out, _ = fixture.run(["--validate-tileset=nosuch"])
    check(code == 0 and "*ERROR The specified tileset [nosuch] was NOT FOUND!\n" in out, "an unknown tileset")
    cut = os.path.join(fixture.data, "tilesets", "cutfen")
    shutil.copytree(fixture.tileset, cut, symlinks=True)
    definition = read(os.path.join(cut, "fenland.xml"))
    os.remove(os.path.join(cut, "fenland.xml"))
    write(os.path.join(cut, "cutfen.xml"), definition[:len(definition) // 2])
    broken_content_ends_the_tool(fixture, ["--validate-tileset=cutfen"], "cutfen.xml", "a cut tileset definition")


def scenario_cases():
    fixture = Fixture("scenario", user_copy=False)
    before = files_below(fixture.tree)
    code, out, err = fixture.run(["--validate-scenario=evil=purgeunused"])
    check(code == 0 and "Checking techPath" not in out and "../../techs/fixtree" in err,
          "a scenario whose tech tree is no plain name is refused on standard error", out[-800:] + err[-500:])
    check(files_below(fixture.tree) == before, "... and nothing is purged through it")
    code, out, err = fixture.run(["--validate-scenario=good"])
    check(code == 0, "--validate-scenario ends with 0", err[-500:])
    golden("validate_scenario", fixture.shown(tool_output(out)))
    code, out, _ = fixture.run(["--validate-scenario=nosuch"])
    check("\nWARNING, the scenario [nosuch] was NOT FOUND!\n" in out, "an unknown scenario is reported")
    write(os.path.join(fixture.data, "tutorials", "lesson", "lesson.xml"),
          '<?xml version="1.0"?>\n<scenario>\n    <tech-tree value="fixtree" />\n</scenario>\n')
    code, out, err = fixture.run(["--validate-scenario=lesson"])
    check(code == 0 and "Found Scenario [lesson] with techtree [fixtree] validating..." in out
          and "NOT FOUND" not in out, "a tutorial is validated as a scenario", out[-800:] + err[-500:])
    write(os.path.join(fixture.data, "scenarios", "treeless", "treeless.xml"),
          '<?xml version="1.0"?>\n<scenario>\n    <players />\n</scenario>\n')
    broken_content_ends_the_tool(fixture, ["--validate-scenario=treeless"], "tech-tree",
                                 "a scenario without a tech tree")
    write(os.path.join(fixture.data, "scenarios", "cut", "cut.xml"),
          '<?xml version="1.0"?>\n<scenario>\n    <tech-tree value="fixtr')
    broken_content_ends_the_tool(fixture, ["--validate-scenario=cut"], "cut.xml", "a scenario of cut XML")


def translation_cases():
    fixture = Fixture("translate")
    # The user-data copy's language folder cannot be made: its file fails.
    shutil.rmtree(os.path.join(fixture.user_tree, "lang"))
    write(os.path.join(fixture.user_tree, "lang"), b"a file where the folder should be")
    code, out, err = fixture.run(["--translate-techtrees=fixtree"])
    check(code == 0, "--translate-techtrees ends with 0", err[-500:])
    golden("translate_techtrees", fixture.shown(out[out.find("====== Started"):]))
    made = os.path.join(fixture.tree, "lang", "fixtree_default.lng")
    text = read(made).decode() if os.path.exists(made) else ""
    golden("fixtree_default.lng", text)
    import xml.etree.ElementTree as ElementTree
    tree = ElementTree.parse(os.path.join(fixture.tree, "fixtree.xml")).getroot()
    for kind, key in (("armor-type", "ArmorTypeName_"), ("attack-type", "AttackTypeName_")):
        names = [node.get("name") for node in tree.iter(kind)]
        lines = [line for line in text.splitlines() if line.startswith(key)]
        check(lines == ["%s%s=%s" % (key, name, name.replace("_", " ")) for name in names],
              "the file lists every %s of the tree's XML in order" % kind, "\n".join(lines))
    check("TechTreeName=fixtree\n" in text and "FactionName_tech=tech\n" in text and
          "FactionName_tech2=tech2\n" in text, "the tree and both factions are named")
    check("Could not write the techtree translation file [%s/lang/fixtree_default.lng]" % fixture.user_tree in err,
          "a file that cannot be written is named on standard error", err[-500:])
    check(sorted(os.listdir(os.path.join(fixture.tree, "lang"))) ==
          ["fixtree_default.lng", "fixtree_english.lng", "notes.txt"], "no temporary file is left beside the file")
    stamp = os.stat(made).st_mtime_ns
    code, out, _ = fixture.run(["--translate-techtrees=fixtree"])
    check(code == 0 and ("\n** Cannot product techtree translation file [%s] for techPath [%s/techs/] techName "
                         "[fixtree] because the file already exists!\n" % (made, fixture.data)) in out and
          os.stat(made).st_mtime_ns == stamp and read(made).decode() == text,
          "a second run leaves the file as it was and says so", out[-600:])


ARCHIVE_SETTINGS = ("FileArchiveExtension=.7z\nFileArchiveCompressCommand=7z\n"
                    "FileArchiveCompressCommandParameters=a -bd -bso0 {archivename} {archivefiles}\n"
                    "FileArchiveCompressCommandSuccessResult=0\n")
SECRET_SETTINGS = "IRCPassword=hunter2\nTranslationGetURLPassword=sesame\nIRCNick=visible\n"


def settings_cases():
    fixture = Fixture("settings", user_copy=False, settings=SECRET_SETTINGS, window=False)
    code, out, _ = fixture.run(["--show-ini-settings"])
    check(code == 0 and "hunter2" not in out and "sesame" not in out, "no password is ever printed")
    check(re.search(r"\nProperty Name \[IRCPassword\]\t+Value \[\*\*\*\*\*\]\n", out) is not None and
          re.search(r"\nProperty Name \[IRCNick\]\t+Value \[visible\]\n", out) is not None and
          "\n\nMain key binding settings report\n====================================\n" in out,
          "the password is masked, other user settings are shown, then the key bindings", out[-400:])
    code, out, _ = fixture.run(["--show-ini-settings= ScreenWidth , Lang "])
    check(code == 0 and out.endswith(
        "Filtering properties and only looking for the following:\nScreenWidth\nLang\n"
        "\nMain settings report\n====================\n"
        "Property Name [Lang]\t\tValue [english]\nProperty Name [ScreenWidth]\tValue [1024]\n"
        "\n\nMain key binding settings report\n====================================\n"),
        "a filter of two names shows those two settings in columns and no key binding", repr(out[-400:]))


def list_cases():
    fixture = Fixture("lists", settings=ARCHIVE_SETTINGS, window=False)
    maps = sorted({os.path.splitext(n)[0] for n in os.listdir(os.path.join(SOURCE, "maps"))
                   if n.endswith((".qvm", ".xqm"))})
    code, out, _ = fixture.run(["--list-maps"])
    check(code == 0 and out.endswith("Maps found:\n" + "=" * 43 + "\n" + "".join(m + "\n" for m in maps) +
                                     "=" * 43 + "\nTotal: %d\n" % len(maps)), "--list-maps lists every map",
          repr(out[-400:]))
    code, out, _ = fixture.run(["--list-maps=twin*"])
    check(code == 0 and out.endswith("Using filter for maps list [twin*]\nMaps found:\n" + "=" * 43 +
                                     "\ntwin_fords\n" + "=" * 43 + "\nTotal: 1\n"), "a prefix filter", repr(out[-300:]))
    code, out, _ = fixture.run(["--list-techtrees=showfactions"])
    check(code == 0 and out.endswith(
        "Using special command for techtree list [showfactions]\nTechtrees found:\n" + "=" * 43 +
        "\nfixtree\n--> Factions:\n--> tech\n--> tech2\n--> Total Factions: 2\n" + "=" * 43 +
        "\nTotal Techtrees: 1\n"), "--list-techtrees=showfactions names each tree once with its factions",
        repr(out[-400:]))
    code, out, _ = fixture.run(["--list-techtrees"])
    check(code == 0 and out.endswith("\nfixtree\nfixtree\n" + "=" * 43 + "\nTotal Techtrees: 1\n"),
          "without showfactions a tree with two copies prints twice", repr(out[-300:]))
    code, out, err = fixture.run(["--list-techtrees=bogus"])
    check(code != 0 and "unknown command for techtreelist [bogus]" in out + err, "an unknown list command fails")

    # Download archives: a user-data tileset whose name a shell would read as
    # two commands reaches 7z as one argument.
    odd = os.path.join(fixture.user, "tilesets", "-fen;touch PWNED")
    os.makedirs(odd)
    write(os.path.join(odd, "-fen;touch PWNED.xml"), b"<tileset/>\n")
    code, out, err = fixture.run(["--create-data-archives=all"])
    check(code == 0, "--create-data-archives=all ends with 0", out[-800:] + err[-500:])
    golden("create_data_archives", re.sub(r"\d+\.\d\dMB", "<size>MB", fixture.shown(out[out.find("Techtrees found"):])))
    for archive in (fixture.user_tree + ".7z", odd + ".7z"):
        tested = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(tested.returncode == 0 and b"Everything is Ok" in tested.stdout, "7z t accepts " + archive,
              tested.stdout.decode()[-400:])
    check(not any("PWNED" == n for _, _, files in os.walk(fixture.root) for n in files),
          "no shell ran a part of the name")
    check(not os.path.exists(fixture.tree + ".7z"), "the data folder's tree was skipped")
    code, out, _ = fixture.run(["--list-tilesets"])
    check(code == 0 and re.search(r"\n-fen;touch PWNED \[download archive \d+\.\d\dMB\]\nfenland\n", out) is not None,
          "--list-tilesets shows the archive", out[-300:])
    # A user-data scenario is packed, as a host's file server offers it, with
    # its own folder inside; the data folder's scenarios are skipped.
    scenario = os.path.join(fixture.user, "scenarios", "net_pack")
    write(os.path.join(scenario, "net_pack.xml"), b"<scenario/>\n")
    code, out, err = fixture.run(["--create-data-archives=scenarios"])
    check(code == 0 and "Scenarios found:" in out and "Skipping scenario data: [" in out,
          "--create-data-archives=scenarios ends with 0", out[-800:] + err[-500:])
    listed = subprocess.run(["7z", "l", "-slt", scenario + ".7z"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(listed.returncode == 0 and b"Path = net_pack/net_pack.xml" in listed.stdout,
          "the scenario's archive holds its folder", listed.stdout.decode()[-400:])
    check(not os.path.exists(os.path.join(fixture.data, "scenarios", "good.7z")), "the data folder's scenario was skipped")
    code, out, _ = fixture.run(["--create-data-archives=maps"])
    check(code == 1 and out.endswith("Compress item [maps] is not valid!\n"), "an unknown item ends with 1")
    code, out, _ = fixture.run(["--create-data-archives"])
    check(code == 1 and "\nInvalid missing map specified on commandline [--create-data-archives] value []\n\n" in out,
          "no item ends with 1")


def model_xml(path, name):
    out = os.path.join(SCRATCH, name + ".xml")
    subprocess.run([Z3M2XML, path, out], check=True, stdout=subprocess.DEVNULL)
    return read(out)


def model_cases():
    fixture = Fixture("models", user_copy=False, settings="PlayerId=model-test\n")
    shipped = os.path.join(SOURCE, "techs", "emberfield", "factions", "highguard", "units", "delver", "models")
    folder = os.path.join(fixture.root, "models")
    os.makedirs(os.path.join(folder, "deeper"))
    for name in ("stop.z3m", "move.z3m", "skin.tga"):
        shutil.copy(os.path.join(shipped, name), os.path.join(folder, name))
    shutil.copy(os.path.join(shipped, "skin.tga"), os.path.join(folder, "deeper", "skin.tga"))
    shutil.copy(os.path.join(shipped, "work.z3m"), os.path.join(folder, "deeper", "work.z3m"))
    write(os.path.join(folder, "broken.z3m"), b"Z3M\x04 not a model")
    before = {name: model_xml(os.path.join(folder, name), "before-" + name.replace("/", "-"))
              for name in ("stop.z3m", "move.z3m", "deeper/work.z3m")}
    code, out, err = fixture.run(["--convert-models=" + folder])
    check(code == 0, "--convert-models ends with 0", out[-800:] + err[-500:])
    loads = re.findall(r"About to load model \[(.*)\] \[(\d+) of (\d+)\]\n", out)
    check([(number, total) for _, number, total in loads] == [("0", "4"), ("1", "4"), ("2", "4"), ("3", "4")],
          "four models are converted, counted from 0", out[-1500:])
    check(re.search(r"ERROR loading model \[%s\] message \[" % re.escape(os.path.join(folder, "broken.z3m")), out)
          is not None, "the broken model is reported and skipped")
    for name, xml in before.items():
        check(model_xml(os.path.join(folder, name), "after-" + name.replace("/", "-")) == xml,
              "z3m2xml of %s is the same before and after its conversion" % name)
    check(sorted(os.listdir(folder)) == ["broken.z3m", "deeper", "move.z3m", "skin.tga", "stop.z3m"],
          "no temporary file is left", str(os.listdir(folder)))

    # A save that cannot be written whole keeps the model as it was.
    model = os.path.join(folder, "stop.z3m")
    original = read(model)
    code, out, err = fixture.run(["--convert-models=" + model], file_size_limit=len(original) // 2)
    check(code == 0 and "ERROR loading model [%s] message [Error writing model file [%scvt]" % (model, model) in out,
          "a save that fails half-way is reported",
          out[-800:] + err[-300:])
    check(read(model) == original and sorted(os.listdir(folder)) == ["broken.z3m", "deeper", "move.z3m",
                                                                     "skin.tga", "stop.z3m"],
          "... and leaves the original whole, with no temporary file")
    code, out, _ = fixture.run(["--convert-models"])
    usage = "\nInvalid model specified on commandline [--convert-models] texture [(null)]\n\n\ntalvor, usage"
    check(code == 1 and usage in out,
          "--convert-models without a path ends with 1", out[:300])


def texture_names(path, name):
    return re.findall(rb'<Texture name="([^"]*)"', model_xml(path, name))


def shared_texture_cases():
    """Two models of a unit share one texture: converting one to PNG keeps the
    original for the other; converting the folder removes it."""
    fixture = Fixture("shared-texture", user_copy=False, settings="PlayerId=model-test\n")
    shipped = os.path.join(SOURCE, "techs", "emberfield", "factions", "highguard", "units", "delver", "models")

    def unit_models(unit):
        folder = os.path.join(fixture.root, unit, "models")
        os.makedirs(folder)
        for name in ("stop.z3m", "move.z3m", "skin.tga"):
            shutil.copy(os.path.join(shipped, name), os.path.join(folder, name))
        return folder

    folder = unit_models("one")
    check(texture_names(os.path.join(folder, "move.z3m"), "shared-move") == [b"skin.tga"] * 2,
          "both models name skin.tga")
    code, out, err = fixture.run(["--convert-models=" + os.path.join(folder, "stop.z3m") + "=png"])
    check(code == 0, "converting one model to png ends with 0", out[-800:] + err[-500:])
    check(set(texture_names(os.path.join(folder, "stop.z3m"), "shared-stop")) == {b"skin.png"},
          "the converted model names skin.png")
    check(set(texture_names(os.path.join(folder, "move.z3m"), "shared-move-after")) == {b"skin.tga"}
          and os.path.exists(os.path.join(folder, "skin.tga")),
          "the model left in place keeps its skin.tga", str(sorted(os.listdir(folder))))
    kept = "Texture [%s] is kept: the model [%s] still names it\n" % (os.path.join(folder, "skin.tga"),
                                                                    os.path.join(folder, "move.z3m"))
    check(kept in out, "the tool says which model keeps the texture", out[-800:])
    check(sorted(os.listdir(folder)) == ["move.z3m", "skin.png", "skin.tga", "stop.z3m"], "nothing else is left",
          str(sorted(os.listdir(folder))))
    # The other model, converted in a later run, takes that run's PNG.
    code, out, err = fixture.run(["--convert-models=" + os.path.join(folder, "move.z3m") + "=png"])
    names = texture_names(os.path.join(folder, "move.z3m"), "shared-move-converted")
    check(code == 0 and set(names) == {b"skin.png"}, "the other model converted later names skin.png",
          str(names) + out[-800:] + err[-500:])
    check(sorted(os.listdir(folder)) == ["move.z3m", "skin.png", "stop.z3m"] and "is kept" not in out,
          "... and then the original goes", str(sorted(os.listdir(folder))) + out[-800:])

    folder = unit_models("both")
    code, out, err = fixture.run(["--convert-models=" + folder + "=png"])
    check(code == 0, "converting the folder to png ends with 0", out[-800:] + err[-500:])
    for name in ("stop.z3m", "move.z3m"):
        names = texture_names(os.path.join(folder, name), "both-" + name)
        check(set(names) == {b"skin.png"}, "%s of the converted folder names skin.png" % name, str(names))
    check(sorted(os.listdir(folder)) == ["move.z3m", "skin.png", "stop.z3m"] and "is kept" not in out,
          "with every model converted the original goes", str(sorted(os.listdir(folder))) + out[-800:])


# Each group works on fixtures of its own, so the groups run side by side:
# most of a run's time is the program's start.
groups = [checksum_cases, settings_cases, list_cases]
if WITH_DISPLAY:
    groups = [validation_cases, merge_cases, git_cases, model_cases, shared_texture_cases, translation_cases,
              tileset_cases, scenario_cases] + groups
else:
    print("skipped: the window tools (no display)")
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    for finished in [pool.submit(group) for group in groups]:
        finished.result()

if failures:
    print("\n%d check(s) failed" % len(failures))
    sys.exit(1)
shutil.rmtree(SCRATCH, ignore_errors=True)
print("all checks passed")
