#include "FormScale.h"

#include <QFont>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

int grown(int v, double factor) { return static_cast<int>(std::lround(v * factor)); }

// A picture frame shows a bitmap at its own size: it keeps that size, centred on its grown place.
bool isPicture(const QWidget* w) { return w->styleSheet().contains(QLatin1String("background-image")); }

void place(QWidget* w, double factor) {
    const QRect r = w->geometry();
    QRect to = FormScale::scaled(r, factor);
    if (isPicture(w)) to = QRect(to.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
    w->setGeometry(to);
    if (auto* table = qobject_cast<QTableWidget*>(w)) {
        QHeaderView* header = table->horizontalHeader();
        QVector<int> sizes;
        for (int s = 0; s < header->count(); ++s) sizes.append(header->sectionSize(s));
        header->setMinimumSectionSize(grown(header->minimumSectionSize(), factor));
        header->setDefaultSectionSize(grown(header->defaultSectionSize(), factor));
        for (int s = 0; s < sizes.size(); ++s) header->resizeSection(s, grown(sizes[s], factor));
    }
}

}  // namespace

double FormScale::factor(const QFont& font, double logicalDpi, const QSize& design, const QSize& available) {
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * logicalDpi / 72.0;
    double f = pixels / designFontPixels;
    if (!available.isEmpty() && !design.isEmpty())
        f = std::min({f, double(available.width()) / design.width(), double(available.height()) / design.height()});
    return std::max(1.0, f);
}

QRect FormScale::scaled(const QRect& r, double factor) {
    const int left = grown(r.x(), factor), top = grown(r.y(), factor);
    return QRect(left, top, grown(r.x() + r.width(), factor) - left, grown(r.y() + r.height(), factor) - top);
}

double FormScale::apply(QWidget* dialog) {
    const QScreen* screen = dialog->screen();
    const QSize design = dialog->size();
    const double f =
        factor(dialog->font(), dialog->logicalDpiY(), design, screen ? screen->availableGeometry().size() : QSize());
    if (f == 1.0) return f;
    dialog->setFixedSize(grown(design.width(), f), grown(design.height(), f));
    // The form's own widgets: those on the dialog and on each tab page. What is inside them (a tab
    // bar, a combo box's parts) is laid out by the widget itself.
    for (QWidget* w : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        place(w, f);
        auto* tabs = qobject_cast<QTabWidget*>(w);
        for (int t = 0; tabs && t < tabs->count(); ++t)
            for (QWidget* c : tabs->widget(t)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                place(c, f);
    }
    return f;
}
