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
    case MsgKind::WarningQuestion:
        return QMessageBox::Warning;
    case MsgKind::Question:
    case MsgKind::QuestionOkDefault:
    case MsgKind::YesNoQuestion:
        return QMessageBox::Question;
    default:
        return QMessageBox::Critical;
    }
}

// 是, 否 and 取消, with 取消 the default and the answer to Escape.
int askYesNo(QMessageBox& box) {
    QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return MsgOk;
    return box.clickedButton() == no ? MsgNo : MsgCancel;
}

} // namespace

int QtMessageService::show(const MessageRequest& request) {
    if (kindBeeps(request.kind))
        QApplication::beep();
    QMessageBox box(iconOf(request.kind), request.title, request.text);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setWindowModality(Qt::ApplicationModal);
    if (request.kind == MsgKind::YesNoQuestion)
        return askYesNo(box);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = kindOffersCancel(request.kind) ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(kindDefaultAnswer(request.kind) == MsgCancel && cancel != nullptr ? cancel : ok);
    box.setEscapeButton(cancel != nullptr ? cancel : ok);
    box.exec();
    return box.clickedButton() == ok ? MsgOk : MsgCancel;
}
