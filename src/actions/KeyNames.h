#pragma once

#include <QString>
#include <vector>

// Key names of Qt's portable text ("Ctrl+Tab", "Del", "F9", "a", "!") to Qt key codes.
namespace KeyNames {

// Qt key code of one key name; 0 when there is none. none: the name is "None", the placeholder
// for no key.
int keyForName(const QString& name, bool* none = nullptr);

// One key combination in Qt portable text: its modifiers as the Qt keys that make them
// (Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta) in text order, then the key (0 for
// "None"). Only the first combination of a sequence counts. False when any part is unknown.
struct Combination {
    std::vector<int> modifiers;
    int key = 0;
};
bool parse(const QString& text, Combination* out);

}  // namespace KeyNames
