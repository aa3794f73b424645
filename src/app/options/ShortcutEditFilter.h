#pragma once

#include <QObject>

// Keeps the keyboard-action editor's key field from recording keys that Qt's portable text cannot
// name. On X11 the Super (Windows) key comes first as a key of its own (Qt::Key_Super_L) and only
// then as the Meta modifier of the next key: recorded, it would make "Meta+E" a garbage key
// followed by "Meta+E". The modifiers the field itself skips (Ctrl, Shift, Alt, Meta) reach it.
class ShortcutEditFilter : public QObject {
    Q_OBJECT

public:
    // Filters edit's key presses for as long as edit lives.
    static void attach(QObject* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShortcutEditFilter(QObject* edit) : QObject(edit) {}
};
