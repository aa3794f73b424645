/*
 * Turns Qt portable-text key names into Qt key codes. keyForName resolves one bare key through
 * QKeySequence. It rejects sequences that are not exactly one key, keys with modifiers and unknown
 * keys, and it flags the "None" placeholder. parse keeps only the first combination of a sequence
 * and splits it at '+'. Modifier names are matched without regard to case against four known ones,
 * and the last part goes to keyForName.
 */
#include "KeyNames.h"

#include <QKeySequence>
#include <QStringList>

namespace KeyNames {

int keyForName(const QString& name, bool* none) {
    if (none) *none = false;
    if (name.compare("None", Qt::CaseInsensitive) == 0) {
        if (none) *none = true;
        return 0;
    }
    if (name.isEmpty()) return 0;
    const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
    // Text that is not exactly one key, such as text Qt cannot parse, gives 0.
    if (seq.count() != 1) return 0;
    const int combined = seq[0];
    // The name must be a key alone, not a key with modifiers.
    if (combined & Qt::KeyboardModifierMask) return 0;
    return combined == Qt::Key_unknown ? 0 : combined;
}

bool parse(const QString& text, Combination* out) {
    *out = Combination();
    // Sequences separate combinations with ", "; only the first one is posted.
    QString combo = text.trimmed();
    const int comma = combo.indexOf(", ");
    // comma > 0 means a ", " at the very start does not split the text.
    if (comma > 0) combo = combo.left(comma);
    if (combo.isEmpty()) return false;

    QString keyName;
    QStringList modifierNames;
    if (combo == "+") {
        keyName = "+";
    } else if (combo.endsWith("++")) {
        keyName = "+";
        modifierNames = combo.left(combo.size() - 2).split('+');
    } else {
        modifierNames = combo.split('+');
        // For example, "Ctrl+Shift+A" gives the modifiers Ctrl and Shift and the key "A". "Ctrl+"
        // leaves an empty key name, which resolves to 0 and makes parse fail.
        keyName = modifierNames.takeLast();
    }
    struct Modifier {
        const char* name;
        int key;
    };
    static const Modifier kModifiers[] = {
        {"Ctrl", Qt::Key_Control}, {"Shift", Qt::Key_Shift}, {"Alt", Qt::Key_Alt}, {"Meta", Qt::Key_Meta}};
    for (const QString& m : modifierNames) {
        const QString t = m.trimmed();
        int key = 0;
        for (const Modifier& known : kModifiers) {
            if (t.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0) key = known.key;
        }
        if (key == 0) return false;
        out->modifiers.push_back(key);
    }
    bool none = false;
    out->key = keyForName(keyName.trimmed(), &none);
    // "None" succeeds with key 0. For example, "Alt+None" gives the modifier Alt and no key.
    return none || out->key != 0;
}

}  // namespace KeyNames
