/*
 * Swallows key presses on the shortcut field whose key does not survive a round trip through Qt's
 * portable text, and lets modifier presses and all other events through. hasName turns the key
 * into text and parses it back, and the press passes only when the same single key returns.
 */
#include "ShortcutEditFilter.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// A key that Qt's portable text names and reads back as itself.
bool hasName(int key) {
    const QString name = QKeySequence(key).toString(QKeySequence::PortableText);
    const QKeySequence back = QKeySequence::fromString(name, QKeySequence::PortableText);
    return !name.isEmpty() && back.count() == 1 && back[0] == key;
}

}  // namespace

void ShortcutEditFilter::attach(QObject* edit) { edit->installEventFilter(new ShortcutEditFilter(edit)); }

bool ShortcutEditFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        return !hasName(key);
    }
}
