/*
 * Drives real message boxes shown by QtMessageService from a zero-delay timer that acts once the
 * modal box is up. It checks the answer each kind gives for Enter, Escape and each button, and
 * that a short text still leaves the box as wide as its bold title plus room for the title bar's
 * buttons.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Shows a real box and acts on it once it is up; returns the service's answer.
int answer(MsgKind kind, const std::function<void(QMessageBox&)>& act) {
    // Queued before show, since the act has to run while the box is up; it acts only if the active
    // modal widget is a QMessageBox.
    QTimer::singleShot(0, [act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(*box);
    });
    QtMessageService service;
    return service.show({.kind = kind, .title = QStringLiteral("提示"), .text = QStringLiteral("继续？")});
}

std::function<void(QMessageBox&)> press(Qt::Key key) {
    return [key](QMessageBox& box) { QTest::keyClick(&box, key); };
}

std::function<void(QMessageBox&)> click(const char* caption) {
    return [caption](QMessageBox& box) {
        // The caption includes the mnemonic marker, so "是(&Y)" matches the button text as set;
        // every matching button is clicked.
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QString::fromUtf8(caption))
                button->click();
        }
    };
}

TEST(QtMessageBoxes, EnterGivesEachKindsDefaultAndEveryButtonMeansItsAnswer) {
    const struct Case {
        const char* name;
        MsgKind kind;
        std::function<void(QMessageBox&)> act;
        int expected;
    } cases[] = {
        {"question, Enter", MsgKind::Question, press(Qt::Key_Return), MsgCancel},
        {"OK-default question, Enter", MsgKind::QuestionOkDefault, press(Qt::Key_Return), MsgOk},
        {"yes-no, Enter", MsgKind::YesNoQuestion, press(Qt::Key_Return), MsgCancel},
        {"yes-no, Escape", MsgKind::YesNoQuestion, press(Qt::Key_Escape), MsgCancel},
        {"yes-no, 是", MsgKind::YesNoQuestion, click("是(&Y)"), MsgOk},
        {"yes-no, 否", MsgKind::YesNoQuestion, click("否(&N)"), MsgNo},
    };
    // Enter takes each kind's default button: cancel for a plain question and for yes-no, OK only
    // for the OK-default kind; for yes-no, Escape also means cancel, and only the 否 button gives
    // MsgNo.
    for (const Case& c : cases)
        EXPECT_EQ(answer(c.kind, c.act), c.expected) << c.name;
}

TEST(QtMessageBoxes, AShortTextStillGivesTheBoxTheWidthOfItsTitleBesideTheTitleBarButtons) {
    const QString title = QStringLiteral("明德大学图书馆");
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The icon and at least three buttons of the window manager share the title bar.
        needed = metrics.horizontalAdvance(title) + 4 * metrics.height();
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageService service;
    service.show({.kind = MsgKind::Information, .title = title, .text = QStringLiteral("完成。")});
    // needed stays 0 only when the timer found no box, which would make the width check
    // meaningless.
    ASSERT_GT(needed, 0) << "the box was shown";
    EXPECT_GE(width, needed);
}

} // namespace
