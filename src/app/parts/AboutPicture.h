#pragma once

#include <QImage>
#include <QString>

// The About box's picture: the logo (logo.png, drawn without them) with the program's version and
// the line saying what a click opens, drawn at run time so they always say what this build is.
class AboutPicture {
public:
    // "Version " and the build's version.
    static QString versionText();
    // Where a click on the picture leads: the web site when the build names one, else the user guide.
    static QString linkText();
    // logo with both lines; a null logo stays null.
    static QImage draw(const QImage& logo);
};
