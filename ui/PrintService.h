#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractItemModel;
class QPrinter;
class QWidget;

// A list to print: a title, column captions and rows of text; on the first page, lines that say what
// the list covers and a figure (a chart) may come before the rows.
struct PrintJob {
    QString title;
    QStringList headers;
    std::vector<QStringList> rows;
    QStringList headerLines{};
    QImage figure{};

    static PrintJob fromModel(const QString& title, const QAbstractItemModel& model);
};

// Header and footer texts are "left|centre|right": the title goes out as "|title" (centred) and
// the footer as "||第%d页" (right, with the page number); under the title a line "日期：" and the date.
class PrintService {
public:
    static QString titleText(const QString& title) { return QLatin1Char('|') + title; }
    static QString footerText() { return QStringLiteral("||第%d页"); }
    static QString dateCaption();

    static void preview(const PrintJob& job, QWidget* parent);
    static bool print(const PrintJob& job, QWidget* parent);
    // Writes the list as a PDF file (also what tests read back); false when the file cannot be written.
    static bool printToPdf(const PrintJob& job, const QString& path);
    // Draws the job page by page; returns the number of pages.
    static int render(const PrintJob& job, QPrinter& printer);
};
