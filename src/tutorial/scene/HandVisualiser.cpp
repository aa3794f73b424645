/*
 * Builds a 3D teaching scene once and redraws it from a per-frame scene state. createScene makes
 * the meshes, entities and nodes: floor, mouse with buttons and wheel, cursor arrow, display,
 * icons, folders, hand (palm torus, two finger arrows, joint spheres), text overlay and lights.
 * Each frame, processUnbufferedInput packs the display flags into a TutorialSceneFrame update and
 * writes back the flags that update may change. applyScene then copies poses, visibility and
 * materials onto the nodes. Without a TutorialEngine, an inert EngineView answers every query, so
 * the scene code always has an engine to read.
 */
#include "HandVisualiser.h"

#include <Ogre.h>

#include <cstdio>

#include "tutorial/procedural/ProceduralMeshes.h"
#include "TextRenderer.h"
#include "tutorial/logic/TutorialSceneFrame.h"
#include "engine/api/TutorialEngine.h"
#include "tutorial/logic/TutorialTexts.h"

namespace proc = velmo::procedural;

namespace {

// A quarter turn, used about Y to stand the icons, folders and display upright.
constexpr float kHalfPi = 1.5707963f;
// Resource group for every procedurally generated mesh.
const char* const kGroup = "General";

// Stands in for the engine when the tutorial was opened without one: no hand, nothing pressed.
class NoEngineView : public EngineView {
public:
    // Every query answers zero or empty, except whichGestureIsFired, which answers -1.
    handTrackingData getHandData() const override { return {}; }
    int isFist() const override { return 0; }
    int isRelative() const override { return 0; }
    int GetControllerPos() const override { return 0; }
    int isGestureEnabled(int) const override { return 0; }
    int isGestureCircleEnabled(int) const override { return 0; }
    int isGestureFired(int) const override { return 0; }
    int whichGestureIsFired() const override { return -1; }
    int whichActionIsEnabled(int) const override { return 0; }
    int whichWheelActionIsEnabled(int) const override { return 0; }
    int isLeftPressed() const override { return 0; }
    int isRightPressed() const override { return 0; }
    int isMiddlePressed() const override { return 0; }
    int isKeyPressed() const override { return 0; }
    int isWheelMoving() const override { return 0; }
    void GetNormalizedHandPos(float* x, float* y) const override { *x = *y = 0.0f; }
};

// Formats a unique Ogre name from an index; for example, ("ArrowNode%d", 2) gives "ArrowNode2".
// Names longer than 63 characters are truncated by snprintf.
std::string numbered(const char* format, int i) {
    char name[64];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

}  // namespace

// With an engine, the engine is told whether the tutorial is interactive as 1 or 0. Without one,
// the inert view is created so engine() can always return a reference.
HandVisualiser::HandVisualiser(OsxTutorialWindow* window, TutorialEngine* engine)
    : BaseApplication(window), engine_(engine) {
    if (engine_ != nullptr) {
        engine_->SetInteractiveTutorial(isInteractive() != 0 ? 1 : 0);
    } else {
        noEngine_ = std::make_unique<NoEngineView>();
    }
}

// Setting shuttingDown_ first makes isShuttingDown report 1 while the object is being torn down.
HandVisualiser::~HandVisualiser() {
    shuttingDown_ = 1;
    if (engine_ != nullptr) engine_->SetInteractiveTutorial(0);
    delete tutorialText_;
    tutorialText_ = nullptr;
}

// Returns the real engine when one was given, otherwise the inert view made in the constructor.
const EngineView& HandVisualiser::engine() const {
    if (engine_ != nullptr) return *engine_;
    return *noEngine_;
}

// Latches: once the base shut-down flag is seen, shuttingDown_ stays 1, because nothing here
// clears it.
int HandVisualiser::isShuttingDown() {
    if (GetShutdown()) shuttingDown_ = 1;
    return shuttingDown_;
}

// Null until createScene has made the scene frame.
const TutorialSceneState* HandVisualiser::sceneState() const { return sceneFrame_ ? &sceneFrame_->scene() : nullptr; }

// The aspect ratio comes from the viewport's real pixel size; for example, 1280×720 gives 1.778.
void HandVisualiser::createViewports() {
    Ogre::Viewport* viewport = window_->addViewport(camera_);
    viewport->setBackgroundColour(Ogre::ColourValue(0.1f, 0.1f, 0.1f, 1.0f));
    camera_->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));
}

// Reads the node's current orientation, turns it with the free function of the same name and
// writes it back, so repeated calls add up.
void HandVisualiser::rotateEntity(Ogre::SceneNode* node, float x, float y, float z) {
    Ogre::Quaternion orientation = node->getOrientation();
    ::rotateEntity(orientation, x, y, z);
    node->setOrientation(orientation);
}

// Kind 0 is a finger arrow under fingersNode_: longer shaft, yellow, hidden until the scene shows
// it. Any other kind hangs from the root: white, casting shadows, body lowered by 3 and tilted π/8
// about Z. The head is attached to the arrow node and the shaft to a child body node, so
// applyScene can move the shaft alone. Mesh and node names come from the index, so each index may
// be created only once.
void HandVisualiser::createArrow(int index, int kind) {
    Ogre::SceneNode* parent = kind == 0 ? fingersNode_ : sceneMgr_->getRootSceneNode();
    arrowNodes_[index] = parent->createChildSceneNode(numbered("ArrowNode%d", index));
    const std::string shaftMesh = numbered("myCylinder%d", index);
    const std::string headMesh = numbered("myCone%d", index);
    proc::realiseMesh(proc::makeCylinder(1, kind == 0 ? 4.0f : 2.0f, 16), shaftMesh, kGroup);
    proc::realiseMesh(proc::makeCone(3, 3, 36, 2), headMesh, kGroup);
    arrowBodies_[index] = arrowNodes_[index]->createChildSceneNode(numbered("ArrowBody%d", index));
    arrowCones_[index] = sceneMgr_->createEntity(headMesh);
    arrowShafts_[index] = sceneMgr_->createEntity(shaftMesh);
    arrowNodes_[index]->attachObject(arrowCones_[index]);
    arrowBodies_[index]->attachObject(arrowShafts_[index]);
    if (kind == 0) {
        arrowNodes_[index]->setScale(2, 6, 1);
        arrowBodies_[index]->setScale(1, 1, 1);
        arrowCones_[index]->setMaterialName(TutorialTexts::kYellow);
        arrowShafts_[index]->setMaterialName(TutorialTexts::kYellow50);
        arrowCones_[index]->setCastShadows(false);
        arrowShafts_[index]->setCastShadows(false);
        arrowNodes_[index]->setVisible(false);
    } else {
        arrowNodes_[index]->setScale(2.5f, 6.5f, 1.5f);
        arrowBodies_[index]->setScale(1.5f, 1.5f, 1.5f);
        arrowCones_[index]->setMaterialName(TutorialTexts::kWhite);
        arrowShafts_[index]->setMaterialName(TutorialTexts::kWhite);
        arrowCones_[index]->setCastShadows(true);
        arrowShafts_[index]->setCastShadows(true);
        arrowBodies_[index]->setPosition(0, -3, 0);
        rotateEntity(arrowNodes_[index], 0, 0, Ogre::Math::PI / 8);
    }
}

// Meshes, entities and nodes of the icons and folders are made once; a rebuild of the virtual
// display only brings them back to their places and colours (see applyScene).
void HandVisualiser::createIcons() {
    for (int i = 0; i < TutorialSceneState::kIcons; ++i) {
        const std::string mesh = numbered("Icon%d", i);
        proc::realiseMesh(proc::makeBox(30, 20, 40), mesh, kGroup);
        icons_[i] = sceneMgr_->createEntity(mesh);
        iconNodes_[i] = sceneMgr_->getRootSceneNode()->createChildSceneNode(numbered("IconMesh%d", i));
        iconNodes_[i]->attachObject(icons_[i]);
        iconNodes_[i]->setPosition(iconHome(i));
        icons_[i]->setMaterialName(TutorialTexts::kYellow);
        icons_[i]->setCastShadows(false);
        // Quarter turn about Y, matching the folders and the display.
        rotateEntity(iconNodes_[i], 0, kHalfPi, 0);
        iconNodes_[i]->setVisible(true);
    }
}

void HandVisualiser::createFolders() {
    for (int f = 0; f < TutorialSceneState::kFolders; ++f) {
        const std::string mesh = numbered("Folder%d", f);
        proc::realiseMesh(proc::makeBox(90, 30, 90), mesh, kGroup);
        folders_[f] = sceneMgr_->createEntity(mesh);
        folderNodes_[f] = sceneMgr_->getRootSceneNode()->createChildSceneNode(numbered("FolderMesh%d", f));
        folderNodes_[f]->attachObject(folders_[f]);
        folderNodes_[f]->setPosition(folderHome(f));
        folders_[f]->setMaterialName(TutorialTexts::kRed);
        folders_[f]->setCastShadows(false);
        rotateEntity(folderNodes_[f], 0, kHalfPi, 0);
        folderNodes_[f]->setVisible(true);
    }
}

// Order matters. sceneFrame_ must exist before handNode_, whose start position it supplies.
// fingersNode_ must exist before the kind-0 arrows that parent to it. camera_ must already exist
// for the moving light.
void HandVisualiser::createScene() {
    Ogre::SceneNode* root = sceneMgr_->getRootSceneNode();
    sceneMgr_->setAmbientLight(Ogre::ColourValue(0, 0, 0, 1));

    proc::realiseMesh(proc::makePlane(1500, 1500, 100, 100), "planeMesh", kGroup);
    Ogre::Entity* floor = sceneMgr_->createEntity("planeMesh");
    // Floor of 1500×1500 placed 100 below the origin and 500 forward.
    planeNode_ = root->createChildSceneNode("PlaneNode", Ogre::Vector3(0, -100, -500));
    planeNode_->attachObject(floor);
    floor->setMaterialName(TutorialTexts::kWhite);
    floor->setCastShadows(false);

    proc::realiseMesh(proc::makeRoundedBox(5, 1.5f, 10, 1), "bodyMouseMesh", kGroup);
    Ogre::Entity* body = sceneMgr_->createEntity("bodyMouseMesh");
    mouseNode_ = root->createChildSceneNode("bodyMouseNode", Ogre::Vector3(0, -80, -300));
    mouseNode_->setScale(7, 7, 7);
    mouseNode_->attachObject(body);
    body->setMaterialName(TutorialTexts::kDarkBlue);
    body->setCastShadows(false);

    // Each entry gives the mesh name, which is also used as the node name, the plane size, the X
    // offset on the mouse body, and the members to fill.
    struct Part {
        const char* name;
        float sizeZ, sizeX, x;
        Ogre::SceneNode** node;
        Ogre::Entity** entity;
    };
    const Part parts[] = {{"leftButtonMesh", 6, 2, -1.7f, &leftButtonNode_, &leftButton_},
                          {"rightButtonMesh", 6, 2, 1.7f, &rightButtonNode_, &rightButton_},
                          {"wheelMesh", 6, 0.5f, 0, &wheelNode_, &wheel_}};
    for (const Part& part : parts) {
        proc::realiseMesh(proc::makePlane(part.sizeZ, part.sizeX, 50, 50), part.name, kGroup);
        *part.entity = sceneMgr_->createEntity(part.name);
        *part.node = mouseNode_->createChildSceneNode(part.name, Ogre::Vector3(part.x, 1.8f, -1.5f));
        (*part.node)->attachObject(*part.entity);
        (*part.entity)->setMaterialName(TutorialTexts::kLightGray);
        (*part.entity)->setCastShadows(false);
    }

    // The cursor arrow is built as kind 1, then its shadows are switched off again.
    createArrow(TutorialSceneState::kCursorArrow, 1);
    arrowNodes_[TutorialSceneState::kCursorArrow]->setPosition(0, -80, -1080);
    arrowCones_[TutorialSceneState::kCursorArrow]->setCastShadows(false);
    arrowShafts_[TutorialSceneState::kCursorArrow]->setCastShadows(false);

    proc::realiseMesh(proc::makePlane(500, 885, 100, 100), "displayMesh", kGroup);
    displayEntity_ = sceneMgr_->createEntity("displayMesh");
    displayNode_ = root->createChildSceneNode("displayMesh", Ogre::Vector3(0, 200, -1100));
    displayNode_->attachObject(displayEntity_);
    displayEntity_->setMaterialName(TutorialTexts::kLightGray);
    displayEntity_->setCastShadows(false);
    rotateEntity(displayNode_, 0, kHalfPi, 0);
    displayNode_->setVisible(true);

    createIcons();
    createFolders();

    // The frame starts at time 0. Its first state gives the hand position, joint materials and
    // text used below.
    sceneFrame_ = std::make_unique<TutorialSceneFrame>(engine(), 0.0);
    const TutorialSceneState& scene = sceneFrame_->scene();
    handNode_ = root->createChildSceneNode("HandNode", scene.hand.position);

    proc::realiseMesh(proc::makeTorus(30, 3, 16, 16), "myTorus", kGroup);
    Ogre::Entity* palm = sceneMgr_->createEntity("myTorus");
    palmNode_ = handNode_->createChildSceneNode("PalmNode");
    palmNode_->attachObject(palm);
    palm->setMaterialName(TutorialTexts::kGray50);
    palm->setCastShadows(true);

    fingersNode_ = handNode_->createChildSceneNode("FingersNode");
    createArrow(0, 0);
    createArrow(1, 0);

    // Sphere radii cycle with i % 3: joints 0, 1, 2, 3 get 7, 6, 5, 7.
    static const float kRadius[3] = {7, 6, 5};
    for (int i = 0; i < TutorialSceneState::kJoints; ++i) {
        const std::string mesh = numbered("mySphere%d", i);
        proc::realiseMesh(proc::makeSphere(kRadius[i % 3], 16, 16), mesh, kGroup);
        jointSpheres_[i] = sceneMgr_->createEntity(mesh);
        // Joint nodes are named only by their number ("0", "1", …), so no other node may use such
        // a name.
        jointNodes_[i] = fingersNode_->createChildSceneNode(numbered("%d", i));
        jointNodes_[i]->attachObject(jointSpheres_[i]);
        jointSpheres_[i]->setMaterialName(scene.jointMaterials[i]);
        jointSpheres_[i]->setCastShadows(true);
    }

    // The text box starts hidden. shownText_ and shownTextVisible_ record what the overlay shows,
    // so applyScene touches it only on change.
    tutorialText_ = new TextRenderer(0.03f, 0.7f, "TutorialManager", "TutorialContainer");
    tutorialText_->addTextBox("TutorialTxt", scene.text, 0, 0, 0.2f, 0.2f, Ogre::ColourValue::White, "Verdana", 0.04f);
    tutorialText_->setTextBoxVisible("TutorialTxt", false);
    shownText_ = scene.text;
    shownTextVisible_ = false;

    Ogre::Light* light = sceneMgr_->createLight("pointLight");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    light->setDiffuseColour(0.5f, 0.5f, 0.7f);
    light->setSpecularColour(Ogre::ColourValue::White);
    Ogre::SceneNode* lightNode = root->createChildSceneNode();
    lightNode->attachObject(light);
    // Unit direction pointing down and forward at 45° in world space.
    lightNode->setDirection(Ogre::Vector3(0, -0.7071068f, -0.7071068f), Ogre::Node::TS_WORLD);

    movingLight_ = sceneMgr_->createLight("movingLight");
    movingLight_->setType(Ogre::Light::LT_POINT);
    movingLight_->setDiffuseColour(0.5f, 0.5f, 0.7f);
    movingLight_->setSpecularColour(Ogre::ColourValue::White);
    movingLight_->setCastShadows(false);
    // Placed at the camera's world position at creation time, on a node that is not kept in a
    // member.
    root->createChildSceneNode(camera_->getDerivedPosition())->attachObject(movingLight_);

    // Zero point for the millisecond clock passed to each scene update.
    start_ = std::chrono::steady_clock::now();
}

// The scene is updated only when the base frame returns true, so the frame that ends the tutorial
// draws no new state.
bool HandVisualiser::frameRenderingQueued(const Ogre::FrameEvent& evt) {
    const bool running = BaseApplication::frameRenderingQueued(evt);
    if (running) processUnbufferedInput(evt);
    return running;
}

// Does nothing before createScene. Flags go in and the scene update may change gestureFlip and
// resetVirtualDisplay, which are written back. SetGestureFlip wraps into 0–5; for example, -1
// becomes 5 and 7 becomes 1.
bool HandVisualiser::processUnbufferedInput(const Ogre::FrameEvent&) {
    if (!sceneFrame_) return true;
    DisplayFlags flags;
    flags.interactive = isInteractive();
    flags.gestureFlip = GetGestureFlip();
    flags.manualGestureFlip = isManualGestureFlip();
    flags.cursorVisible = isCursorVisible();
    flags.mouseVisible = isMouseVisible();
    flags.handVisible = isHandVisible();
    flags.resetVirtualDisplay = isResetVirtualDisplay();
    const double nowMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    sceneFrame_->update(engine(), flags, nowMs);
    SetGestureFlip(flags.gestureFlip);
    setResetVirtualDisplay(flags.resetVirtualDisplay);
    applyScene();
    return true;
}

// Skips an empty name and a material already set on subentity 0, so unchanged frames do not
// reassign materials.
void HandVisualiser::setMaterial(Ogre::Entity* entity, const std::string& material) {
    if (material.empty() || entity->getSubEntity(0)->getMaterialName() == material) return;
    entity->setMaterialName(material);
}

// Visibility does not cascade, so child nodes keep their own visibility.
void HandVisualiser::setNode(Ogre::SceneNode* node, const TutorialSceneState::Pose& pose) {
    node->setPosition(pose.position);
    node->setOrientation(pose.orientation);
    node->setVisible(pose.visible, false);
}

void HandVisualiser::applyScene() {
    const TutorialSceneState& s = sceneFrame_->scene();
    // Only the hand node's orientation is copied; its position is not set here.
    handNode_->setOrientation(s.hand.orientation);
    setNode(palmNode_, s.palm);
    for (int i = 0; i < TutorialSceneState::kJoints; ++i) {
        setNode(jointNodes_[i], s.joints[i]);
        setMaterial(jointSpheres_[i], s.jointMaterials[i]);
    }
    for (int a = 0; a < 3; ++a) {
        setNode(arrowNodes_[a], s.arrows[a].pose);
        arrowBodies_[a]->setPosition(s.arrows[a].bodyPosition);
        // The body needs its own visibility call because setNode does not cascade down to this
        // child.
        arrowBodies_[a]->setVisible(s.arrows[a].pose.visible, false);
        setMaterial(arrowCones_[a], s.arrows[a].headMaterial);
        setMaterial(arrowShafts_[a], s.arrows[a].shaftMaterial);
    }
    mouseNode_->setPosition(s.mouse.position);
    // Cascades, so the buttons and wheel hide together with the mouse body.
    mouseNode_->setVisible(s.mouse.visible, true);
    setMaterial(leftButton_, s.leftButtonMaterial);
    setMaterial(rightButton_, s.rightButtonMaterial);
    setMaterial(wheel_, s.wheelMaterial);
    for (int i = 0; i < TutorialSceneState::kIcons; ++i) {
        iconNodes_[i]->setVisible(s.icons[i].present, false);
        iconNodes_[i]->setPosition(s.icons[i].position);
        setMaterial(icons_[i], s.icons[i].material);
    }
    // Folders change only material; their positions stay as createFolders set them.
    for (int f = 0; f < TutorialSceneState::kFolders; ++f) setMaterial(folders_[f], s.folders[f].material);
    // The overlay text is replaced only when it differs from what is shown.
    if (s.text != shownText_) {
        tutorialText_->setText("TutorialTxt", s.text);
        shownText_ = s.text;
    }
    if (s.textVisible != shownTextVisible_) {
        tutorialText_->setTextBoxVisible("TutorialTxt", s.textVisible);
        shownTextVisible_ = s.textVisible;
    }
}
