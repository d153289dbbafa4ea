/*
 * Shows or clears the wait cursor, and does nothing without a GUI application object.
 */
#include "BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

void LIB_SetBusyPointer(bool busy) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QGuiApplication::restoreOverrideCursor();
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
