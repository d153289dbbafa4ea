/*
 * Implements the shared behaviour of the maintenance windows. Opening reads the contents and, on
 * failure, reports the error and schedules a close. The dirty flag drives the Save and Cancel
 * keys. The per-key enabled map emits keyStateChanged only on real changes. Closing asks about
 * unsaved changes before discarding them.
 */
#include "ChildWindow.h"

#include "ErrorReport.h"
#include "LibMsg.h"
#include "basLibCommon.h"

#include <QCloseEvent>
#include <QMetaObject>

ChildWindow::ChildWindow(QString kind, QWidget* parent) : QWidget(parent), m_kind(std::move(kind)) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildWindow::setIdentity(const QString& windowName, const QString& kind) {
    setObjectName(windowName);
    m_kind = kind;
}

void ChildWindow::selectTab(int) {}

void ChildWindow::open() {
    if (readContents())
        return;
    LIB_DB_ShowError();
    m_opened = false;
    // The close is queued so it runs after open returns; with WA_DeleteOnClose set, closing at
    // once could delete the window while its opener still holds it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool ChildWindow::readContents() {
    return true;
}

bool ChildWindow::confirmLeaveChanges() {
    // Only an answer of 1 lets the changes go; a clean window never asks.
    return !m_dirty || LIB_ShowMsg(QStringLiteral("WCM003")) == 1;
}

bool ChildWindow::confirmDiscard() {
    return !m_dirty || LIB_ShowMsg(QStringLiteral("WCM001")) == 1;
}

void ChildWindow::setDirty(bool dirty) {
    m_dirty = dirty;
    setKeyEnabled(QStringLiteral("Save"), dirty);
    setKeyEnabled(QStringLiteral("Cancel"), dirty);
}

QString ChildWindow::keyCaption(const QString&) const {
    return {};
}

void ChildWindow::setKeyEnabled(const QString& key, bool enabled) {
    // Setting a key to the state it already holds emits nothing. A key never set reads as enabled
    // in isKeyEnabled, but its first set still emits.
    const auto it = m_enabled.constFind(key);
    if (it != m_enabled.cend() && *it == enabled)
        return;
    m_enabled.insert(key, enabled);
    emit keyStateChanged(key, enabled);
}

void ChildWindow::discardChanges() {
    m_dirty = false;
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (!confirmLeaveChanges()) {
        event->ignore();
        return;
    }
    // Changes are dropped only after the operator agreed, so a refused close keeps the unsaved
    // rows.
    discardChanges();
    event->accept();
}
