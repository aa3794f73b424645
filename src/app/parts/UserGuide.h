#pragma once

#include <QString>

class QWidget;

// What "Online Help" and the About box's link open: the product's web site when the build names one
// (VELMO_WEB_HOST), else the user guide that ships with the program.
class UserGuide {
public:
    // The web site's host given at build time; empty when none was.
    static QString webHost();
    // "http://HOST/help.html", else the shipped guide as a file URL (empty when it is missing).
    static QString helpAddress();
    // "http://HOST", else the same as helpAddress().
    static QString siteAddress();

    // Asks whether to open address (parent's question box) and on Yes opens it through the desktop's
    // handler, started with the user's own environment. A missing guide, or one that nothing could
    // open, gets a message saying where it is. True when a handler was started.
    static bool offer(const QString& address, QWidget* parent);
    // The same without the question.
    static bool open(const QString& address, QWidget* parent);
};
