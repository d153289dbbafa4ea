#include "PrintService.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

constexpr int CellPadding = 4;
// The part of the first page a figure may take; the rows get the rest.
constexpr double MaxFigureShare = 0.45;

// Draws "left|centre|right" across a line.
void drawBanded(QPainter& painter, const QRect& line, const QString& text, int page) {
    QStringList parts = text.split(QLatin1Char('|'));
    while (parts.size() < 3)
        parts << QString();
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        QString part = parts[i];
        part.replace(QLatin1String("%d"), QString::number(page));
        painter.drawText(line, static_cast<int>(alignments[i] | Qt::AlignVCenter), part);
    }
}

std::vector<int> columnWidths(const PrintJob& job, const QFontMetrics& metrics, int available) {
    std::vector<int> widths(static_cast<size_t>(job.headers.size()), 0);
    const auto widen = [&](const QStringList& cells) {
        for (qsizetype c = 0; c < job.headers.size(); ++c)
            widths[static_cast<size_t>(c)] = std::max(
                widths[static_cast<size_t>(c)], metrics.horizontalAdvance(cells.value(c)) + 2 * CellPadding);
    };
    widen(job.headers);
    for (const QStringList& row : job.rows)
        widen(row);
    int total = 0;
    for (int w : widths)
        total += w;
    if (total > available && total > 0) {
        for (int& w : widths)
            w = w * available / total;
    }
    return widths;
}

void drawRow(QPainter& painter, const QStringList& cells, const std::vector<int>& widths, int left, int top,
             int height) {
    int x = left;
    for (size_t c = 0; c < widths.size(); ++c) {
        const QRect box(x, top, widths[c], height);
        painter.drawRect(box);
        painter.drawText(box.adjusted(CellPadding, 0, -CellPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         cells.value(static_cast<qsizetype>(c)));
        x += widths[c];
    }
}

// The header lines and the figure of the first page, within area; returns where the rows begin.
int drawPreamble(QPainter& painter, const PrintJob& job, const QRect& area, int lineHeight) {
    int y = area.top();
    for (const QString& line : job.headerLines) {
        drawBanded(painter, QRect(area.left(), y, area.width(), lineHeight), line, 1);
        y += lineHeight;
    }
    if (!job.figure.isNull()) {
        const QSize room(area.width(), static_cast<int>(area.height() * MaxFigureShare));
        const QSize size = job.figure.size().scaled(room, Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(area.left() + (area.width() - size.width()) / 2, y), size),
                          job.figure);
        y += size.height() + lineHeight / 2;
    }
    return y;
}

} // namespace

PrintJob PrintJob::fromModel(const QString& title, const QAbstractItemModel& model) {
    PrintJob job;
    job.title = title;
    for (int c = 0; c < model.columnCount(); ++c)
        job.headers << model.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant check = model.data(index, Qt::CheckStateRole);
            row << (check.isValid()
                        ? (check.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("√") : QString())
                        : model.data(index).toString());
        }
        job.rows.push_back(row);
    }
    return job;
}

QString PrintService::dateCaption() {
    return QStringLiteral("日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

int PrintService::render(const PrintJob& job, QPrinter& printer) {
    QPainter painter(&printer);
    if (!painter.isActive())
        return 0;
    const QRect page = painter.viewport();
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height() + 2 * CellPadding;
    const std::vector<int> widths = columnWidths(job, metrics, page.width());
    int pageNumber = 1;
    int y = 0;
    const auto startPage = [&] {
        QFont titleFont = painter.font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
        painter.save();
        painter.setFont(titleFont);
        drawBanded(painter, QRect(0, 0, page.width(), lineHeight * 2), titleText(job.title), pageNumber);
        painter.restore();
        drawBanded(painter, QRect(0, lineHeight * 2, page.width(), lineHeight), dateCaption(), pageNumber);
        drawBanded(painter, QRect(0, page.height() - lineHeight, page.width(), lineHeight), footerText(),
                   pageNumber);
        y = lineHeight * 3;
        if (pageNumber == 1)
            y = drawPreamble(painter, job, QRect(0, y, page.width(), page.height() - lineHeight * 5),
                             lineHeight);
        drawRow(painter, job.headers, widths, 0, y, lineHeight);
        y += lineHeight;
    };
    startPage();
    for (const QStringList& row : job.rows) {
        if (y + lineHeight > page.height() - lineHeight * 2) {
            printer.newPage();
            ++pageNumber;
            startPage();
        }
        drawRow(painter, row, widths, 0, y, lineHeight);
        y += lineHeight;
    }
    return pageNumber;
}

void PrintService::preview(const PrintJob& job, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(job.title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job](QPrinter* target) { render(job, *target); });
    dialog.exec();
}

bool PrintService::print(const PrintJob& job, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return render(job, printer) > 0;
}

bool PrintService::printToPdf(const PrintJob& job, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return render(job, printer) > 0;
}
