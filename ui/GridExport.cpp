/*
 * Turns a table view into a GridTable snapshot of its visible columns, in on-screen order, and
 * writes that snapshot as a CSV file or as an xlsx workbook. fromView reads captions and cell text
 * through the model and marks, cell by cell, whether the value is a number; gridCsv and writeXlsx
 * then read only the snapshot, so writing never touches the view. exportGrid runs the operator's
 * path: the save dialog, the added suffix, the overwrite question, the write, then a message.
 * GridExportMenu puts the two export entries into a menu and, as an event filter, opens such a
 * menu on a right click into a grid viewport. exportableGrid picks the grid that a window's
 * command exports.
 */
#include "GridExport.h"

#include "GridModel.h"
#include "LibMsg.h"
#include "MessageService.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <QTableView>
#include <xlsxwriter.h>

namespace {

const QString CsvFilter = QStringLiteral("CSV 文件 (*.csv)");
const QString XlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");

// A check state, when the model gives one, wins over the display text: a ticked cell exports as
// "√" and an unticked one as empty. GridModel gives no display text for check columns, so they
// would otherwise come out blank.
QString cellText(const QAbstractItemModel& model, const QModelIndex& index) {
    const QVariant check = model.data(index, Qt::CheckStateRole);
    if (check.isValid())
        return check.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("√") : QString();
    return model.data(index).toString();
}

// A number by the value the model holds, or by the kind of a code grid's column.
bool isNumberCell(const QAbstractItemModel& model, const QModelIndex& index) {
    // The EditRole type is tried first, so a model that stores ints or doubles marks those cells
    // numeric whatever their column is; GridModel stores every cell as a QString, so its cells
    // fall through to the column-kind test.
    switch (model.data(index, Qt::EditRole).typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        break;
    }
    // Any model other than GridModel whose data is text leaves its cells as text.
    const auto* grid = qobject_cast<const GridModel*>(&model);
    if (grid == nullptr)
        return false;
    const ValueKind kind = grid->column(index.column()).kind;
    return kind == ValueKind::Number || kind == ValueKind::Integer || kind == ValueKind::Amount;
}

QByteArray csvField(const QString& text) {
    QByteArray field = text.toUtf8();
    // Only fields holding a quote, comma, CR or LF are quoted: a"b,c becomes "a""b,c", while abc
    // stays bare.
    if (field.contains('"') || field.contains(',') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace('"', "\"\"") + '"';
    return field;
}

void appendCsvLine(QByteArray& out, const QStringList& cells) {
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += ',';
        out += csvField(cells[c]);
    }
    // Every line, the last one included, ends in CR LF.
    out += "\r\n";
}

bool writeCsv(const GridTable& table, const QString& path, QString& error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only at commit, so a failed write
    // leaves any existing file as it was. Because of the short-circuit order, error is taken from
    // whichever step failed first.
    if (!file.open(QIODevice::WriteOnly) || file.write(gridCsv(table)) < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Codes go in as text, so that they keep their leading zeros; numbers as numbers, so that they add up.
bool writeXlsx(const GridTable& table, const QString& path, QString& error) {
    // The libxlsxwriter C API takes a narrow file name, so the path is converted to the local
    // file-name encoding.
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(fileName.constData());
    if (workbook == nullptr) {
        error = QStringLiteral("cannot create the workbook");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* caption = workbook_add_format(workbook);
    format_set_bold(caption);
    // The lambda shares this variable: the first failed write stops all later cells and rows, and
    // the workbook is still closed below.
    lxw_error failure = LXW_NO_ERROR;
    const auto writeRow = [&](lxw_row_t row, const QStringList& cells, lxw_format* format,
                              const std::function<bool(qsizetype)>& isNumber) {
        for (qsizetype c = 0; c < cells.size() && failure == LXW_NO_ERROR; ++c) {
            // An empty cell is skipped, so the sheet cell stays blank instead of holding an empty
            // string.
            if (cells[c].isEmpty())
                continue;
            const auto column = static_cast<lxw_col_t>(c);
            bool numeric = false;
            // A cell marked numeric that does not parse, such as "12a", leaves numeric false and
            // is written as a string.
            const double number = isNumber(c) ? cells[c].toDouble(&numeric) : 0;
            failure = numeric
                          ? worksheet_write_number(sheet, row, column, number, format)
                          : worksheet_write_string(sheet, row, column, cells[c].toUtf8().constData(), format);
        }
    };
    // The caption row is sheet row 0, bold and never numeric, so data row r goes to sheet row r+1.
    writeRow(0, table.headers, caption, [](qsizetype) { return false; });
    for (size_t r = 0; r < table.rows.size() && failure == LXW_NO_ERROR; ++r)
        writeRow(static_cast<lxw_row_t>(r + 1), table.rows[r], nullptr,
                 [&table, r](qsizetype c) { return table.isNumber(r, c); });
    worksheet_freeze_panes(sheet, 1, 0);
    // The close runs even after a failed write so that the workbook is released. Its own error is
    // kept only when nothing failed earlier, so the first error is the one reported.
    const lxw_error closed = workbook_close(workbook);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(failure));
        // A failed write does not leave a partial workbook behind at path.
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

GridTable GridTable::fromView(const QTableView& view) {
    GridTable table;
    const QAbstractItemModel* model = view.model();
    if (model == nullptr)
        return table;
    const QHeaderView& header = *view.horizontalHeader();
    std::vector<int> columns;
    // The loop walks visual positions and maps each one to its model column. If the operator
    // dragged logical column 2 to the front, the export starts with column 2; hidden columns are
    // left out.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (!view.isColumnHidden(column))
            columns.push_back(column);
    }
    for (const int column : columns)
        table.headers << model->headerData(column, Qt::Horizontal).toString();
    table.rows.reserve(static_cast<size_t>(model->rowCount()));
    table.numbers.reserve(static_cast<size_t>(model->rowCount()));
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        std::vector<bool> numbers;
        for (const int column : columns) {
            const QModelIndex index = model->index(row, column);
            cells << cellText(*model, index);
            numbers.push_back(isNumberCell(*model, index));
        }
        table.rows.push_back(std::move(cells));
        table.numbers.push_back(std::move(numbers));
    }
    return table;
}

bool GridTable::isNumber(size_t row, qsizetype column) const {
    // Any row or column outside the marks counts as text, so a table built without numbers exports
    // entirely as text.
    if (row >= numbers.size() || column < 0 || static_cast<size_t>(column) >= numbers[row].size())
        return false;
    return numbers[row][static_cast<size_t>(column)];
}

QByteArray gridCsv(const GridTable& table) {
    QByteArray out("\xEF\xBB\xBF");
    appendCsvLine(out, table.headers);
    for (const QStringList& row : table.rows)
        appendCsvLine(out, row);
    return out;
}

bool writeGridFile(const GridTable& table, GridFileFormat format, const QString& path, QString& error) {
    // Any format other than Csv is written as xlsx.
    return format == GridFileFormat::Csv ? writeCsv(table, path, error) : writeXlsx(table, path, error);
}

void exportGrid(const QTableView& view, GridFileFormat format, QWidget* parent) {
    const bool csv = format == GridFileFormat::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    // The dialog does not ask about overwriting, because the question is asked below, once the
    // suffix is final.
    QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("导出表格"), {}, csv ? CsvFilter : XlsxFilter,
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // The suffix is compared without case and appended when it differs: "data" becomes "data.csv"
    // and "data.txt" becomes "data.txt.csv", while "DATA.CSV" stays as it is.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    if (QFileInfo::exists(path) && LIB_ShowMsg(QStringLiteral("WCF011") + path) != MsgOk)
        return;
    QString error;
    // The snapshot is taken only after the dialogs are closed, so it holds the grid as it is at
    // the moment of writing.
    if (!writeGridFile(GridTable::fromView(view), format, path, error)) {
        LIB_ShowMsg(QStringLiteral("ECM302") + path + QStringLiteral("（") + error + QStringLiteral("）"));
        return;
    }
    LIB_ShowMsg(QStringLiteral("ICM301") + path);
}

QTableView* exportableGrid(QWidget* window) {
    if (window == nullptr)
        return nullptr;
    QTableView* firstShown = nullptr;
    // A focused grid is returned at once, even if it comes later in the list. Failing that, the
    // result is the first grid in findChildren order that is visible relative to window, which
    // holds even when window itself is hidden.
    for (QTableView* view : window->findChildren<QTableView*>()) {
        if (view->hasFocus())
            return view;
        if (firstShown == nullptr && view->isVisibleTo(window))
            firstShown = view;
    }
    return firstShown;
}

// The entries are on only while there is a grid to export; the menu asks again each time it opens.
void GridExportMenu::addEntries(QMenu& menu, const std::function<const QTableView*()>& view) {
    const auto add = [&](const char* name, const QString& caption, GridFileFormat format) {
        QAction* entry = menu.addAction(caption);
        entry->setObjectName(QLatin1String(name));
        // The enabled state is set on creation and set again on every aboutToShow, because the
        // grid that view returns can change between openings of the menu.
        entry->setEnabled(view() != nullptr);
        QObject::connect(&menu, &QMenu::aboutToShow, entry,
                         [entry, view] { entry->setEnabled(view() != nullptr); });
        // view is asked again when the entry is chosen, so the export takes the grid current at
        // that moment, with that grid's window as the dialog parent.
        QObject::connect(entry, &QAction::triggered, &menu, [view, format] {
            if (const QTableView* grid = view())
                exportGrid(*grid, format, grid->window());
        });
    };
    add("mnuExportCsv", QStringLiteral("导出为CSV文件(&C)..."), GridFileFormat::Csv);
    add("mnuExportXlsx", QStringLiteral("导出为Excel文件(&X)..."), GridFileFormat::Xlsx);
}

bool GridExportMenu::eventFilter(QObject* watched, QEvent* event) {
    // Returning false passes every event other than a context-menu request on untouched.
    if (event->type() != QEvent::ContextMenu)
        return false;
    auto* viewport = qobject_cast<QWidget*>(watched);
    // Right clicks arrive at a table view's viewport. The viewport comparison turns away other
    // child widgets of the view, such as its headers, and a view with a context-menu policy of its
    // own keeps its own menu.
    auto* view = viewport != nullptr ? qobject_cast<QTableView*>(viewport->parentWidget()) : nullptr;
    if (view == nullptr || view->viewport() != viewport ||
        view->contextMenuPolicy() != Qt::DefaultContextMenu)
        return false;
    QMenu menu(view);
    addEntries(menu, [view] { return view; });
    // exec blocks until the menu closes, and returning true consumes the event.
    menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}
