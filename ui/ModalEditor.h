#pragma once

#include <QDialog>
#include <QString>

// The modal editors that managers open: mode 0 new, 1 modify, 2 copy, with the caption "新增",
// "修改" or "复制", then "-" and the title, or for some editors the title first ("计算机管理-新增").
// The manager hands over the current key.
class ModalEditor : public QDialog {
    Q_OBJECT
public:
    enum Mode { New = 0, Modify = 1, Copy = 2 };
    enum class CaptionOrder { ModeFirst, TitleFirst };

    ModalEditor(Mode mode, const QString& title, QString currentKey = {}, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    const QString& currentKey() const { return m_currentKey; }

    static QString captionFor(Mode mode, const QString& title, CaptionOrder order = CaptionOrder::ModeFirst);

protected:
    void setCaptionOrder(CaptionOrder order) { setWindowTitle(captionFor(m_mode, m_title, order)); }

private:
    Mode m_mode;
    QString m_title;
    QString m_currentKey;
};
