/*
 * Registers the circulation-rule list window, a ListWindow over circ_rule whose query turns coded
 * flags into words. frmRuleEditNew is its editor, and deletion runs one statement. Before the base
 * window acts on Delete, the current rule is checked with frmRuleEditNew::ruleInUse. The delete is
 * refused if the rule is in use or if the check itself fails. After every reload the circulation
 * rule code cache is rebuilt.
 */
#include "frmRuleEdit.h"

#include "CodeCache.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "ToolbarKeys.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmRuleEditNew.h"

VELLUM_REGISTER_WINDOW(frmRuleEdit, New, Copy, Modify, Delete, Print)

namespace {

constexpr int CodeColumn = 0;
constexpr int NameColumn = 1;

QStringList ruleCaptions() {
    QStringList out;
    for (const char* caption :
         {"借阅规则代码",   "借阅规则名称",   "借期单位",       "正常借期",         "限借册数",
          "本地最大册数",   "允许预约",       "允许委托",       "允许续借",         "最大续借次数",
          "到期前续借天数", "首次续借时间",   "附加续借时间",   "预约到书保留天数", "委托到书保留天数",
          "最小使用天数",   "到期前免催天数", "催还后使用天数", "允许过期次数",     "首次催还时间",
          "二次催还时间",   "三次催还时间",   "免罚宽限期",     "首次罚款天数",     "首次罚款单价",
          "其他罚款单价",   "技术处理费",     "人工服务费",     "催还单1",          "催还单2",
          "催还单3",        "预约通知单",     "保留本数",       "续借起算",         "使用标志",
          "登记日期",       "修改日期",       "经办人"})
        out << QString::fromUtf8(caption);
    return out;
}

ListDefinition ruleList() {
    // In the query, time_unit 'H' shows as hours and anything else as days. The yes/no columns
    // show yes only for '1'. renew_calc_flag '0' shows as counting from the current day, and any
    // other value as counting from the expiry day.
    return {
        .title = frmRuleEditNew::Title,
        .help = QStringLiteral("用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。"),
        .query = QStringLiteral(
            "SELECT rule_no, rule_name, CASE WHEN time_unit = 'H' THEN '小时' ELSE '天' END, norm_term, "
            "limt_lend_qty, max_lend_qty, "
            "CASE WHEN perg_ysno = '1' THEN '是' ELSE '否' END, "
            "CASE WHEN rele_flag = '1' THEN '是' ELSE '否' END, "
            "CASE WHEN renew_ysno = '1' THEN '是' ELSE '否' END, max_renew_times, "
            "renew_bef_exp_days, "
            "fst_renew_days, add_renew_days, preg_keep_days, rele_keep_days, min_use_days, use_bef_exp_days, "
            "use_aft_asback_days, max_excd_times, fst_notice, snd_notice, thd_notice, unfine_ext_days, "
            "fst_fine_days, fst_fine_price, other_fine_price, tech_fee, serv_fee, fst_notice_no, "
            "snd_notice_no, "
            "thd_notice_no, preg_notice_no, keep_book_qty, "
            "CASE WHEN renew_calc_flag = '0' THEN '当前日算起' ELSE '期满日算起' END, rule_flag, reg_day, "
            "upt_day, "
            "resp_wkr FROM circ_rule ORDER BY rule_no"),
        .captions = ruleCaptions(),
        .keyColumns = {CodeColumn},
        .editor = [](ListWindow& window, ModalEditor::Mode mode,
                     const QStringList& key) { return std::make_unique<frmRuleEditNew>(mode, key, &window); },
        .deleteStatements =
            [](const QStringList& key) {
                // key[0] is rule_no, the only key column.
                return QStringList{QStringLiteral("DELETE FROM circ_rule WHERE rule_no = ") +
                                   LIB_SQLStr(key[0])};
            },
        .deleteLog = {circlog::RuleDeleted, {CodeColumn, NameColumn}},
    };
}

} // namespace

frmRuleEdit::frmRuleEdit(QWidget* parent) : ListWindow(ruleList(), parent) {}

// A rule still in use is refused before the delete is even asked.
void frmRuleEdit::subOperate(const QString& key, int argument) {
    // With no current row, Delete goes straight to the base window.
    if (key == toolbar::Delete && currentRow() >= 0) {
        bool ok = true;
        // ok is an out-parameter. When it comes back false, the lookup itself failed and inUse
        // means nothing.
        const bool inUse = frmRuleEditNew::ruleInUse(cell(currentRow(), CodeColumn), ok);
        if (!ok) {
            // A failed lookup shows the database error and stops the delete.
            LIB_DB_ShowError();
            return;
        }
        if (inUse) {
            // A rule in use stops here, before the base window asks for confirmation.
            LIB_ShowMsg(QStringLiteral("ELT701"));
            return;
        }
    }
    ListWindow::subOperate(key, argument);
}

void frmRuleEdit::afterReload() {
    // Any nonzero result from the cache reload shows an error message. The list already reloaded
    // is kept.
    if (LIB_ReloadCodeCache(cache::CircRule) != 0)
        LIB_ShowMsg(QStringLiteral("ECM000"));
}
