#include "QtMessageService.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The title bar's icon and buttons beside the title, in text lines.
constexpr int TitleBarLines = 8;

QMessageBox::Icon iconOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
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

// A box sized for its text alone lets the window manager cut its title ("明德大…书馆"): its layout
// is kept as wide as the title in the title bar's bold font, with the bar's icon and buttons.
void fitTitle(QMessageBox& box) {
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + TitleBarLines * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
}

} // namespace

int QtMessageService::show(const MessageRequest& request) {
    if (kindBeeps(request.kind))
        QApplication::beep();
    QMessageBox box(iconOf(request.kind), request.title, request.text);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setWindowModality(Qt::ApplicationModal);
    fitTitle(box);
    if (request.kind == MsgKind::YesNoQuestion)
        return askYesNo(box);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = kindOffersCancel(request.kind) ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(kindDefaultAnswer(request.kind) == MsgCancel && cancel != nullptr ? cancel : ok);
    box.setEscapeButton(cancel != nullptr ? cancel : ok);
    box.exec();
    return box.clickedButton() == ok ? MsgOk : MsgCancel;
}
