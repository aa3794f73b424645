#!/usr/bin/env python3
"""Checks that the sources keep to their layers.

check-layers.py [--source DIR] [--graphviz FILE | --no-links] [--report-only]

Fails (exit 1), naming each offending line, on:
  - an #include (in quotes or angle brackets) in src/ of a header of a library that the including
    library may not use, or of a file of ours outside src/;
  - an include of ours not named the house way: a bare or relative name for a file beside the
    includer, a path from src/ for any other (a name that reaches none of ours that way counts only
    when a file of that name is in the tree);
  - a link from one of our targets to one of ours that it may not use (the link graph of a fresh
    configure of DIR, or of FILE as written by `cmake --graphviz`);
  - an include path other than src/ (target_include_directories in src/);
  - a source file under src/ over MAX_LINES lines;
  - a class whose members are defined in more than one .cpp file (besides its header), at any indent.
tools/, bench/ and tests/ are exempt. With --report-only it prints the same and exits 0.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

# Folder -> library (layer), named after its target. The longest matching folder wins.
FOLDERS = {
    "src/platform/leap": "velmo_leap",
    "src/platform/desktop/api": "velmo_desktop_api",
    "src/platform/desktop": "velmo_desktop",
    "src/platform/crypt": "velmo_crypt",
    "src/platform/resources": "velmo_resources",
    "src/platform/net": "velmo_net",
    "src/engine/api": "velmo_engine_api",
    "src/engine": "velmo_engine",
    "src/actions": "velmo_actions",
    "src/effects": "velmo_effects",
    "src/relay": "velmo_relay",
    "src/tutorial/api": "velmo_tutorial_api",
    "src/tutorial/procedural": "velmo_procedural",
    "src/tutorial/logic": "velmo_tutorial_logic",
    "src/tutorial/scene": "velmo_tutorial",
    "src/tutorial/module": "velmo-tutorial",
    "src/tutorial/host": "velmo_tutorial_host",
    "src/app/parts": "velmo_app_parts",
    "src/app/options": "velmo_options",
    "src/app/window": "velmo_window",
    "src/app": "velmo-mouse",
}

# What the tray's libraries may use below them: not the tutorial's scene, which only its module
# carries (the tray opens that at run time, through the tutorial's api and host).
BELOW_APP = ["velmo_leap", "velmo_desktop_api", "velmo_desktop", "velmo_crypt", "velmo_resources", "velmo_net",
             "velmo_engine_api", "velmo_engine", "velmo_actions", "velmo_effects", "velmo_relay",
             "velmo_tutorial_api", "velmo_tutorial_host"]

# Library -> what else it may use. A layer may always use itself.
ALLOWED = {
    "velmo_leap": [],
    "velmo_desktop_api": [],
    "velmo_desktop": ["velmo_desktop_api"],
    "velmo_crypt": [],
    "velmo_resources": [],
    "velmo_net": [],
    "velmo_engine_api": [],
    "velmo_actions": ["velmo_desktop_api", "velmo_crypt", "velmo_engine_api"],
    "velmo_effects": ["velmo_actions", "velmo_desktop_api", "velmo_resources", "velmo_engine_api"],
    "velmo_relay": ["velmo_engine_api", "velmo_net"],
    "velmo_engine": ["velmo_engine_api", "velmo_leap", "velmo_crypt", "velmo_resources"],
    "velmo_tutorial_api": ["velmo_engine_api"],
    "velmo_procedural": [],
    "velmo_tutorial_logic": ["velmo_engine_api"],
    "velmo_tutorial": ["velmo_tutorial_api", "velmo_tutorial_logic", "velmo_procedural", "velmo_engine_api",
                       "velmo_resources"],
    "velmo-tutorial": ["velmo_tutorial", "velmo_tutorial_api", "velmo_tutorial_logic", "velmo_procedural",
                       "velmo_engine_api", "velmo_resources"],
    "velmo_tutorial_host": ["velmo_tutorial_api", "velmo_engine_api"],
    "velmo_app_parts": [lib for lib in BELOW_APP if lib != "velmo_engine"],
    "velmo_options": BELOW_APP + ["velmo_app_parts"],
    "velmo_window": BELOW_APP + ["velmo_app_parts", "velmo_options"],
    # The module: built before the program, which opens it at run time.
    "velmo-mouse": BELOW_APP + ["velmo_app_parts", "velmo_options", "velmo_window", "velmo-tutorial"],
}

MAX_LINES = 500
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
# Our code outside the layers: nothing in src/ may use it.
EXEMPT_TOP = ("tools", "bench", "tests")
# Headers the build writes: uic's forms, moc's output.
GENERATED = re.compile(r"^(ui_\w+\.h|moc_\w+\.cpp|\w+\.moc)$")


def layer_of(rel):
    """The layer of a path relative to the source tree, None outside src/."""
    best = None
    for folder, lib in FOLDERS.items():
        if (rel == folder or rel.startswith(folder + "/")) and (best is None or len(folder) > len(best[0])):
            best = (folder, lib)
    return best[1] if best else None


def tree_files(root):
    """Every file of the tree, relative to it; build trees and hidden folders left out."""
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        if "CMakeCache.txt" in files and top != root:
            dirs[:] = []  # a build tree
            continue
        rel_top = os.path.relpath(top, root).replace(os.sep, "/")
        for name in sorted(files):
            yield name if rel_top == "." else rel_top + "/" + name


def read_lines(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


INCLUDE = re.compile(r'^\s*#\s*include\s*(<[^>]+>|"[^"]+")')


def resolve(inc, angle, here, exists):
    """The file of ours an include reaches as the compiler looks (quotes: beside the includer, then
    from src/; angle brackets: from src/) and whether it names it the house way: by a bare or
    relative name only beside the includer, else by a path from src/. (None, False): none of ours."""
    if not angle:
        path = os.path.normpath(os.path.join(here, inc)).replace(os.sep, "/")
        if path in exists:
            return path, os.path.dirname(path) == here
    path = os.path.normpath("src/" + inc).replace(os.sep, "/")
    if path in exists:
        return path, "/" in inc and not inc.startswith(("./", "../"))
    return None, False


def check_includes(root, tree, sources, allowed, out):
    exists = set(tree)
    ours = {}
    for rel in tree:
        ours.setdefault(os.path.basename(rel), []).append(rel)
    for rel in sources:
        user, here = layer_of(rel), os.path.dirname(rel)
        for n, line in enumerate(read_lines(root, rel), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            shown = m.group(1)
            path, house = resolve(shown[1:-1], shown[0] == "<", here, exists)
            where = f"{rel}:{n}: include: {shown}"
            if path is None:
                name = os.path.basename(shown[1:-1])
                if name in ours and not GENERATED.match(name):
                    out.append(f"{where} is neither beside it nor a path from src/ (ours: {', '.join(ours[name])})")
                continue  # a system or generated header
            used = layer_of(path)
            if used is None:
                out.append(f"{where} reaches {path}, outside src/")
            elif used != user and used not in allowed.get(user, []):
                out.append(f"{where}: {user} may not use {used}")
            elif not house:
                out.append(f"{where} is not beside it: name it from src/ ({path[4:]})")


def check_sizes(root, sources, out):
    for rel in sources:
        count = len(read_lines(root, rel))
        if count > MAX_LINES:
            out.append(f"{rel}:{count}: size: {count} lines, over {MAX_LINES}")


DECLARED = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?[:{]")
# Comments, literals and preprocessor lines, which the class check blanks out (keeping the lines).
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*',
                      re.S | re.M)
NAMESPACE = re.compile(r"\s*(?:inline\s+)?namespace\b|\s*extern\s*$")
MEMBER = re.compile(r"^[^=;(\n]*?\b((?:\w+::)*\w+)::(~?\w+|operator\W+)\s*\(", re.M)


def member_bodies(text):
    """(class, line) of each member's body opened outside any class or function, at any indent."""
    code = NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    scopes, start = [], 0  # per open brace: a namespace's?
    for m in re.finditer(r"[{};]", code):
        head = code[start:m.start()]
        start = m.end()
        if m.group() == "}":
            scopes = scopes[:-1]
        elif m.group() == "{":
            outside = all(scopes)
            scopes.append(outside and NAMESPACE.match(head) is not None)
            member = MEMBER.search(head) if outside and not scopes[-1] else None
            if member:
                yield member.group(1), code.count("\n", 0, m.start() - len(head) + member.start(1)) + 1


def check_classes(root, sources, out):
    classes = set()
    for rel in sources:
        for line in read_lines(root, rel):
            classes.update(DECLARED.findall(line))
    where = {}
    for rel in sources:
        if not rel.endswith((".cpp", ".cc")):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for qualified, n in member_bodies(text):
            parts = qualified.split("::")
            while parts and parts[0] not in classes:
                parts.pop(0)  # namespaces
            if parts and parts[-1] in classes:
                where.setdefault("::".join(parts), {}).setdefault(rel, n)
    for cls in sorted(where):
        spread = where[cls]
        if len(spread) > 1:
            first = min(spread)
            listed = ", ".join(f"{r}:{spread[r]}" for r in sorted(spread))
            out.append(f"{first}:{spread[first]}: class: {cls} is defined in {len(spread)} .cpp files: {listed}")


TARGET = re.compile(r"\badd_(library|executable)\s*\(\s*([\w.+-]+)")
INCLUDE_DIRS = re.compile(r"\btarget_include_directories\s*\(([^)]*)\)")
SCOPE_WORDS = ("PUBLIC", "PRIVATE", "INTERFACE", "SYSTEM", "BEFORE", "AFTER")


def cmake_text(root, rel):
    return "\n".join(line.split("#")[0] for line in read_lines(root, rel))


def our_targets(root, cmake_lists):
    """Target -> layer: its own name when that is a layer, else its folder's (tools/bench/tests by
    their top folder)."""
    targets = {}
    for rel in cmake_lists:
        folder = os.path.dirname(rel)
        layer = layer_of(folder) or folder.split("/")[0] or "."
        for _, name in TARGET.findall(cmake_text(root, rel)):
            targets[name] = name if name in ALLOWED else layer
    return targets


def check_include_dirs(root, cmake_lists, out):
    """src/ is every library's one include root: no other folder of the tree."""
    for rel in cmake_lists:
        if not rel.startswith("src/"):
            continue
        folder, text = os.path.dirname(rel), cmake_text(root, rel)
        for call in INCLUDE_DIRS.finditer(text):
            args = list(re.finditer(r"\S+", call.group(1)))
            for arg in args[1:]:
                path = re.sub(r"^\$<\w+:|>$", "", arg.group().strip('"'))
                if path in SCOPE_WORDS or path.startswith("/"):
                    continue
                base = re.match(r"\$\{(?:(CMAKE|PROJECT)_SOURCE_DIR|CMAKE_CURRENT_(?:SOURCE|LIST)_DIR)\}/?", path)
                if base:
                    into = os.path.join("" if base.group(1) else folder, path[base.end():])
                elif path.startswith("$"):
                    continue  # the build tree, a package's headers
                else:
                    into = os.path.join(folder, path)
                into = os.path.normpath(into).replace(os.sep, "/")
                if into != "src":
                    n = text.count("\n", 0, call.start(1) + arg.start()) + 1
                    out.append(f"{rel}:{n}: include path: {arg.group()} is {into}, not src/ (the one include root)")


NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def graphviz_of(root):
    with tempfile.TemporaryDirectory(prefix="velmo-layers-") as tmp:
        dot = os.path.join(tmp, "graph.dot")
        subprocess.run(["cmake", "-S", root, "-B", os.path.join(tmp, "tree"), "-DVELMO_BUILD_TESTS=OFF",
                        "-DVELMO_BUILD_BENCH=OFF", "--graphviz=" + dot],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(dot, encoding="utf-8") as f:
            return f.read().splitlines()


def check_links(root, cmake_lists, dot_lines, allowed, out):
    targets = our_targets(root, cmake_lists)
    names = {}
    for line in dot_lines:
        m = NODE.match(line)
        if m:
            names[m.group(1)] = m.group(2)
    for line in dot_lines:
        m = EDGE.match(line)
        user, used = (names.get(m.group(1)), names.get(m.group(2))) if m else (None, None)
        if user not in targets or used not in targets:
            continue  # a system library, Qt, a test framework
        lu, ld = targets[user], targets[used]
        if lu in EXEMPT_TOP or lu not in ALLOWED or lu == ld:
            continue
        if ld not in allowed[lu]:
            out.append(f"link: {user} ({lu}) may not use {used} ({ld})")


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description="Checks that the sources keep to their layers.")
    ap.add_argument("--source", default=here, help="the source tree (default: this script's)")
    ap.add_argument("--graphviz", help="the link graph, as written by cmake --graphviz")
    ap.add_argument("--no-links", action="store_true", help="skip the link graph")
    ap.add_argument("--report-only", action="store_true", help="print the violations, exit 0")
    args = ap.parse_args()
    root = os.path.abspath(args.source)

    out = []
    tree = list(tree_files(root))
    sources = [rel for rel in tree if rel.startswith("src/") and rel.endswith(SOURCE_SUFFIXES)]
    cmake_lists = [rel for rel in tree if os.path.basename(rel) == "CMakeLists.txt"]
    allowed = ALLOWED
    check_includes(root, tree, sources, allowed, out)
    check_include_dirs(root, cmake_lists, out)
    if not args.no_links:
        if args.graphviz:
            with open(args.graphviz, encoding="utf-8") as f:
                dot = f.read().splitlines()
        else:
            dot = graphviz_of(root)
        check_links(root, cmake_lists, dot, allowed, out)
    check_sizes(root, sources, out)
    check_classes(root, sources, out)

    for line in out:
        print(line)
    print(f"check-layers: {len(out)} violation{'s' if len(out) != 1 else ''}"
          + (" (report only)" if args.report_only and out else ""))
    return 1 if out and not args.report_only else 0


if __name__ == "__main__":
    sys.exit(main())
