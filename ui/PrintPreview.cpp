/*
 * Builds the print preview dialog, with a style bar inserted above the pages, and a small dialog
 * for choosing and ordering the printed columns. PrintPreview keeps the current style in m_style
 * and its saved name in m_name; edits in the controls pass through readControls into m_style and
 * then refresh, which makes the page view repaint, and each repaint calls PrintService::render
 * with m_job and m_style. Choosing, saving and deleting a style go through printstyles, then
 * reread m_names and call showStyle, which writes m_style back into the controls while m_showing
 * holds readControls off. The columns dialog returns the ticked headers in list order, and these
 * become m_style.columns.
 */
#include "PrintPreview.h"

#include "LibMsg.h"
#include "MessageService.h"
#include "PrintService.h"
#include "PrintStyleStore.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Set as the editable style box's maximum length in styleBar.
constexpr int StyleNameLength = 40; // print_style.style_name
// Maximum number of characters that can be typed into the header and footer boxes.
constexpr int PageLineLength = 200;
// Step of the type-size spin box. With one decimal shown, a size moves from 9.0 to 9.5 to 10.0,
// within PrintStyle's minimum and maximum.
constexpr double SizeStep = 0.5;
constexpr int PageLineChars = 16;   // the width of the page-line boxes, in characters
// Scales both sides of the primary screen's available area; for example, a 1920×1040 area gives a
// 1536×832 window.
constexpr double ScreenShare = 0.8; // of the screen the preview opens on: pages and bar both readable
// Caption of index 0 in the style box. chooseStyle maps that index to an empty name, and saveStyle
// refuses this caption as a style name.
const QString PlainStyle = QStringLiteral("（默认样式）");
// In the order of PrintStyle::Orientation.
const QStringList OrientationCaptions = {QStringLiteral("自动"), QStringLiteral("纵向"),
                                         QStringLiteral("横向")};

// Auto-default is turned off so that a button receiving focus does not become the dialog's default
// and fire when Enter is pressed in a line edit or the list.
QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Converts a page-line box into the style's list form: whitespace-only text gives an empty list,
// and any other text gives one trimmed line, so "  Weekly  " becomes {"Weekly"}.
QStringList lineOf(const QString& text) {
    const QString line = text.trimmed();
    return line.isEmpty() ? QStringList() : QStringList{line};
}

} // namespace

PrintColumnsDialog::PrintColumnsDialog(const QStringList& columns, const QStringList& printed,
                                       QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("打印列"));
    m_list->setObjectName(QStringLiteral("lstColumns"));
    // The previously printed columns come first, and any remaining job columns are appended in job
    // order. For example, columns A,B,C with printed C,A give the rows C,A,B with B unticked.
    QStringList order = printed.isEmpty() ? columns : printed;
    for (const QString& column : columns) {
        if (!order.contains(column))
            order << column;
    }
    for (const QString& column : order) {
        auto* item = new QListWidgetItem(column, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An empty printed list means every column prints, so each item then starts ticked.
        item->setCheckState(printed.isEmpty() || printed.contains(column) ? Qt::Checked : Qt::Unchecked);
    }
    // Selecting the first row gives the move buttons a current row to act on from the start.
    m_list->setCurrentRow(0);
    auto* up = newButton(QStringLiteral("cmdUp"), QStringLiteral("上移"), this);
    auto* down = newButton(QStringLiteral("cmdDown"), QStringLiteral("下移"), this);
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(moves);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("勾选要打印的列，用上移、下移排定次序："), this));
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
}

QStringList PrintColumnsDialog::printed() const {
    QStringList result;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->checkState() == Qt::Checked)
            result << m_list->item(row)->text();
    }
    return result;
}

// Keeps the dialog open while no column is ticked, so an accepted dialog never hands its caller an
// empty column list.
void PrintColumnsDialog::accept() {
    if (printed().isEmpty()) {
        LIB_ShowMsg(QStringLiteral("E请至少勾选一列打印。"));
        return;
    }
    QDialog::accept();
}

// Moves the current row one place up (-1) or down (+1) and does nothing when there is no current
// row or it is already at that end. takeItem removes the row before insertItem places it at the
// target, and reselecting it lets repeated clicks keep moving the same column.
void PrintColumnsDialog::move(int step) {
    const int row = m_list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    m_list->insertItem(target, m_list->takeItem(row));
    m_list->setCurrentRow(target);
}

// The paintRequested handler reads m_style at paint time, so later style changes appear after
// refresh. The last-used style is loaded only when the names were read and still include it;
// otherwise the preview starts with a default PrintStyle.
PrintPreview::PrintPreview(PrintJob job, QWidget* parent)
    : QPrintPreviewDialog(parent), m_job(std::move(job)) {
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + m_job.title);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintService::render(m_job, m_style, *printer); });
    // Under the preview's own toolbar, above the pages.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, styleBar());
    hideOwnOrientation();
    // primaryScreen can be null when no screen is attached, and the dialog then keeps its default
    // size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * ScreenShare);
    if (fillNames()) {
        const QString last = printstyles::lastUsed(m_job.windowName);
        if (m_names.contains(last)) {
            if (const auto saved = printstyles::load(m_job.windowName, last)) {
                m_style = *saved;
                m_name = last;
            }
        }
    }
    // The refresh at the end of showStyle does nothing here because the dialog is not yet visible,
    // so the pages get their first paint from the preview itself when it is shown.
    showStyle();
}

// The layout turns the paper itself (the bar's 方向 says how); the preview's own buttons would be undone.
void PrintPreview::hideOwnOrientation() {
    // Compares against the captions as translated in the QPrintPreviewDialog context, so the match
    // follows whatever translation is loaded.
    const QString own[] = {QCoreApplication::translate("QPrintPreviewDialog", "Portrait"),
                           QCoreApplication::translate("QPrintPreviewDialog", "Landscape")};
    for (QAction* action : findChildren<QAction*>()) {
        if (std::find(std::begin(own), std::end(own), action->text()) != std::end(own))
            action->setVisible(false);
    }
}

// Creates, wires and lays out the bar's controls. The member pointers it sets must exist before
// showStyle runs, which is why the constructor builds the bar first.
QWidget* PrintPreview::styleBar() {
    auto* bar = new QWidget(this);
    m_styles = new QComboBox(bar);
    m_styles->setObjectName(QStringLiteral("cboStyle"));
    // Editable so a new style name can be typed for saving; NoInsert keeps typed text out of the
    // item list, which only showStyle fills.
    m_styles->setEditable(true);
    m_styles->setInsertPolicy(QComboBox::NoInsert);
    m_styles->lineEdit()->setMaxLength(StyleNameLength);
    m_styles->setMinimumContentsLength(12);
    m_orientation = new QComboBox(bar);
    m_orientation->setObjectName(QStringLiteral("cboOrientation"));
    m_orientation->addItems(OrientationCaptions);
    m_size = new QDoubleSpinBox(bar);
    m_size->setObjectName(QStringLiteral("spnFontSize"));
    m_size->setRange(PrintStyle::MinPointSize, PrintStyle::MaxPointSize);
    m_size->setSingleStep(SizeStep);
    m_size->setDecimals(1);
    m_size->setSuffix(QStringLiteral(" 磅"));
    m_header = new QLineEdit(bar);
    m_header->setObjectName(QStringLiteral("txtHeader"));
    m_header->setMaxLength(PageLineLength);
    m_header->setPlaceholderText(QStringLiteral("每页顶端的一行"));
    m_header->setMinimumWidth(m_header->fontMetrics().averageCharWidth() * PageLineChars);
    m_footer = new QLineEdit(bar);
    m_footer->setObjectName(QStringLiteral("txtFooter"));
    m_footer->setMaxLength(PageLineLength);
    m_footer->setPlaceholderText(QStringLiteral("每页底端的一行"));
    m_footer->setMinimumWidth(m_footer->fontMetrics().averageCharWidth() * PageLineChars);
    auto* columns = newButton(QStringLiteral("cmdColumns"), QStringLiteral("打印列…"), bar);
    auto* save = newButton(QStringLiteral("cmdSaveStyle"), QStringLiteral("保存样式"), bar);
    m_delete = newButton(QStringLiteral("cmdDeleteStyle"), QStringLiteral("删除样式"), bar);
    auto* pdf = newButton(QStringLiteral("cmdExportPdf"), QStringLiteral("导出PDF"), bar);

    // activated fires only on a user's selection, not on showStyle's setCurrentIndex, so
    // repopulating the box does not choose a style again. Index 0, the plain entry, is passed on
    // as an empty name.
    connect(m_styles, &QComboBox::activated, this,
            [this](int index) { chooseStyle(index == 0 ? QString() : m_styles->itemText(index)); });
    // These two signals also fire on changes made in code, which is why readControls checks
    // m_showing. The line edits report only when editing finishes, so typing does not redraw the
    // pages on every keystroke.
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &PrintPreview::readControls);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, &PrintPreview::readControls);
    connect(m_header, &QLineEdit::editingFinished, this, &PrintPreview::readControls);
    connect(m_footer, &QLineEdit::editingFinished, this, &PrintPreview::readControls);
    connect(columns, &QPushButton::clicked, this, &PrintPreview::editColumns);
    connect(save, &QPushButton::clicked, this, &PrintPreview::saveStyle);
    connect(m_delete, &QPushButton::clicked, this, &PrintPreview::deleteStyle);
    connect(pdf, &QPushButton::clicked, this, &PrintPreview::askPdfPath);

    auto* row = new QHBoxLayout(bar);
    const auto labelled = [&](const QString& caption, QWidget* control) {
        row->addWidget(new QLabel(caption, bar));
        row->addWidget(control);
    };
    labelled(QStringLiteral("样式"), m_styles);
    row->addWidget(columns);
    labelled(QStringLiteral("方向"), m_orientation);
    labelled(QStringLiteral("字号"), m_size);
    labelled(QStringLiteral("页眉"), m_header);
    labelled(QStringLiteral("页脚"), m_footer);
    row->addWidget(save);
    row->addWidget(m_delete);
    row->addWidget(pdf);
    return bar;
}

// Replaces m_names with the stored names, or with an empty list when the read failed. The result
// lets the constructor skip loading the last-used style after a failed read.
bool PrintPreview::fillNames() {
    const std::optional<QStringList> names = printstyles::names(m_job.windowName);
    m_names = names.value_or(QStringList());
    return names.has_value();
}

// Puts the style's values into the controls without taking them back as changes.
void PrintPreview::showStyle() {
    // While m_showing is set, readControls ignores the signals, so that each setter does not write
    // half-updated values back into m_style.
    m_showing = true;
    m_styles->clear();
    m_styles->addItem(PlainStyle);
    m_styles->addItems(m_names);
    // The items are the plain entry followed by m_names, so a saved name sits at its index plus
    // one: with m_names {"A","B"} and m_name "B", index 2 is selected. A name missing from the
    // list gives -1+1 = 0, the plain entry.
    m_styles->setCurrentIndex(m_name.isEmpty() ? 0 : static_cast<int>(m_names.indexOf(m_name)) + 1);
    // The orientation items follow the order of PrintStyle::Orientation, so the enum value serves
    // directly as the index.
    m_orientation->setCurrentIndex(static_cast<int>(m_style.orientation));
    m_size->setValue(m_style.pointSize);
    // Each stored line list is joined with spaces into one box; readControls stores the box back
    // as at most one line.
    m_header->setText(m_style.headerLines.join(QLatin1Char(' ')));
    m_footer->setText(m_style.footerLines.join(QLatin1Char(' ')));
    m_delete->setEnabled(!m_name.isEmpty());
    m_showing = false;
    refresh();
}

// Rebuilds the orientation, size and page lines from the controls, and leaves the columns as
// setColumns last set them.
void PrintPreview::readControls() {
    if (m_showing)
        return;
    m_style.orientation = static_cast<PrintStyle::Orientation>(m_orientation->currentIndex());
    m_style.pointSize = m_size->value();
    m_style.headerLines = lineOf(m_header->text());
    m_style.footerLines = lineOf(m_footer->text());
    refresh();
}

// A hidden dialog skips the redraw. updatePreview on the base dialog's page view has it render the
// pages again with the current style.
void PrintPreview::refresh() {
    if (!isVisible())
        return;
    if (auto* pages = findChild<QPrintPreviewWidget*>())
        pages->updatePreview();
}

// The named style is loaded before any state changes, so a name deleted elsewhere leaves m_style
// and m_name as they were, and the names are reread so that the box drops the stale entry. On
// success the choice is remembered for the window and operator, including the plain style as an
// empty name.
void PrintPreview::chooseStyle(const QString& name) {
    PrintStyle chosen;
    if (!name.isEmpty()) {
        const std::optional<PrintStyle> saved = printstyles::load(m_job.windowName, name);
        if (!saved) {
            LIB_ShowMsg(QStringLiteral("E打印样式“%1”已不存在，可能已被其他工作站删除。").arg(name));
            fillNames();
            showStyle();
            return;
        }
        chosen = *saved;
    }
    m_style = chosen;
    m_name = name;
    printstyles::setLastUsed(m_job.windowName, name);
    showStyle();
}

bool PrintPreview::saveStyle() {
    // Reading the controls first picks up header or footer text whose editingFinished has not
    // fired yet.
    readControls();
    const QString name = m_styles->currentText().trimmed();
    if (name.isEmpty() || name == PlainStyle) {
        LIB_ShowMsg(QStringLiteral("E请在“样式”框中输入新样式的名称后再保存。"));
        return false;
    }
    // Confirmation is asked for only when the typed name is an existing style other than the one
    // shown; saving under the shown name overwrites it without a question.
    if (name != m_name && m_names.contains(name) &&
        LIB_ShowMsg(QStringLiteral("Q打印样式“%1”已存在，是否用当前设置替换它？").arg(name)) != MsgOk)
        return false;
    if (!printstyles::save(m_job.windowName, m_job.title, name, m_style))
        return false;
    // The store has also made this the last-used style, so the name, the list and the box are
    // refreshed to match.
    m_name = name;
    fillNames();
    showStyle();
    LIB_ShowMsg(QStringLiteral("I打印样式“%1”已保存，各工作站打印“%2”时均可选用。").arg(name, m_job.title));
    return true;
}

bool PrintPreview::deleteStyle() {
    // Works only when a saved style is shown. After confirmation and a successful removal, the
    // preview falls back to a default PrintStyle and the plain entry.
    if (m_name.isEmpty())
        return false;
    if (LIB_ShowMsg(QStringLiteral("Q要删除打印样式“%1”吗？各工作站都将不能再选用它。").arg(m_name)) != MsgOk)
        return false;
    if (!printstyles::remove(m_job.windowName, m_job.title, m_name))
        return false;
    // The name is kept for the message before m_name is cleared.
    const QString deleted = m_name;
    m_name.clear();
    m_style = PrintStyle{};
    fillNames();
    showStyle();
    LIB_ShowMsg(QStringLiteral("I打印样式“%1”已删除。").arg(deleted));
    return true;
}

// Replaces the printed columns in the style shown; the store is not written until saveStyle.
void PrintPreview::setColumns(const QStringList& printed) {
    m_style.columns = printed;
    refresh();
}

void PrintPreview::editColumns() {
    // The dialog lists the job's headers, with the current style's columns ticked and placed
    // first.
    PrintColumnsDialog dialog(m_job.headers, m_style.columns, this);
    if (dialog.exec() == QDialog::Accepted)
        setColumns(dialog.printed());
}

bool PrintPreview::exportPdf(const QString& path) {
    const int pages = PrintService::printToPdf(m_job, path, m_style);
    // printToPdf's page count of 0 is treated as failure; the path in the message uses the
    // platform's separators.
    if (pages == 0) {
        LIB_ShowMsg(QStringLiteral("ECM302") + QDir::toNativeSeparators(path));
        return false;
    }
    LIB_ShowMsg(QStringLiteral("I“%1”共%2页已导出为PDF文件：%3")
                    .arg(m_job.title)
                    .arg(pages)
                    .arg(QDir::toNativeSeparators(path)));
    return true;
}

void PrintPreview::askPdfPath() {
    // Overwrite confirmation is off in the file dialog because ".pdf" may still be appended. The
    // existence check and the question run afterwards on the final path, so "report" becomes
    // "report.pdf" while "Report.PDF" is kept as it is.
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出PDF"), m_job.title + QStringLiteral(".pdf"),
        QStringLiteral("PDF文件 (*.pdf)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) && LIB_ShowMsg(QStringLiteral("WCF011") + path) != MsgOk)
        return;
    exportPdf(path);
}
