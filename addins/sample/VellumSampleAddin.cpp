/*
 * Implements the sample add-in's invokable actions. Each call first appends a "Method|arguments"
 * line to m_calls, so the list keeps every invocation in order. The two label actions then set the
 * given object's "text" property, and do nothing more when the label is null.
 */
#include "VellumSampleAddin.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

void VellumSampleAddin::Startup(const QString& programFolder, const QString& operatorNo) {
    m_calls << QStringLiteral("Startup|%1|%2").arg(programFolder, operatorNo);
}

// A label is set through its property, so any control with a "text" will do.
void VellumSampleAddin::Greet(const QString& operatorNo, QObject* label) {
    m_calls << QStringLiteral("Greet|%1").arg(operatorNo);
    if (label != nullptr)
        label->setProperty("text", QStringLiteral("样例插件：%1，您好！").arg(operatorNo));
}

void VellumSampleAddin::CountClicks(QObject* label) {
    // The count rises before it is logged, so the first click records and shows 1.
    ++m_clicks;
    m_calls << QStringLiteral("CountClicks|%1").arg(m_clicks);
    if (label != nullptr)
        label->setProperty("text", QStringLiteral("样例插件：工具栏按钮已按 %1 次").arg(m_clicks));
}

void VellumSampleAddin::ShowOptions() {
    m_calls << QStringLiteral("ShowOptions");
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("dlgSampleAddinOptions"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("样例插件选项"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("样例插件没有需要设置的选项。"), dialog));
    dialog->show();
}
