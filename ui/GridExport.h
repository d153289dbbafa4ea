#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QMenu;
class QTableView;
class QWidget;

// A grid as its operator sees it: the captions and cells of the shown columns, in the order shown.
// A cell that holds a number (a number column of a query, a number cell of a code grid) is marked,
// so that a spreadsheet gets it as a number; codes and all else stay text.
struct GridTable {
    QStringList headers;
    std::vector<QStringList> rows;
    std::vector<std::vector<bool>> numbers{}; // by row, then column; a row without marks is all text

    bool isNumber(size_t row, qsizetype column) const;

    static GridTable fromView(const QTableView& view);
};

enum class GridFileFormat { Csv, Xlsx };

// UTF-8 with a byte-order mark (spreadsheet programs read Chinese text right only with it), lines
// ending in CR LF, a field holding a quote, comma or line break quoted with its quotes doubled.
QByteArray gridCsv(const GridTable& table);
// Writes the table to path; on failure, false with the reason in error.
bool writeGridFile(const GridTable& table, GridFileFormat format, const QString& path, QString& error);

// Asks where to, then writes the grid and says how it went.
void exportGrid(const QTableView& view, GridFileFormat format, QWidget* parent);
// The grid a window's export command takes: the grid that has the focus, else the first one shown.
QTableView* exportableGrid(QWidget* window);

// Every grid of the program offers the export in its context menu: installed once on the
// application, it answers a right click into any grid that has no menu of its own.
class GridExportMenu : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The export entries, one per format, for the grid that view gives when an entry is chosen; they
    // are greyed while view gives none.
    static void addEntries(QMenu& menu, const std::function<const QTableView*()>& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
