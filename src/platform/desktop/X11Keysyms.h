#pragma once

// Qt key codes to X keysyms: the program names keys as Qt does, X types them by keysym.
namespace X11Keysyms {

// Keysym of a Qt key code (Qt::Key, or a character's code); 0 when X has none. Letters give their
// lower-case keysyms: Shift is a key of its own. Qt::Key_Meta is Super, as in Qt's X11 key events.
unsigned long forQtKey(int key);

}  // namespace X11Keysyms
