/*
 * Copies the logo and paints two centred lines of text onto it: the version line and a hint saying
 * what a click opens. Both texts come from build-time macros, so a build without VELMO_VERSION
 * shows "Version " alone, and one without a web host points to the user guide.
 */
#include "AboutPicture.h"

#include "UserGuide.h"

#include <QFont>
#include <QPainter>

#ifndef VELMO_VERSION
#define VELMO_VERSION ""
#endif

namespace {

// The logo's own type and colours (tools/assets/appimages).
QFont logoFont(int pixels, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

QString AboutPicture::versionText() { return QStringLiteral("Version " VELMO_VERSION); }

QString AboutPicture::linkText() {
    return UserGuide::webHost().isEmpty() ? QStringLiteral("CLICK TO READ THE USER GUIDE")
                                          : QStringLiteral("CLICK TO VISIT THE WEB SITE");
}

QImage AboutPicture::draw(const QImage& logo) {
    if (logo.isNull()) return logo;
    // QPainter needs a format it can draw on; convertToFormat returns a new image, so the caller's
    // logo stays unpainted.
    QImage picture = logo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Both lines across the picture, in the bands the logo leaves free (it is 300 wide).
    const qreal w = picture.width();
    p.setPen(QColor(0x5f, 0x6b, 0x70));
    p.setFont(logoFont(14, false));
    p.drawText(QRectF(0, 148, w, 22), Qt::AlignCenter, versionText());
    p.setPen(QColor(0x2f, 0xa8, 0x4f));
    p.setFont(logoFont(12, true));
    p.drawText(QRectF(0, 204, w, 20), Qt::AlignCenter, linkText());
    return picture;
}
