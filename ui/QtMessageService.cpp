#include "QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Question:
    case MsgKind::QuestionOkDefault:
        return QMessageBox::Question;
    default:
        return QMessageBox::Critical;
    }
}

} // namespace

int QtMessageService::show(const MessageRequest& request) {
    if (kindBeeps(request.kind))
        QApplication::beep();
    QMessageBox box(iconOf(request.kind), request.title, request.text);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = kindOffersCancel(request.kind) ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(kindDefaultAnswer(request.kind) == MsgCancel && cancel != nullptr ? cancel : ok);
    box.setEscapeButton(cancel != nullptr ? cancel : ok);
    box.exec();
    return box.clickedButton() == ok ? MsgOk : MsgCancel;
}
