#include "GridColumns.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {

// A long text (a remark, a link) is shown this many average characters wide; the rest scrolls.
constexpr int WidestColumnInCharacters = 40;
// Room beside a caption for the sort indicator and the section margins.
constexpr int CaptionPadding = 24;

} // namespace

void fitGridColumns(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const QFontMetrics captions(header->font());
    const int widest = view->fontMetrics().averageCharWidth() * WidestColumnInCharacters;
    const QAbstractItemModel* model = view->model();
    for (int c = 0; model && c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        const int captionWidth = captions.horizontalAdvance(caption) + CaptionPadding;
        view->resizeColumnToContents(c);
        const int contentWidth = std::min(header->sectionSize(c), widest);
        header->resizeSection(c, std::max(captionWidth, contentWidth));
    }
}
