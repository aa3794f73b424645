#pragma once

#include <OgrePrerequisites.h>

#include <chrono>
#include <memory>
#include <string>

#include "BaseApplication.h"
#include "tutorial/logic/TutorialSceneState.h"

class EngineView;
class OsxTutorialWindow;
class TextRenderer;
class TutorialEngine;
class TutorialSceneFrame;

// The tutorial proper: a floor, a model mouse, a virtual display with icons and folders, a cursor
// arrow, and the tracked hand as a palm ring with fifteen joint spheres and two pointer arrows,
// with a running explanation of the gestures. Every frame reads the engine through its query
// interface; the decisions are made in plain values (TutorialSceneFrame) and copied onto the
// nodes here. Every mesh is generated at start.
class HandVisualiser : public BaseApplication {
public:
    // engine: the gesture engine's queries, not owned; null shows a scene without a hand.
    HandVisualiser(OsxTutorialWindow* window, TutorialEngine* engine);
    ~HandVisualiser() override;

    bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;

    int isShuttingDown() override;
    void setShuttingDown(int value) { shuttingDown_ = value; }

    // What the last frame decided (tests and screenshots).
    const TutorialSceneState* sceneState() const;

protected:
    void createScene() override;
    void createViewports() override;

    void createArrow(int index, int kind);
    void createIcons();
    void createFolders();
    static void rotateEntity(Ogre::SceneNode* node, float x, float y, float z);
    bool processUnbufferedInput(const Ogre::FrameEvent& evt);

    Ogre::SceneNode* jointNodes_[TutorialSceneState::kJoints] = {};
    Ogre::Entity* jointSpheres_[TutorialSceneState::kJoints] = {};
    Ogre::SceneNode* planeNode_ = nullptr;
    Ogre::SceneNode* handNode_ = nullptr;
    Ogre::SceneNode* palmNode_ = nullptr;
    Ogre::SceneNode* fingersNode_ = nullptr;
    Ogre::SceneNode* arrowNodes_[3] = {};
    Ogre::SceneNode* arrowBodies_[3] = {};
    Ogre::SceneNode* mouseNode_ = nullptr;
    Ogre::SceneNode* leftButtonNode_ = nullptr;
    Ogre::SceneNode* rightButtonNode_ = nullptr;
    Ogre::SceneNode* wheelNode_ = nullptr;
    Ogre::SceneNode* displayNode_ = nullptr;
    Ogre::SceneNode* iconNodes_[TutorialSceneState::kIcons] = {};
    Ogre::SceneNode* folderNodes_[TutorialSceneState::kFolders] = {};
    Ogre::Entity* arrowCones_[3] = {};
    Ogre::Entity* arrowShafts_[3] = {};
    Ogre::Entity* leftButton_ = nullptr;
    Ogre::Entity* rightButton_ = nullptr;
    Ogre::Entity* wheel_ = nullptr;
    Ogre::Entity* displayEntity_ = nullptr;
    Ogre::Entity* icons_[TutorialSceneState::kIcons] = {};
    Ogre::Entity* folders_[TutorialSceneState::kFolders] = {};
    Ogre::Light* movingLight_ = nullptr;
    int shuttingDown_ = 0;
    TextRenderer* tutorialText_ = nullptr;

private:
    void applyScene();
    void setMaterial(Ogre::Entity* entity, const std::string& material);
    void setNode(Ogre::SceneNode* node, const TutorialSceneState::Pose& pose);

    const EngineView& engine() const;

    TutorialEngine* engine_ = nullptr;
    std::unique_ptr<EngineView> noEngine_;
    std::unique_ptr<TutorialSceneFrame> sceneFrame_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool shownTextVisible_ = false;
    std::string shownText_;
};
