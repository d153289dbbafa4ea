#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

// The base of every maintenance window shown inside the main window. The main window forwards
// its toolbar buttons to subOperate(key) when the window's kind accepts the key, and mirrors the
// enabled state the window keeps for each key. A window with unsaved changes asks "WCM003" before
// it closes and stays open when the operator refuses.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChildWindow(QString kind, QWidget* parent = nullptr);
    // A window named by its registration (setIdentity), not by itself.
    explicit ChildWindow(QWidget* parent = nullptr) : ChildWindow(QString(), parent) {}

    // The registration's names: the object name and the kind.
    void setIdentity(const QString& windowName, const QString& kind);

    // The active-child kind of the main window ("BaseCode", "Location", ...).
    const QString& kind() const { return m_kind; }

    // A toolbar command ("New", "Modify", "Delete", "Save", "Cancel", "Print", "Up", "Down", "Copy",
    // "Search", or a window's own extra keys); argument is the second value some windows take.
    virtual void subOperate(const QString& key, int argument = 0) = 0;
    // Shows one of the window's tabs (tab sub-nodes of the navigation trees); windows without tabs ignore it.
    virtual void selectTab(int index);

    // Whether the window holds changes not yet saved; it enables "Save" and "Cancel".
    bool isDirty() const { return m_dirty; }
    bool isKeyEnabled(const QString& key) const { return m_enabled.value(key, true); }
    // The caption a toolbar key shows while this window is active; empty keeps the button's own.
    virtual QString keyCaption(const QString& key) const;

    // Asks "WCM003" when there are unsaved changes; true when they may be dropped (or there are none).
    bool confirmLeaveChanges();
    // Asks "WCM001" before discarding changes; true when the operator agrees.
    bool confirmDiscard();
    // Reads what the window shows. Whoever builds a window opens it before showing it (the registry
    // does); a failed read is reported and the window closes once its opener has it.
    void open();
    // False once the window could not read what it shows; it is then closing.
    bool opened() const { return m_opened; }

signals:
    // The enabled state of a toolbar key changed.
    void keyStateChanged(const QString& key, bool enabled);
    // What keyCaption gives has changed.
    void keyCaptionsChanged();
    // A short note for the main window's status bar ("保存成功", or why a command did nothing).
    void statusNote(const QString& text);
    // The system parameters the program runs with were saved; the main window shows them again.
    void parametersChanged();

protected:
    void setDirty(bool dirty);
    void setKeyEnabled(const QString& key, bool enabled);
    void showStatusNote(const QString& text) { emit statusNote(text); }
    // The window's reads when it opens; false on the first failure, its error left for the report.
    virtual bool readContents();
    // Called when the close may go ahead; windows drop their unsaved rows here.
    virtual void discardChanges();
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_kind;
    bool m_dirty = false;
    bool m_opened = true;
    QHash<QString, bool> m_enabled;
};
