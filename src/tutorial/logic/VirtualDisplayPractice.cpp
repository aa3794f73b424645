/*
 * Turns the engine's button, wheel and pointer readings into the desk's scene record. moveCursor
 * colours the mouse model and the cursor and moves both. moveClickIcon reads the cursor position
 * that moveCursor writes and runs a small state machine to drag, file and recolour icons; its
 * state lives in held_, leftHeld_, clicks_, rightClicked_ and middleClicked_, which persist from
 * call to call. resetVirtualDisplay restores the icons and clears the request flag.
 */
#include "VirtualDisplayPractice.h"

#include <algorithm>
#include <cmath>

#include "engine/api/EngineView.h"
#include "TutorialTexts.h"

void VirtualDisplayPractice::moveCursor(const EngineView& engine, bool handShown, TutorialSceneState& scene) const {
    auto& cursor = scene.arrows[TutorialSceneState::kCursorArrow];
    // Without a usable hand every part turns neutral, and the early return keeps the cursor and
    // the model where they were.
    if (!handShown) {
        scene.leftButtonMaterial = TutorialTexts::kLightGray;
        scene.rightButtonMaterial = TutorialTexts::kLightGray;
        scene.wheelMaterial = TutorialTexts::kLightGray;
        cursor.headMaterial = TutorialTexts::kWhite;
        cursor.shaftMaterial = TutorialTexts::kWhite;
        return;
    }
    const bool left = engine.isLeftPressed() != 0;
    const bool right = engine.isRightPressed() != 0;
    const bool middle = engine.isMiddlePressed() != 0;
    const int wheel = engine.isWheelMoving();
    scene.leftButtonMaterial = left ? TutorialTexts::kGlowGreen : TutorialTexts::kLightGray;
    scene.rightButtonMaterial = right ? TutorialTexts::kGlowOrange : TutorialTexts::kLightGray;
    // On the wheel part, a moving wheel outranks the middle button: wheel value 1 glows magenta
    // and 2 glows yellow.
    scene.wheelMaterial = wheel == 1   ? TutorialTexts::kGlowMagenta
                          : wheel == 2 ? TutorialTexts::kGlowYellow
                          : middle     ? TutorialTexts::kGlowRed
                                       : TutorialTexts::kLightGray;
    // The cursor takes a single colour, chosen in the order left, right, middle, wheel; with left
    // and right both down it shows green.
    const char* colour = left         ? TutorialTexts::kGlowGreen
                         : right      ? TutorialTexts::kGlowOrange
                         : middle     ? TutorialTexts::kGlowRed
                         : wheel == 1 ? TutorialTexts::kGlowMagenta
                         : wheel == 2 ? TutorialTexts::kGlowYellow
                                      : TutorialTexts::kWhite;
    cursor.headMaterial = colour;
    cursor.shaftMaterial = colour;

    if (wheel != 0) return;
    float nx = 0.0f;
    float ny = 0.0f;
    engine.GetNormalizedHandPos(&nx, &ny);
    // No screen size yet, or any other unusable reading: the cursor stays where it is.
    if (!std::isfinite(nx) || !std::isfinite(ny)) return;
    Ogre::Vector3& mouse = scene.mouse.position;
    Ogre::Vector3& arrow = cursor.pose.position;
    if (engine.isRelative() == 0) {
        // Absolute mode maps the reading straight to places; e.g. nx = ny = 0.5 puts the model at
        // (0, -80, -300) and the cursor at (0, 420, -1080), with the cursor's height capped at
        // 450.
        mouse = {150 * nx - 75, -80, -150 * ny + 75 - 300};
        arrow = {1200 * nx - 600, std::min(450.0f, 1000 * ny - 80), -1080};
    } else {
        // Relative mode adds the readings as steps to the last place and clamps each coordinate to
        // its box, so the pointer stops at the edges.
        mouse = {std::clamp(mouse.x + 20 * nx, -100.0f, 100.0f), -80, std::clamp(mouse.z + 25 * ny, -400.0f, -200.0f)};
        arrow = {std::clamp(arrow.x + 150 * nx, -500.0f, 500.0f), std::clamp(arrow.y - 150 * ny, -80.0f, 500.0f),
                 -1080};
    }
}

void VirtualDisplayPractice::moveClickIcon(const EngineView& engine, TutorialSceneState& scene) {
    const Ogre::Vector3 display = scene.displayPosition;
    const Ogre::Vector3 cursor = scene.arrows[TutorialSceneState::kCursorArrow].pose.position;
    const float cx = cursor.x;
    const float cy = cursor.y;
    const bool inDisplay = display.x - 442 <= cx && cx <= display.x + 442;
    const bool left = engine.isLeftPressed() != 0;
    const bool right = engine.isRightPressed() != 0;
    const bool middle = engine.isMiddlePressed() != 0;

    for (int i = 0; i < TutorialSceneState::kIcons; ++i) {
        auto& icon = scene.icons[i];
        if (!icon.present) continue;
        const float px = icon.position.x;
        const float py = icon.position.y;
        const bool over = px - 10 <= cx && cx <= px + 40 && py - 50 <= cy && cy <= py + 10;
        // The held icon stays active even when the cursor outruns its hit box; underCursor_ keeps
        // the last active icon.
        if (over || held_ == i) {
            underCursor_ = i;
            // Releasing every button ends the hold. A hold made with the left button counts one
            // click; if the cursor is then within 55 units of a folder, the folder takes the
            // icon's colour and the icon leaves the desk.
            if (!left && !right && !middle && held_ != -1) {
                held_ = -1;
                if (leftHeld_ == 1) {
                    ++clicks_;
                    leftHeld_ = 0;
                    for (auto& folder : scene.folders) {
                        const float fx = folder.position.x;
                        const float fy = folder.position.y;
                        if (fx - 55 <= cx && cx <= fx + 55 && fy - 55 <= cy && cy <= fy + 55) {
                            folder.material = icon.material;
                            icon.present = false;
                            break;
                        }
                    }
                    if (!icon.present) continue;  // filed away: nothing more to do with it
                }
            }
            // Only the held icon, or any icon under the cursor when nothing is held, can be
            // grabbed. The offset is taken on the first frame so the icon keeps its place relative
            // to the cursor. It moves only while the cursor is in the band; e.g. with the display
            // at y = 200, cursor y must lie between -50 and 430.
            if (left && (held_ == i || held_ == -1)) {
                if (held_ == -1) {
                    grabX_ = static_cast<int>(px - cx);
                    grabY_ = static_cast<int>(py - cy);
                }
                if (inDisplay && display.y - 250 <= cy && cy <= display.y + 250 - 20) {
                    icon.position = {static_cast<float>(grabX_) + cx, static_cast<float>(grabY_) + cy, -1095};
                }
                if (held_ == -1) held_ = i;
                leftHeld_ = 1;
            }
            // Two completed left clicks turn the icon green: press, release (clicks_ 1), press,
            // release (clicks_ 2).
            if (clicks_ == 2) {
                icon.material = TutorialTexts::kGlowGreen;
                leftHeld_ = 0;
                clicks_ = 0;
            } else if (right && (held_ == i || held_ == -1)) {
                if (held_ == -1) held_ = i;
                rightClicked_ = 1;
                clicks_ = 0;
            } else if (middle && (held_ == i || held_ == -1)) {
                if (held_ == -1) held_ = i;
                middleClicked_ = 1;
                clicks_ = 0;
            }
            // Right and middle clicks recolour the icon on release, not on press.
            if (!right && rightClicked_ == 1) {
                icon.material = TutorialTexts::kGlowOrange;
                rightClicked_ = 0;
                clicks_ = 0;
            } else if (!middle && middleClicked_ == 1) {
                icon.material = TutorialTexts::kGlowRed;
                middleClicked_ = 0;
                clicks_ = 0;
            }
        }
        // Leaving the box of the last active icon restarts the count, so a double click has to
        // stay on one icon.
        if (!over && i == underCursor_) clicks_ = 0;
    }
}

void VirtualDisplayPractice::resetVirtualDisplay(DisplayFlags& flags, TutorialSceneState& scene) {
    scene.resetVirtualDisplay();
    // Clearing the flag makes one request give one rebuild.
    flags.resetVirtualDisplay = 0;
}
