#!/usr/bin/env python3
"""The layer check on small trees, each planting one violation into a clean one."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")

# Holds what must pass: includes by the house's rules, a generated and a system header, a call
# handing over a lambda, which defines nothing, two targets in one folder, a build-tree include path,
# a tree configured in place.
CLEAN = {
    "CMakeCache.txt": "",
    "src/platform/desktop/api/Desktop.h": "#pragma once\nclass Desktop {};\n",
    "src/platform/desktop/X11Backend.h": '#pragma once\n#include "platform/desktop/api/Desktop.h"\n',
    "src/platform/desktop/CMakeLists.txt": "add_library(velmo_desktop_api INTERFACE)\n"
                                           "add_library(velmo_desktop STATIC X11Backend.cpp)\n",
    "src/actions/ActionMgr.h": "#pragma once\nclass ActionMgr {};\n",
    "src/actions/ActionMgr.cpp": '#include "ActionMgr.h"\n#include "platform/desktop/api/Desktop.h"\n',
    "src/actions/CMakeLists.txt": "add_library(velmo_actions STATIC ActionMgr.cpp)\n",
    "src/effects/AudioFX.cpp": '#include "actions/ActionMgr.h"\n#include <QString>\n',
    "src/engine/VelmoGestures.h": '#pragma once\n#include "engine/api/EngineSink.h"\n'
                                  "class VelmoGestures {};\n",
    "src/engine/VelmoGestures.cpp": '#include "VelmoGestures.h"\n'
                                    "namespace velmo {\nvoid VelmoGestures::Click() {}\n}\n",
    "src/engine/PointerMapper.cpp": "void PointerMapper::move() {\n    VelmoGestures::Click(1, [] {\n    });\n}\n",
    "src/engine/api/EngineSink.h": "#pragma once\nclass EngineSink {};\n",
    "src/engine/CMakeLists.txt": "add_library(velmo_engine STATIC VelmoGestures.cpp)\n"
                                 "target_include_directories(velmo_engine PUBLIC ${PROJECT_SOURCE_DIR}/src\n"
                                 "  ${CMAKE_CURRENT_BINARY_DIR}/gen)\n",
    "src/app/parts/Note.h": "#pragma once\n",
    "src/app/options/Dialog.cpp": '#include "ui_Dialog.h"\n',
    "src/app/options/velmo_options_autogen/include/ui_Dialog.h": "#pragma once\n",
    "src/app/options/CMakeLists.txt": "add_library(velmo_options STATIC Dialog.cpp)\n",
    "src/app/window/VelmoWindow.h": '#pragma once\n#include "app/parts/Note.h"\n'
                                    '#include "platform/desktop/X11Backend.h"\n',
    "src/app/window/CMakeLists.txt": "add_library(velmo_window STATIC VelmoWindow.cpp)\n",
    "src/tutorial/api/TutorialSession.h": "#pragma once\n",
    "src/tutorial/scene/Scene.h": "#pragma once\n",
    "src/tutorial/host/Loader.cpp": '#include "tutorial/api/TutorialSession.h"\n',
    "tools/handsim/FrameStamps.h": "#pragma once\n",
    "tests/test_engine.cpp": '#include "ActionMgr.h"\n#include "../src/engine/VelmoGestures.h"\n',
}

GRAPH = ['"node0" [ label = "velmo_actions", shape = octagon ];', '"node1" [ label = "velmo_desktop_api" ];',
         '"node2" [ label = "velmo_desktop" ];', '"node3" [ label = "velmo_window" ];',
         '"node4" [ label = "velmo_options" ];', '"node5" [ label = "Qt5::Core", shape = doubleoctagon ];',
         '"node0" -> "node1"  // velmo_actions -> velmo_desktop_api', '"node0" -> "node5"',
         '"node3" -> "node2" [ style = dotted ]', '"node3" -> "node4" [ style = dotted ]']

ENGINE_CPP = '#include "VelmoGestures.h"\n'
# (what is planted: files, or edges of the link graph; the one line the check must print)
CASES = [
    ({"src/effects/AudioFX.cpp": "#include <Desktop.h>\n"},
     "src/effects/AudioFX.cpp:1: include: <Desktop.h> is neither beside it nor a path from src/ "
     "(ours: src/platform/desktop/api/Desktop.h)"),
    ({"src/engine/VelmoGestures.h": '#pragma once\n#include "EngineSink.h"\n'},
     'src/engine/VelmoGestures.h:2: include: "EngineSink.h" is neither beside it nor a path from src/ '
     "(ours: src/engine/api/EngineSink.h)"),
    ({"src/engine/VelmoGestures.cpp": ENGINE_CPP + '#include "../../tools/handsim/FrameStamps.h"\n'},
     'src/engine/VelmoGestures.cpp:2: include: "../../tools/handsim/FrameStamps.h" reaches '
     "tools/handsim/FrameStamps.h, outside src/"),
    ({"src/engine/VelmoGestures.cpp": ENGINE_CPP + '#include "api/EngineSink.h"\n'},
     'src/engine/VelmoGestures.cpp:2: include: "api/EngineSink.h" is not beside it: name it from src/ '
     "(engine/api/EngineSink.h)"),
    ({"src/actions/ActionMgr.cpp": '#include "ActionMgr.h"\n#include <platform/desktop/X11Backend.h>\n'},
     "src/actions/ActionMgr.cpp:2: include: <platform/desktop/X11Backend.h>: "
     "velmo_actions may not use velmo_desktop"),
    ({"src/app/parts/Note.cpp": '#include "Note.h"\n#include "app/window/VelmoWindow.h"\n'},
     'src/app/parts/Note.cpp:2: include: "app/window/VelmoWindow.h": velmo_app_parts may not use velmo_window'),
    ({"src/tutorial/host/Loader.cpp": '#include "tutorial/scene/Scene.h"\n'},
     'src/tutorial/host/Loader.cpp:1: include: "tutorial/scene/Scene.h": '
     "velmo_tutorial_host may not use velmo_tutorial"),
    (['"node0" -> "node2"'], "link: velmo_actions (velmo_actions) may not use velmo_desktop (velmo_desktop)"),
    (['"node4" -> "node3" [ style = dotted ]'],
     "link: velmo_options (velmo_options) may not use velmo_window (velmo_window)"),
    ({"src/engine/CMakeLists.txt": "add_library(velmo_engine STATIC VelmoGestures.cpp)\n"
                                   "target_include_directories(velmo_engine PUBLIC ${PROJECT_SOURCE_DIR}/src\n"
                                   "  ${CMAKE_CURRENT_SOURCE_DIR})\n"},
     "src/engine/CMakeLists.txt:3: include path: ${CMAKE_CURRENT_SOURCE_DIR} is src/engine, "
     "not src/ (the one include root)"),
    ({"src/actions/Mouse.cpp": "int x;\n" * 501}, "src/actions/Mouse.cpp:501: size: 501 lines, over 500"),
    ({"src/engine/PinchClicks.cpp": "namespace velmo {\nstatic int twice(int v) { return 2 * v; }\n\n"
                                    "    bool VelmoGestures::Click(int side) {\n"
                                    "        return twice(side);\n    }\n}\n"},
     "src/engine/PinchClicks.cpp:4: class: VelmoGestures is defined in 2 .cpp files: "
     "src/engine/PinchClicks.cpp:4, src/engine/VelmoGestures.cpp:3"),
]


def run(files, graph, *flags):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        dot = os.path.join(root, "graph.dot")
        with open(dot, "w") as f:
            f.write("digraph \"velmo\" {\n" + "".join(f"    {line}\n" for line in graph) + "}\n")
        r = subprocess.run([sys.executable, CHECK, "--source", root, "--graphviz", dot, *flags],
                           capture_output=True, text=True)
        return r.returncode, r.stdout.splitlines()


def main():
    failures = []
    code, out = run(CLEAN, GRAPH)
    if code != 0 or out != ["check-layers: 0 violations"]:
        failures.append(f"clean tree: exit {code}, {out}")
    for planted, expected in CASES:
        files, graph = ({**CLEAN, **planted}, GRAPH) if isinstance(planted, dict) else (CLEAN, GRAPH + planted)
        code, out = run(files, graph)
        if code != 1 or out != [expected, "check-layers: 1 violation"]:
            failures.append(f"{expected!r}: exit {code}, {out}")
    code, out = run({**CLEAN, **CASES[0][0]}, GRAPH, "--report-only")
    if code != 0 or out[-1] != "check-layers: 1 violation (report only)":
        failures.append(f"report only: exit {code}, {out}")
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
