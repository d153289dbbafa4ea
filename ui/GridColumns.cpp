#include "GridColumns.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {

// A long text (a remark, a link) is shown this many average characters wide; the rest scrolls.
constexpr int WidestColumnInCharacters = 40;
// Room beside a caption for the sort indicator and the section margins.
constexpr int CaptionPadding = 24;

bool isCheckColumn(const QAbstractItemModel& model, int column) {
    return model.rowCount() > 0 && model.index(0, column).data(Qt::CheckStateRole).isValid();
}

// The column that takes the room left: the last one showing text, so that a trailing check box
// stays narrow.
int stretchingColumn(const QAbstractItemModel& model) {
    int column = model.columnCount() - 1;
    while (column > 0 && isCheckColumn(model, column))
        --column;
    return column;
}

} // namespace

void fitGridColumns(QTableView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model || model->columnCount() == 0)
        return;
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics captions(header->font());
    const int widest = view->fontMetrics().averageCharWidth() * WidestColumnInCharacters;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        const int captionWidth = captions.horizontalAdvance(caption) + CaptionPadding;
        view->resizeColumnToContents(c);
        const int contentWidth = std::min(header->sectionSize(c), widest);
        header->resizeSection(c, std::max(captionWidth, contentWidth));
    }
    const int stretching = stretchingColumn(*model);
    const bool last = stretching == model->columnCount() - 1;
    header->setStretchLastSection(last);
    if (!last)
        header->setSectionResizeMode(stretching, QHeaderView::Stretch);
}
