/*
 * Hosts the tutorial's Ogre renderer inside a Qt window. The constructor finds the resource
 * folder; go() runs setup and then the render loop, which calls frameRenderingQueued each frame
 * until it returns false. Setup follows a fixed order: log, root and plug-ins, overlay system,
 * resource locations, render window, scene manager, camera, viewport, resource loading, scene,
 * tray widgets, and finally the frame listener. queueKey queues Qt key events and viewResized
 * stores view sizes, and both are applied at the start of a frame. ESC or exit() sets shutDown_,
 * which ends the loop.
 */
#include "BaseApplication.h"

#include "platform/resources/BuildTreeDirs.h"
#include "OsxTutorialWindow.h"
#include "platform/resources/ResourceDir.h"
#include "TextRenderer.h"

#include <Bites/OgreCameraMan.h>
#include <Bites/OgreTrays.h>
#include <Ogre.h>
#include <OgreOverlaySystem.h>

#include <Qt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace {

// Serves both as the name given to root initialisation and as the render window's name.
const char* const windowTitle = "Velmo Mouse Tutorial";

// Ogre's log: beside the renderer's files in a build; an installation is never written to, so the
// user's cache folder then. Empty when there is no place for it.
std::string ogreLogFile(const std::string& resourceFolder) {
    if (!velmoRunsInstalled()) return resourceFolder + "ogre.log";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString dir = QDir(cache).filePath(QStringLiteral("velmo-mouse"));
    if (cache.isEmpty() || !QDir().mkpath(dir)) return std::string();
    return QFile::encodeName(QDir(dir).filePath(QStringLiteral("ogre.log"))).toStdString();
}

// Qt key code to the key codes of Ogre's input listeners (letters lower case).
OgreBites::Keycode keycodeOf(int qtKey) {
    // Letters map by their offset; e.g. Qt::Key_C is two past Qt::Key_A and gives 'c', which
    // matches the lower-case cases in keyPressed.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'a' + (qtKey - Qt::Key_A);
    switch (qtKey) {
    case Qt::Key_Escape:
        return OgreBites::SDLK_ESCAPE;
    case Qt::Key_Left:
        return OgreBites::SDLK_LEFT;
    case Qt::Key_Right:
        return OgreBites::SDLK_RIGHT;
    case Qt::Key_Up:
        return OgreBites::SDLK_UP;
    case Qt::Key_Down:
        return OgreBites::SDLK_DOWN;
    case Qt::Key_PageUp:
        return OgreBites::SDLK_PAGEUP;
    case Qt::Key_PageDown:
        return OgreBites::SDLK_PAGEDOWN;
    case Qt::Key_Shift:
        return OgreBites::SDLK_LSHIFT;
    // Unlisted keys give 0, and queueKey drops them.
    default:
        return 0;
    }
}

}  // namespace

// helpNames and helpValues pair row by row in the help panel. The names label the rows, and the
// values are filled in each frame while the panel shows; row 0 is a separator line.
const char* const BaseApplication::helpNames[helpRows] = {":::::::::::::::::::::::::::::::::::::::::::::::::::",
                                                          "press G",
                                                          "press P",
                                                          "press C",
                                                          "press M",
                                                          "press N",
                                                          "press R",
                                                          "press ESC",
                                                          "press H",
                                                          "press A or LEFT ARROW",
                                                          "press D or RIGTH ARROW",
                                                          "press W or UP ARROW",
                                                          "press S or DOWN ARROW",
                                                          "press PAGE UP",
                                                          "press PAGE DOWN"};

const char* const BaseApplication::helpValues[helpRows] = {
    "::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::",
    "to change GESTURE's explanation",
    "to change VELMO mouse OPTIONS",
    "to toggle CURSOR visibility",
    "to toggle MOUSE visibility",
    "to toggle HAND visibility",
    "to reset OBJECTS on virtual DISPLAY",
    "to EXIT tutorial",
    "to toggle HELP",
    "to move camera LEFT",
    "to move camera RIGHT",
    "to move camera OUT",
    "to move camera IN",
    "to move camera UP",
    "to move camera DOWN"};

BaseApplication::BaseApplication(OsxTutorialWindow* window) : hostWindow_(window) {
    if (hostWindow_) {
        // getHandle returns the window handle and fills viewHandle_, which configure passes as the
        // render window's parent; the bounds give the window's first size.
        windowHandle_ = hostWindow_->getHandle(&viewHandle_);
        hostWindow_->getWindowBounds(windowBounds_);
        hostWindow_->setApplication(this);
    }
    // The program's resource folder when the renderer files are there, else the build's own.
    resourcePath_ = velmoResourceDir().toStdString();
    // The program's folder counts only if it holds plugins.cfg; otherwise the build's media folder
    // is used, provided that function's address is non-null.
    const bool found =
        !resourcePath_.empty() && QFileInfo::exists(QString::fromStdString(resourcePath_ + "/plugins.cfg"));
    if (!found && velmo_build_tutorial_media) resourcePath_ = velmo_build_tutorial_media();
}

BaseApplication::~BaseApplication() {
    // The host and the root stop calling back first, then the tray and widgets go. The overlay
    // system is detached from the scene manager before it is deleted. The log manager, created
    // only when none existed, is deleted after the root.
    if (hostWindow_) hostWindow_->setApplication(nullptr);
    if (root_) root_->removeFrameListener(this);
    delete trayMgr_;
    trayMgr_ = nullptr;
    if (window_) OgreBites::WindowEventUtilities::removeWindowEventListener(window_, this);
    destroyScene();
    delete helpText_;
    helpText_ = nullptr;
    delete cameraMan_;
    cameraMan_ = nullptr;
    if (sceneMgr_ && overlaySystem_) sceneMgr_->removeRenderQueueListener(overlaySystem_);
    delete overlaySystem_;
    overlaySystem_ = nullptr;
    // The render window (Ogre's child of the host view) goes with the root, before the view.
    delete root_;
    root_ = nullptr;
    delete logManager_;
}

bool BaseApplication::go() {
    resourcesCfg_ = "resources.cfg";
    pluginsCfg_ = "plugins.cfg";
    if (!setup()) return false;
    // startRendering blocks until a frame listener returns false.
    root_->startRendering();
    destroyScene();
    return true;
}

// Reads PluginFolder and every Plugin entry. An unreadable list, an empty list, a failed load or a
// set with no render system each stop setup with a message in lastError_.
bool BaseApplication::loadPlugins(const std::string& pluginsFile) {
    Ogre::ConfigFile list;
    try {
        list.load(pluginsFile);
    } catch (const Ogre::Exception&) {
        lastError_ = "The renderer's plug-in list " + pluginsFile + " cannot be read.";
        return false;
    }
    std::string folder = list.getSetting("PluginFolder");
    // The slash lets folder + plugin form a path; e.g. "plugins" becomes "plugins/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const Ogre::StringVector plugins = list.getMultiSetting("Plugin");
    if (plugins.empty()) {
        lastError_ = "The renderer's plug-in list " + pluginsFile + " names no plug-in.";
        return false;
    }
    for (const std::string& plugin : plugins) {
        try {
            root_->loadPlugin(folder + plugin);
        } catch (const Ogre::Exception& e) {
            lastError_ = "The renderer's plug-in " + folder + plugin + " could not be loaded: " + e.getDescription();
            return false;
        }
    }
    if (root_->getAvailableRenderers().empty()) {
        lastError_ = "No render system: " + pluginsFile + " loads none.";
        return false;
    }
    return true;
}

bool BaseApplication::setup() {
    const std::string path = resourcePath_ + "/";
    // Empty names fall back to the defaults, so setup also works when go() did not set them.
    if (resourcesCfg_.empty()) resourcesCfg_ = "resources.cfg";
    if (pluginsCfg_.empty()) pluginsCfg_ = "plugins.cfg";
    try {
        const std::string logFile = ogreLogFile(path);
        // A log manager is created only when none exists. With no log file, the log is named
        // ogre.log but its file output is suppressed.
        if (!Ogre::LogManager::getSingletonPtr()) {
            logManager_ = new Ogre::LogManager();
            logManager_->createLog(logFile.empty() ? "ogre.log" : logFile, true, false, logFile.empty());
        }
        // No plug-ins at construction: a render system that cannot start (no display, no GL) then
        // throws from loadPlugin, where it can be caught, instead of from inside the root.
        root_ = new Ogre::Root("", path + "ogre.cfg", logFile);
        if (!loadPlugins(path + pluginsCfg_)) return false;
        // Before the resources: overlay scripts are parsed while the groups initialise.
        overlaySystem_ = new Ogre::OverlaySystem();
        setupResources();
        if (!configure()) return false;
        // Each step needs an earlier one: the camera needs the scene manager, and the viewport
        // needs both the window from configure and the camera.
        chooseSceneManager();
        createCamera();
        createViewports();
        createResourceListener();
        loadResources();
        createScene();
        createFrameListener();
        return true;
    } catch (const Ogre::Exception& e) {
        lastError_ = e.getFullDescription();
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
    return false;
}

void BaseApplication::setupResources() {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string general = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    // The resource folder goes into the default group first, so resources.cfg can be found through
    // the resource system.
    groups.addResourceLocation(resourcePath_, "FileSystem", general, false);
    Ogre::ConfigFile list;
    // Keys and values may be separated by a tab, a colon or an equals sign, and whitespace is
    // trimmed.
    list.loadFromResourceSystem(resourcesCfg_, general, "\t:=", true);
    // A relative location is the list's own folder's: the list names no installation's path, so an
    // installed, read-only or moved copy reads right as it is.
    for (const auto& section : list.getSettingsBySection())
        for (const auto& entry : section.second) {
            const std::string& where = entry.second;
            // E.g. the value media/fonts becomes resourcePath_/media/fonts, while an absolute or
            // empty value stays as written.
            const std::string location = where.empty() || where[0] == '/' ? where : resourcePath_ + "/" + where;
            groups.addResourceLocation(location, entry.first, section.first, false);
        }
}

bool BaseApplication::configure() {
    // restoreConfig reads the configuration file named when the root was built; without it no
    // render system is chosen.
    if (!root_->restoreConfig()) {
        lastError_ = "The renderer's configuration " + resourcePath_ + "/ogre.cfg is missing.";
        return false;
    }
    // false means no automatic window; the window is created below as a child of the host view.
    root_->initialise(false, windowTitle);
    Ogre::NameValuePairList params;
    params["parentWindowHandle"] = viewHandle_;
    params["colourDepth"] = "32";
    // Width is the third bound minus the first and height the fourth minus the second; e.g. {0, 0,
    // 800, 600} gives 800 x 600, and a degenerate size falls back to 640 x 480.
    int width = static_cast<int>(windowBounds_[2] - windowBounds_[0]);
    int height = static_cast<int>(windowBounds_[3] - windowBounds_[1]);
    if (width <= 0 || height <= 0) width = 640, height = 480;
    window_ = root_->createRenderWindow(windowTitle, width, height, false, &params);
    SetupInput();
    window_->setActive(true);
    window_->setAutoUpdated(true);
    window_->windowMovedOrResized();
    return true;
}

void BaseApplication::SetupInput() {
    // Keys come from the host window's own key events: nothing grabs the keyboard or pointer.
    Ogre::LogManager::getSingleton().logMessage("*** Initializing input from the tutorial window ***");
    windowResized(window_);
}

void BaseApplication::chooseSceneManager() {
    // The overlay system listens to this scene manager's render queue, which is how the tray
    // widgets and the help text get drawn.
    sceneMgr_ = root_->createSceneManager();
    sceneMgr_->addRenderQueueListener(overlaySystem_);
}

void BaseApplication::createCamera() {
    camera_ = sceneMgr_->createCamera("PlayerCam");
    cameraNode_ = sceneMgr_->getRootSceneNode()->createChildSceneNode("PlayerCamNode");
    cameraNode_->attachObject(camera_);
    // The camera starts 50 units in front of the origin looking down -Z, toward the desk placed
    // near z = -1100.
    cameraNode_->setPosition(0, 0, 50);
    cameraNode_->lookAt(Ogre::Vector3(0, 0, -300), Ogre::Node::TS_WORLD);
    camera_->setNearClipDistance(5);
    cameraMan_ = new OgreBites::CameraMan(cameraNode_);
    // The camera man moves the node in free-look style at a top speed of 150.
    cameraMan_->setStyle(OgreBites::CS_FREELOOK);
    cameraMan_->setTopSpeed(150);
}

void BaseApplication::createViewports() {
    Ogre::Viewport* vp = window_->addViewport(camera_);
    vp->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    // The aspect comes from the viewport's actual pixels; windowResized repeats this after each
    // resize.
    camera_->setAspectRatio(Ogre::Real(vp->getActualWidth()) / Ogre::Real(vp->getActualHeight()));
}

void BaseApplication::createResourceListener() {}

void BaseApplication::loadResources() { Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups(); }

void BaseApplication::destroyScene() {}

void BaseApplication::createFrameListener() {
    OgreBites::WindowEventUtilities::addWindowEventListener(window_, this);

    trayMgr_ = new OgreBites::TrayManager("InterfaceName", window_, this);
    trayMgr_->hideCursor();

    const Ogre::StringVector details = {"cam.pX", "cam.pY", "cam.pZ", "",          "cam.oW",   "cam.oX",
                                        "cam.oY", "cam.oZ", "",       "Filtering", "Poly Mode"};
    // Values 9 and 10 index the Filtering and Poly Mode rows of the list; the blank names are
    // spacer rows.
    detailsPanel_ = trayMgr_->createParamsPanel(OgreBites::TL_NONE, "DetailsPanel", 200, details);
    detailsPanel_->setParamValue(9, "Bilinear");
    detailsPanel_->setParamValue(10, "Solid");
    detailsPanel_->hide();

    const Ogre::StringVector help(helpNames, helpNames + helpRows);
    // The help panel starts outside any tray; keyPressed moves it in and out with H.
    helpPanel_ = trayMgr_->createParamsPanel(OgreBites::TL_NONE, "HelpPanel", 450, help);
    helpPanel_->hide();

    helpText_ = new TextRenderer(0.31f, 0.94f, "HelpTextManager", "HelpContainer");
    helpText_->addTextBox("HelpText", "pressh H to toggle HELP", 0, 0, 0.4f, 0.4f, Ogre::ColourValue::White,
                          "Ctrl_freak", 0.05f);

    // Registered last, so the frame callback never sees a half-built interface.
    root_->addFrameListener(this);
}

bool BaseApplication::frameRenderingQueued(const Ogre::FrameEvent& evt) {
    // A closed window or shutDown_ returns false, which ends startRendering in go().
    if (window_->isClosed() || shutDown_) return false;
    // The queued size and keys are applied before the tray and camera update, so this frame
    // already uses them.
    applyViewSize();
    applyQueuedKeys();
    trayMgr_->frameRendered(evt);
    // While a tray dialog shows, the camera stands still and the help rows are not refilled.
    if (!trayMgr_->isDialogVisible()) {
        cameraMan_->frameRendered(evt);
        if (helpPanel_->getOverlayElement()->isVisible()) {
            for (int i = 0; i < helpRows; ++i) helpPanel_->setParamValue(i, helpValues[i]);
        }
        helpText_->setText("HelpText", "press H to toggle HELP");
    }
    return true;
}

void BaseApplication::queueKey(int qtKey, bool pressed, bool autoRepeat) {
    // Held-down repeats are ignored, so a toggle key flips once per press.
    if (autoRepeat) return;
    const OgreBites::Keycode code = keycodeOf(qtKey);
    if (code != 0) keys_.push_back({code, pressed});
}

void BaseApplication::applyQueuedKeys() {
    while (!keys_.empty()) {
        const QueuedKey key = keys_.front();
        keys_.pop_front();
        OgreBites::KeyboardEvent evt{};
        evt.type = key.pressed ? OgreBites::KEYDOWN : OgreBites::KEYUP;
        evt.keysym.sym = key.code;
        if (key.pressed)
            keyPressed(evt);
        else
            keyReleased(evt);
        // After ESC the tutorial ends: later keys do not matter.
        if (shutDown_) keys_.clear();
    }
}

bool BaseApplication::keyPressed(const OgreBites::KeyboardEvent& evt) {
    // An open tray dialog swallows every key, the camera's too.
    if (trayMgr_ && trayMgr_->isDialogVisible()) return true;
    switch (evt.keysym.sym) {
    case OgreBites::SDLK_ESCAPE:
        shutDown_ = true;
        break;
    case 'r':
        // Each 1 - x toggle flips a 0/1 flag; e.g. pressing C twice leaves cursorVisible_ as it
        // was.
        resetVirtualDisplay_ = 1 - resetVirtualDisplay_;
        break;
    case 'p':
        if (hostWindow_) hostWindow_->openOptionsDlg();
        break;
    case 'g':
        manualGestureFlip_ = true;
        // G marks the change as made by hand and steps to the next gesture flip.
        SetGestureFlip(gestureFlip_ + 1);
        break;
    case 'h':
        if (helpPanel_ && trayMgr_) {
            // H uses the panel's tray location as its state: it moves the panel into the top-right
            // tray and shows it, or takes it out and hides it.
            if (helpPanel_->getTrayLocation() == OgreBites::TL_NONE) {
                trayMgr_->moveWidgetToTray(helpPanel_, OgreBites::TL_TOPRIGHT, 0);
                helpPanel_->show();
            } else {
                trayMgr_->moveWidgetToTray(helpPanel_, OgreBites::TL_NONE, -1);
                helpPanel_->hide();
            }
        }
        break;
    case 'c':
        cursorVisible_ = 1 - cursorVisible_;
        break;
    case 'n':
        handVisible_ = 1 - handVisible_;
        break;
    case 'm':
        mouseVisible_ = 1 - mouseVisible_;
        break;
    default:
        break;
    }
    // Every key also reaches the camera man, so the W, A, S, D, arrow and page keys named in the
    // help move the camera.
    if (cameraMan_) cameraMan_->keyPressed(evt);
    return true;
}

bool BaseApplication::keyReleased(const OgreBites::KeyboardEvent& evt) {
    if (cameraMan_) cameraMan_->keyReleased(evt);
    return true;
}

bool BaseApplication::mouseMoved(const OgreBites::MouseMotionEvent& evt) {
    // The tray gets the pointer first; the camera sees only the events the tray did not take.
    if (trayMgr_ && trayMgr_->mouseMoved(evt)) return true;
    if (cameraMan_) cameraMan_->mouseMoved(evt);
    return true;
}

bool BaseApplication::mousePressed(const OgreBites::MouseButtonEvent& evt) {
    if (trayMgr_ && trayMgr_->mousePressed(evt)) return true;
    if (cameraMan_) cameraMan_->mousePressed(evt);
    return true;
}

bool BaseApplication::mouseReleased(const OgreBites::MouseButtonEvent& evt) {
    if (trayMgr_ && trayMgr_->mouseReleased(evt)) return true;
    if (cameraMan_) cameraMan_->mouseReleased(evt);
    return true;
}

void BaseApplication::viewResized(int width, int height) {
    // Only records the size; applyViewSize performs the resize at the next frame. Zero or negative
    // sizes are ignored.
    if (width <= 0 || height <= 0) return;
    viewWidth_ = width;
    viewHeight_ = height;
    viewSizeChanged_ = true;
}

void BaseApplication::applyViewSize() {
    if (!viewSizeChanged_ || !window_) return;
    viewSizeChanged_ = false;
    if (static_cast<int>(window_->getWidth()) == viewWidth_ && static_cast<int>(window_->getHeight()) == viewHeight_)
        return;
    window_->resize(viewWidth_, viewHeight_);
    // After the resize Ogre is told the window changed, and then the camera's aspect follows the
    // new viewport size.
    window_->windowMovedOrResized();
    windowResized(window_);
}

void BaseApplication::windowResized(Ogre::RenderWindow* rw) {
    // Before the camera exists this returns at once; only viewport 0 sets the aspect.
    if (!rw || !camera_) return;
    if (rw->getNumViewports() > 0) {
        Ogre::Viewport* vp = rw->getViewport(0);
        camera_->setAspectRatio(Ogre::Real(vp->getActualWidth()) / Ogre::Real(vp->getActualHeight()));
    }
}

void BaseApplication::windowClosed(Ogre::RenderWindow* rw) {
    // Nothing to release: no input devices are opened on the window.
    (void)rw;
}

int BaseApplication::isShuttingDown() { return shutDown_ ? 1 : 0; }

void BaseApplication::exit() {
    // The first call only sets shutDown_ so the render loop stops; a second call also asks the
    // host window, if there is one, to close.
    const bool already = shutDown_;
    shutDown_ = true;
    if (already && hostWindow_) hostWindow_->closeWindowTut();
}
