/*
 * Shows a frameless, always-on-top banner naming the screen side that the hand reached. drawEffect
 * places the window inside a given rectangle and stores where the text goes. paintEvent draws only
 * while onOff has switched drawing_ to 1.
 */
#include "GraphicFX.h"

#include <QFont>
#include <QPainter>
#include <QPen>

GraphicFX::GraphicFX(QWidget* parent)
    : QWidget(parent),
      sides_({"LEFT SIDE", "RIGHT SIDE", "BOTTOM SIDE", "TOP SIDE"}),
      note_("LEAP MOTION CONTROLLER AUTOMATIC INTERACTION HEIGHT IS ON") {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    // A banner must not pull the keyboard focus away from the user's window, nor enter the task list.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
}

GraphicFX::~GraphicFX() = default;

// Out-of-range sides give an empty string rather than indexing past the list.
QString GraphicFX::sideText(int side) const { return (side >= 0 && side < sides_.size()) ? sides_[side] : QString(); }

void GraphicFX::drawEffect(screenBorder side, int width, int height, bool autoHeight) {
    drawEffect(side, QRect(0, 0, width, height), autoHeight);
}

void GraphicFX::drawEffect(screenBorder side, const QRect& space, bool autoHeight) {
    const int s = int(side);
    // In-range values that are none of the four sides reach the default branch and hide the
    // banner.
    if (s < LeftSide || s > NoSide) return;  // not a side at all: leave the banner as it is
    // Stored even before a hide, so paintEvent keeps its own side check.
    side_ = s;
    autoHeight_ = autoHeight ? 1 : 0;
    const int W = space.width(), H = space.height();
    const int x0 = space.x(), y0 = space.y();
    switch (s) {
    case LeftSide:
        setGeometry(x0 + 50, y0 + 100, 50, H - 200);
        // Left side with H=1080: the strip is 50×880 at (x0+50, y0+100). textX=390 and textY=-25
        // become window point (25,390) after the 90° rotation.
        textX_ = (H - 200) / 2 - 50;
        textY_ = -25;
        break;
    case RightSide:
        setGeometry(x0 + W - 100, y0 + 100, 50, H - 200);
        textX_ = (H - 200) / 2 - 50;
        textY_ = -25;
        break;
    case BottomSide:
        // Bottom side with W=1920: the strip is 1820 wide and textX=860. The wider note starts at
        // noteX=685, so both are roughly centred.
        setGeometry(x0 + 50, y0 + H - 150, W - 100, 50);
        textX_ = (W - 100) / 2 - 50;
        textY_ = 25;
        noteX_ = (W - 100) / 2 - 225;
        noteY_ = 45;
        break;
    case TopSide:
        setGeometry(x0 + 50, y0 + 100, W - 100, 50);
        textX_ = (W - 100) / 2 - 50;
        textY_ = 25;
        noteX_ = (W - 100) / 2 - 225;
        noteY_ = 45;
        break;
    default:
        hide();
        return;
    }
    show();
}

void GraphicFX::paintEvent(QPaintEvent*) {
    if (drawing_ == 0 || side_ < LeftSide || side_ > TopSide) return;
    QPainter painter(this);
    painter.setPen(QPen(QBrush(QColor(158, 187, 45, 255)), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setFont(QFont("Arial", 16, 75, false));
    // Left and right strips are tall and narrow, so the text is turned to run down them.
    if (side_ < BottomSide) painter.rotate(90);
    painter.drawText(textX_, textY_, sides_[side_]);
    // noteX_ and noteY_ are set only for the bottom and top sides, so the note is drawn only
    // there.
    if (autoHeight_ && side_ >= BottomSide) {
        painter.setFont(QFont("Arial", 12, 75, false));
        painter.drawText(noteX_, noteY_, note_);
    }
}

void GraphicFX::onOff() {
    // Flips between 0 and 1; repaint draws at once instead of waiting for the event loop.
    drawing_ = 1 - drawing_;
    repaint();
}
