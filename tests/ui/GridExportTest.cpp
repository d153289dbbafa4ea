/*
 * Exports grid views to CSV and XLSX files and reads them back with small readers of its own, then
 * compares the result to the model. readCsv parses the bytes by hand. unzip, sharedStrings and
 * readXlsx rebuild the first sheet from the archive's XML. The tests also cover hidden and moved
 * columns, flag columns shown as ticks, paths that cannot be written, which cells become numbers,
 * and which grid of a window is chosen for export.
 */
#include "GridExport.h"

#include "GridModel.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using Rows = std::vector<QStringList>;

// What a spreadsheet reads back from the CSV: fields split at commas and line ends outside quotes,
// where a line ends at CR LF, a bare LF or a bare CR.
Rows readCsv(QByteArray bytes) {
    // The file must open with the UTF-8 byte order mark, which is cut off before decoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Parsing starts with one empty row, and every line end outside quotes opens the next one. The
    // row opened after the last line end is removed at the end, so the text is expected to end
    // with a line end.
    Rows rows(1);
    QString field;
    bool quoted = false;
    // Yields a null QChar past the end, so a quote or CR in the last position has no partner.
    const auto next = [&text](qsizetype i) { return i + 1 < text.size() ? text[i + 1] : QChar(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote: "他说""好""" reads as 他说"好". Line
            // breaks inside quotes stay in the field.
            if (c == QLatin1Char('"') && next(i) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            rows.back() << field;
            field.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
            if (c == QLatin1Char('\r') && next(i) == QLatin1Char('\n'))
                ++i;
        } else {
            field += c;
        }
    }
    rows.pop_back(); // after the last line end
    return rows;
}

std::map<QString, QByteArray> unzip(const QString& path) {
    std::map<QString, QByteArray> files;
    // The reader is freed by archive_read_free on every return path.
    std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_filename(zip.get(), QFile::encodeName(path).constData(), 16384) != ARCHIVE_OK) {
        ADD_FAILURE() << archive_error_string(zip.get());
        return files;
    }
    archive_entry* entry = nullptr;
    // Each entry is read in 8192-byte chunks until archive_read_data returns 0 or less, and is
    // then stored under its path name.
    while (archive_read_next_header(zip.get(), &entry) == ARCHIVE_OK) {
        QByteArray content;
        char buffer[8192];
        la_ssize_t n = 0;
        while ((n = archive_read_data(zip.get(), buffer, sizeof buffer)) > 0)
            content.append(buffer, n);
        files[QString::fromUtf8(archive_entry_pathname(entry))] = content;
    }
    return files;
}

// Text as the spreadsheet means it: "_xHHHH_" stands for the character HHHH.
QString unescapeXlsx(QString text) {
    // Each _xHHHH_ is replaced by the one character with that hex code.
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = escaped.match(text, from)).hasMatch()) {
        const QChar c(match.captured(1).toUShort(nullptr, 16));
        text.replace(match.capturedStart(), match.capturedLength(), c);
        // The search goes on one past the decoded character, so it is never read again.
        // "_x005F_x0041_" becomes "_x0041_", not "A".
        from = match.capturedStart() + 1;
    }
    return text;
}

// Each si element starts a new entry, and the text of every t inside it is added to that entry, so
// rich-text runs join into one string.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si"))
            strings << QString();
        else if (reader.isStartElement() && reader.name() == QLatin1String("t"))
            strings.back() += unescapeXlsx(reader.readElementText());
    }
    return strings;
}

// Rebuilds the first sheet as rows of strings. Each c element remembers its reference and type,
// and the next v or inline t gives its value.
Rows readXlsx(const QString& path) {
    const auto files = unzip(path);
    EXPECT_TRUE(files.count(QStringLiteral("xl/worksheets/sheet1.xml")));
    const QStringList strings = files.count(QStringLiteral("xl/sharedStrings.xml"))
                                    ? sharedStrings(files.at(QStringLiteral("xl/sharedStrings.xml")))
                                    : QStringList();
    Rows rows;
    QXmlStreamReader reader(files.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    QString type;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("c")) {
            reference = reader.attributes().value(QLatin1String("r")).toString();
            type = reader.attributes().value(QLatin1String("t")).toString();
        } else if (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")) {
            const QString value = reader.readElementText();
            static const QRegularExpression cell(QStringLiteral("^([A-Z]+)([0-9]+)$"));
            const auto parts = cell.match(reference);
            int column = 0;
            // Column letters count in base 26 from 1: "AB" gives 1 × 26 + 2 = 28, stored at index
            // 27.
            for (const QChar letter : parts.captured(1))
                column = column * 26 + (letter.unicode() - 'A' + 1);
            // Rows and cells are grown as needed. Skipped cells become empty strings, and trailing
            // empty cells do not appear at all.
            const auto row = static_cast<size_t>(parts.captured(2).toInt() - 1);
            if (rows.size() <= row)
                rows.resize(row + 1);
            QStringList& cells = rows[row];
            while (cells.size() < column)
                cells << QString();
            cells[column - 1] =
                type == QLatin1String("s") ? strings.value(value.toInt()) : unescapeXlsx(value);
        }
    }
    return rows;
}

// The references ("B2") of the sheet's number cells: those without a text type.
QStringList numberCells(const QString& path) {
    const auto files = unzip(path);
    QStringList out;
    QXmlStreamReader reader(files.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("c"))
            continue;
        const QStringView type = reader.attributes().value(QLatin1String("t"));
        if (type.isEmpty() || type == QLatin1String("n"))
            out << reader.attributes().value(QLatin1String("r")).toString();
    }
    return out;
}

// The headings and cells hold the cases a CSV writer must quote or keep: commas, quotes, CR LF, a
// lone LF, a lone CR, spaces at both ends, an empty cell, a formula-like "=1+1" and the leading
// zeros of "0001".
const QStringList Headers = {QStringLiteral("题名"), QStringLiteral("备注, 说明"), QStringLiteral("代码")};
const Rows Cells = {
    {QStringLiteral("数据库系统原理"), QStringLiteral("他说\"好\", 然后走了"), QStringLiteral("0001")},
    {QStringLiteral("第一行\n第二行"), QStringLiteral("行一\r\n行二"), QStringLiteral("  前后空格  ")},
    {QStringLiteral("'引号' 与 \"\""), QString(), QStringLiteral("=1+1")},
    {QStringLiteral("旧式\r换行"), QStringLiteral("单独\n换行"), QStringLiteral("末尾\r")},
};

class GridExport : public testing::Test {
protected:
    void SetUp() override {
        model.setHorizontalHeaderLabels(Headers);
        for (const QStringList& row : Cells) {
            QList<QStandardItem*> items;
            for (const QString& cell : row)
                items << new QStandardItem(cell);
            model.appendRow(items);
        }
        view.setModel(&model);
        ASSERT_TRUE(dir.isValid());
    }
    // The rows padded to the width of the grid: empty trailing cells leave nothing in the sheet.
    static Rows padded(Rows rows, qsizetype width) {
        for (QStringList& row : rows) {
            while (row.size() < width)
                row << QString();
        }
        return rows;
    }
    // The heading row followed by the model's cells, in model order.
    Rows expected() const {
        Rows rows{Headers};
        rows.insert(rows.end(), Cells.begin(), Cells.end());
        return rows;
    }

    QStandardItemModel model;
    QTableView view;
    QTemporaryDir dir;
};

TEST_F(GridExport, ChineseTextQuotesCommasAndLineBreaksComeBackIdenticalFromCsvAndXlsx) {
    const GridTable table = GridTable::fromView(view);
    QString error;
    const QString csvPath = dir.filePath(QStringLiteral("表格.csv"));
    ASSERT_TRUE(writeGridFile(table, GridFileFormat::Csv, csvPath, error)) << error.toStdString();
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_EQ(readCsv(bytes), expected());
    // On disk the rows are separated by CR LF, and fields holding line breaks are quoted with the
    // breaks kept exactly.
    EXPECT_TRUE(bytes.contains("\r\n\"旧式\r换行\",\"单独\n换行\",\"末尾\r\"\r\n")) << bytes.toStdString();

    const QString xlsxPath = dir.filePath(QStringLiteral("表格.xlsx"));
    ASSERT_TRUE(writeGridFile(table, GridFileFormat::Xlsx, xlsxPath, error)) << error.toStdString();
    EXPECT_EQ(padded(readXlsx(xlsxPath), Headers.size()), expected());
}

TEST_F(GridExport, TheFileHoldsTheColumnsAsShownAndTicksAsPrinted) {
    // Column 1 is hidden and logical column 2 is moved to the front. The table follows the view,
    // so it holds 代码 then 题名, and the hidden column is left out.
    view.setColumnHidden(1, true);
    view.horizontalHeader()->moveSection(2, 0);
    const GridTable table = GridTable::fromView(view);
    EXPECT_EQ(table.headers, (QStringList{QStringLiteral("代码"), QStringLiteral("题名")}));
    EXPECT_EQ(table.rows[0], (QStringList{QStringLiteral("0001"), QStringLiteral("数据库系统原理")}));

    // In a flag column "1" is exported as a tick and "0" as an empty cell.
    GridModel flags({columns::text("名称"), columns::flag()});
    flags.appendRow({QStringLiteral("甲"), QStringLiteral("1")});
    flags.appendRow({QStringLiteral("乙"), QStringLiteral("0")});
    QTableView flagView;
    flagView.setModel(&flags);
    const GridTable ticks = GridTable::fromView(flagView);
    EXPECT_EQ(ticks.rows,
              (Rows{{QStringLiteral("甲"), QStringLiteral("√")}, {QStringLiteral("乙"), QString()}}));
}

TEST_F(GridExport, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    QString error;
    const GridTable table = GridTable::fromView(view);
    for (const GridFileFormat format : {GridFileFormat::Csv, GridFileFormat::Xlsx}) {
        // The parent folder "missing" does not exist, so both formats must fail, fill in the error
        // and leave no file behind.
        const QString path = dir.filePath(QStringLiteral("missing/table"));
        error.clear();
        EXPECT_FALSE(writeGridFile(table, format, path, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(GridExport, NumbersGoToTheSheetAsNumbersAndCodesAsText) {
    QStandardItemModel values;
    values.setHorizontalHeaderLabels(
        {QStringLiteral("代码"), QStringLiteral("册数"), QStringLiteral("单价")});
    const auto item = [](const QVariant& value) {
        auto* cell = new QStandardItem;
        cell->setData(value, Qt::DisplayRole);
        return cell;
    };
    // Integers and doubles in DisplayRole become number cells B2 and C2. Strings stay text even
    // when they look numeric ("0012", "1e3", "3"), and the empty QVariant leaves its cell empty.
    values.appendRow({item(QStringLiteral("0012")), item(12), item(2.5)});
    values.appendRow({item(QStringLiteral("1e3")), item(QVariant()), item(QStringLiteral("3"))});
    QTableView valuesView;
    valuesView.setModel(&values);

    // Only the number column gives a number cell, B2. "0007" in the code column and "42" in the
    // text column stay text.
    GridModel grid(
        {columns::code(QStringLiteral("\\d{4}")), columns::number("默认值"), columns::text("备注")});
    grid.appendRow({QStringLiteral("0007"), QStringLiteral("1.5"), QStringLiteral("42")});
    QTableView gridView;
    gridView.setModel(&grid);

    const struct Case {
        const QTableView* view;
        QStringList numbers;
        Rows rows;
    } cases[] = {
        {&valuesView,
         {QStringLiteral("B2"), QStringLiteral("C2")},
         {{QStringLiteral("代码"), QStringLiteral("册数"), QStringLiteral("单价")},
          {QStringLiteral("0012"), QStringLiteral("12"), QStringLiteral("2.5")},
          {QStringLiteral("1e3"), QString(), QStringLiteral("3")}}},
        {&gridView,
         {QStringLiteral("B2")},
         {{QStringLiteral("代码"), QStringLiteral("默认值"), QStringLiteral("备注")},
          {QStringLiteral("0007"), QStringLiteral("1.5"), QStringLiteral("42")}}},
    };
    for (const Case& c : cases) {
        // Both cases write to the same path, so the second export replaces the first file.
        const QString path = dir.filePath(QStringLiteral("数值.xlsx"));
        QString error;
        ASSERT_TRUE(writeGridFile(GridTable::fromView(*c.view), GridFileFormat::Xlsx, path, error))
            << error.toStdString();
        EXPECT_EQ(numberCells(path), c.numbers);
        EXPECT_EQ(padded(readXlsx(path), 3), c.rows) << "numbers read back as shown";
    }
}

// Neither grid has focus here. The first child grid that is not explicitly hidden is chosen, and a
// null window gives null.
TEST(GridExportChoice, AWindowExportsItsFocusedGridElseItsFirstShownOne) {
    QWidget window;
    auto* hidden = new QTableView(&window);
    auto* shown = new QTableView(&window);
    hidden->hide();
    EXPECT_EQ(exportableGrid(&window), shown);
    hidden->show();
    EXPECT_EQ(exportableGrid(&window), hidden);
    EXPECT_EQ(exportableGrid(nullptr), nullptr);
}

} // namespace
