#pragma once

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

// The options form places its widgets at fixed pixel positions, drawn for a 12-pixel font (9
// points at 96 dpi). A larger font, from the desktop's text scaling or its font size, makes the
// whole form grow with it, so that every caption keeps its room; at 12 pixels or less the form
// stays as drawn. It never grows past the screen's free area.
class FormScale {
public:
    static constexpr double designFontPixels = 12.0;

    // The factor for font at logicalDpi, for a form of size design on a screen with available room.
    static double factor(const QFont& font, double logicalDpi, const QSize& design, const QSize& available);
    // r grown by factor; neighbours that touched still touch.
    static QRect scaled(const QRect& r, double factor);

    // Grows dialog (of fixed size) and the widgets the form placed on it and on its tab pages by the
    // factor for its own font and screen. Returns the factor.
    static double apply(QWidget* dialog);
};
