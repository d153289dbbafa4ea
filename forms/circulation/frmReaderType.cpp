/*
 * Registers the reader-type list window and builds its ListDefinition: the query and captions for
 * reader_type, the code as the only key, an editor factory, a one-statement delete and its log
 * entry. Every editor is offered the first free code among the listed rows. After each save the
 * window reloads and selects the stored code.
 */
#include "frmReaderType.h"

#include "CodeGenerator.h"
#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmReaderTypeEdit.h"

VELLUM_REGISTER_WINDOW(frmReaderType, New, Modify, Delete, Print)

namespace {

QStringList readerTypeCaptions() {
    QStringList out;
    for (const char* caption :
         {"读者类型代码", "读者类型名称", "最大借阅册数", "最大欠款额", "最大预约册数", "最大预约保留天数",
          "最大委托册数", "最大委托保留天数", "每天可获取最大积分值", "基本押金", "押金保障系数", "说明",
          "使用标志", "检查证件有效期", "允许强制预约", "允许荐购", "允许添加课程参考书",
          "区域流通分馆角色类型", "保留属性"})
        out << QString::fromUtf8(caption);
    return out;
}

constexpr int CodeColumn = 0;
constexpr int NameColumn = 1;

// Reads the code column of every listed row and sorts the codes. nextFreeCode then takes the
// two-character pattern "00".
QString firstFreeCode(const ListWindow& window) {
    QStringList codes;
    for (int row = 0; row < window.rowCount(); ++row)
        codes << window.cell(row, CodeColumn);
    codes.sort();
    // When nextFreeCode returns nothing, the proposal is an empty string.
    return nextFreeCode(codes, QStringLiteral("00")).value_or(QString());
}

void showReaderType(ListWindow& window, const QString& code) {
    window.reload();
    // Reload first, so the row just stored is in the list before findRow looks for it by its one
    // key column.
    window.setCurrentRow(window.findRow({code}));
}

ListDefinition readerTypeList() {
    return {
        .title = frmReaderTypeEdit::Title,
        .help = QStringLiteral("指图书馆读者的一种分类，用于读者在流通过程中的权限控制，\n"
                               "如本科生、硕士研究生、教师等。"),
        .query = QStringLiteral(
            "SELECT redr_type_code, redr_type_name, max_lend_qty, max_debt_amt, max_preg_qty, max_preg_days, "
            "max_rele_qty, max_rele_days, max_credit, deposit_base, deposit_ratio, remark, code_use_flag, "
            "chk_validity_period, redr_attr_1, redr_attr_2, curriculum_flag, union_circ_flag, redr_attr_3 "
            "FROM reader_type ORDER BY redr_type_code"),
        .captions = readerTypeCaptions(),
        .keyColumns = {CodeColumn},
        .editor =
            [](ListWindow& window, ModalEditor::Mode mode, const QStringList& key) {
                // The window is the editor's parent and the context of the connection. The
                // connection therefore ends when the window is destroyed.
                auto editor = std::make_unique<frmReaderTypeEdit>(mode, key, firstFreeCode(window), &window);
                QObject::connect(editor.get(), &frmReaderTypeEdit::saved, &window,
                                 [&window](const QString& code) { showReaderType(window, code); });
                return editor;
            },
        .deleteStatements =
            [](const QStringList& key) {
                // key[0] is the code, the only key column.
                return QStringList{QStringLiteral(" DELETE FROM reader_type WHERE redr_type_code= ") +
                                   LIB_SQLStr(key[0])};
            },
        .deleteLog = {circlog::ReaderTypeDeleted, {CodeColumn, NameColumn}},
    };
}

} // namespace

frmReaderType::frmReaderType(QWidget* parent) : ListWindow(readerTypeList(), parent) {}

QString frmReaderType::proposedCode() const {
    return firstFreeCode(*this);
}

void frmReaderType::showCode(const QString& code) {
    showReaderType(*this, code);
}
