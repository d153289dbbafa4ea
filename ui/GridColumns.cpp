#include "GridColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {

// A long text (a remark, a link) is shown this many digits wide; the rest scrolls. Digits, not the
// font's average character, so that a code list of this length ("200a,200a+200e,510a") stays whole.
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

void fitColumns(QTableView* view);

// A theme may give the grid a larger font after it was sized: then the widths are taken again, so
// that values and captions stay whole.
class RefitOnFontChange : public QObject {
public:
    static constexpr auto Name = "refitOnFontChange";
    explicit RefitOnFontChange(QTableView* view) : QObject(view), m_view(view) {
        setObjectName(QLatin1String(Name));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && event->type() == QEvent::FontChange)
            fitColumns(m_view);
        return false;
    }

private:
    QTableView* m_view;
};

void fitColumns(QTableView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model || model->columnCount() == 0)
        return;
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics captions(header->font());
    const int widest =
        view->fontMetrics().horizontalAdvance(QString(WidestColumnInCharacters, QLatin1Char('0'))) +
        CaptionPadding;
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

} // namespace

void fitGridColumns(QTableView* view) {
    fitColumns(view);
    if (view->findChild<QObject*>(QLatin1String(RefitOnFontChange::Name), Qt::FindDirectChildrenOnly) ==
        nullptr)
        view->installEventFilter(new RefitOnFontChange(view));
}
