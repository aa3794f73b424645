#pragma once

#include <QString>

// The directory holding the program's images and sounds: "resources" beside the executable, else
// the installed data folder (../share/velmo-mouse from the executable), else the source tree's
// resources directory (programs run from the build tree that link velmo_build_tree_dirs). Empty
// when none exists.
QString velmoResourceDir();

// The user guide's file: "doc/user-guide.html" beside the executable (the build puts it there), else
// the installed one (../share/doc/velmo-mouse from the executable), else the source tree's (programs
// that link velmo_build_tree_dirs). Empty when none exists.
QString velmoUserGuide();
// Whether programDir is an installation's bin folder: no "resources" beside the program, the
// installed data folder at its place relative to it. A build tree always has its resources beside
// the program; an installation never does, wherever its prefix and whoever runs it.
bool velmoInstalledAt(const QString& programDir);
// The same for the running program (QCoreApplication's folder; false without one).
bool velmoRunsInstalled();
