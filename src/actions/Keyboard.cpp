#include "Keyboard.h"

#include <QChar>
#include <algorithm>

#include "SoundCodes.h"
#include "KeyNames.h"
#include "platform/desktop/api/Desktop.h"

const char* const Keyboard::kAppSwitcherName = "APP SWITCHER";

namespace {

// Names the key table knows directly; the rest go through Qt's own key names.
struct NameEntry {
    const char* name;
    int key;
};
const NameEntry kNames[] = {
    {"Del", Qt::Key_Delete},      {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},         {"Left", Qt::Key_Left},
    {"Up", Qt::Key_Up},           {"Right", Qt::Key_Right},
    {"Down", Qt::Key_Down},       {"PgUp", Qt::Key_PageUp},
    {"PgDown", Qt::Key_PageDown}, {"Shift", Qt::Key_Shift},
    {"Ctrl", Qt::Key_Control},    {"Meta", Qt::Key_Meta},
    {"Alt", Qt::Key_Alt},         {"CapsLock", Qt::Key_CapsLock},
    {"Ins", Qt::Key_Insert},      {"Pause", Qt::Key_Pause},
    {"Print", Qt::Key_Print},     {"SysReq", Qt::Key_SysReq},
    {"Clear", Qt::Key_Clear},     {"NumLock", Qt::Key_NumLock},
    {"Super_L", Qt::Key_Super_L}, {"Super_R", Qt::Key_Super_R},
    {"Menu", Qt::Key_Menu},       {"Hyper_L", Qt::Key_Hyper_L},
    {"Hyper_R", Qt::Key_Hyper_R},
};

// The Qt key that types a character (letters by their upper-case key).
int keyOfChar(int c) { return QChar(c).toUpper().unicode(); }

bool contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

}  // namespace

Keyboard::Keyboard(Desktop& desktop, QTimer* releaseTimer, bool flag)
    : desktop_(desktop), releaseTimer_(releaseTimer), flag_(flag) {}

Keyboard::~Keyboard() {
    // Keys held for a shortcut or the app switcher must not outlive the program.
    releaseAll();
}

void Keyboard::post(int key, bool down) {
    desktop_.key(key, down);
    auto it = std::find(downKeys_.begin(), downKeys_.end(), key);
    if (down && it == downKeys_.end()) downKeys_.push_back(key);
    if (!down && it != downKeys_.end()) downKeys_.erase(it);
}

void Keyboard::releaseAllLocked() {
    // Last pressed first, so modifiers go after the keys they modify.
    while (!downKeys_.empty()) post(downKeys_.back(), false);
    heldModifiers_.clear();
    appSwitcherActive = false;
}

void Keyboard::releaseAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseAllLocked();
}

bool Keyboard::isAppSwitcherActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appSwitcherActive;
}

int Keyboard::qtKeyToAscii(unsigned int key, bool* isVirtual, QString name, bool byName) {
    *isVirtual = false;
    if (byName) {
        for (const NameEntry& e : kNames) {
            if (name == QLatin1String(e.name)) {
                *isVirtual = true;
                return e.key;
            }
        }
        if (name.size() >= 2 && name[0] == 'F') {
            bool ok = false;
            const int n = name.mid(1).toInt(&ok);
            if (ok && n >= 1 && n <= 35) {
                *isVirtual = true;
                return Qt::Key_F1 + (n - 1);
            }
        }
        if (name == "Direction_L" || name == "Direction_R") return 0;
    }
    // Characters as themselves, letters in lower case; Shift is a key of its own.
    if ((key >= 0x21 && key <= 0x7E) || (key >= 0xA0 && key <= 0xFF)) return QChar(int(key)).toLower().unicode();
    if (key == unsigned(Qt::Key_Space) || key >= unsigned(Qt::Key_Escape)) {
        *isVirtual = key != unsigned(Qt::Key_unknown);
        return *isVirtual ? int(key) : 0;
    }
    return 0;
}

unsigned short Keyboard::keyCodeForChar(char c) {
    const int key = keyOfChar(static_cast<unsigned char>(c));
    if (desktop_.keyReach(key) != Desktop::KeyReach::Plain) return 0xFFFF;
    return static_cast<unsigned short>(key);
}

void Keyboard::emulateKeyOsx(int key, bool isVirtual, int release, unsigned short) {
    if (key <= 0) return;
    const int k = isVirtual ? key : keyOfChar(key);
    // A key the layout cannot type posts nothing.
    if (desktop_.keyReach(k) == Desktop::KeyReach::NoKey) return;
    desktop_.key(k, release == 0);
}

void Keyboard::shortcut(keyButton button, QString keys, bool, QString name, bool) {
    KeyNames::Combination combo;
    if (!KeyNames::parse(keys, &combo)) return;

    // Modifiers in text order, then Shift when the key needs it.
    std::vector<int> modifiers;
    for (int m : combo.modifiers) {
        if (!contains(modifiers, m)) modifiers.push_back(m);
    }
    const int key = combo.key;
    if (key) {
        const Desktop::KeyReach reach = desktop_.keyReach(key);
        if (reach == Desktop::KeyReach::NoKey) return;
        if (reach == Desktop::KeyReach::Shifted && !contains(modifiers, Qt::Key_Shift))
            modifiers.push_back(Qt::Key_Shift);
    }
    const bool appSwitcher = name == QLatin1String(kAppSwitcherName);
    // The switcher's key-less release lets go of what it holds, whatever modifiers the text names.
    const bool releaseHeld = appSwitcher && button == KeyRelease && key == 0;
    if (releaseHeld) modifiers.clear();
    for (int m : modifiers) {
        // An unmappable part would make it a different shortcut.
        if (desktop_.keyReach(m) == Desktop::KeyReach::NoKey) return;
    }

    bool startTimer = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (button == KeyPress) {
            if (!appSwitcher || !appSwitcherActive) {
                for (int m : modifiers) post(m, true);
            }
            if (appSwitcher && !appSwitcherActive) {
                appSwitcherActive = true;
                heldModifiers_ = modifiers;
            }
            if (key) post(key, true);
        } else {
            if (key) post(key, false);
            if (appSwitcher) {
                if (key) {
                    // The modifiers stay down so the next press moves on in the switcher.
                    startTimer = true;
                } else {
                    for (auto it = heldModifiers_.rbegin(); it != heldModifiers_.rend(); ++it) post(*it, false);
                    heldModifiers_.clear();
                    appSwitcherActive = false;
                }
            } else {
                for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) post(*it, false);
            }
        }
    }
    if (startTimer) runReleaseKeyTimer();
    if (key) {
        const int fx = button == KeyPress ? FxKeyPressed : FxKeyReleased;
        desktop_.afterWrite([this, fx] { emit playEffect(fx); });
    }
}

void Keyboard::runReleaseKeyTimer() { emit signalReleaseKeyStartTimer(); }

void Keyboard::timerKeyReleaseTimeout() {
    // Releases exactly what the switcher holds and clears its state under the same lock, so a press
    // from the tracking thread cannot fall between the two.
    shortcut(KeyRelease, "Alt+None", false, kAppSwitcherName, false);
}
