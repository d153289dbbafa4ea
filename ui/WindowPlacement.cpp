/*
 * Moves a widget so that its frame is centred on its screen, or over its parent's top-level
 * window.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void LIB_CenterForm(QWidget* form, int mode) {
    if (form == nullptr)
        return;
    QRect area;
    if (mode == 1 && form->parentWidget() != nullptr)
        area = form->parentWidget()->window()->frameGeometry();
    else if (const QScreen* screen =
                 form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An empty area, for example when no screen is found, leaves the widget where it is.
    if (area.isEmpty())
        return;
    const QSize size =
        form->frameGeometry().size().isValid() ? form->frameGeometry().size() : form->sizeHint();
    // For example, an 800×600 frame in a 1920×1080 area at the origin, whose centre is (959,539),
    // moves to (559,239).
    form->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
