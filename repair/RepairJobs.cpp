/*
 * Holds the maintenance repair jobs, each a driving query paired with work for one row. repairJobs
 * builds the list once, and LIB_RepairJobRows turns a job's query into batch rows. ConversionFiles
 * must be opened before its hooks are used; the hooks then append one line per processed row to
 * the success or fail file.
 */
#include "RepairJobs.h"

#include "CallNumberFields.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "basLibCommon.h"

#include <QDir>
#include <cmath>

namespace {

// Stands in while the old and new copies both exist; the last statement of propertyNumberToUpper
// puts the row's real bar code back.
const QString PlaceholderBarCode = QStringLiteral("abcdefgh");

// Card numbers that are upper case already are left alone.
bool readerCardToUpper(const BatchRow& row) {
    const QString old = row.value(0);
    const QString upper = old.toUpper();
    if (upper == old)
        return true;
    // Only differing numbers reach the procedure, which gets the old and new card numbers in that
    // order.
    return dbCall(QStringLiteral("LT_UPD_reader_key_only ") + LIB_SQLStr(old) + QLatin1Char(',') +
                  LIB_SQLStr(upper));
}

bool markLent(const BatchRow& row) {
    return dbExecute(QStringLiteral("UPDATE item SET book_lend_flag='1' WHERE prop_no=") +
                     LIB_SQLStr(row.value(0)));
}

// The sum arrives as the session formatted the number; it goes into the statement bare, so anything
// that is not a number is refused first.
bool setDebtFlag(const BatchRow& row) {
    const QString amount = row.value(1).trimmed();
    bool isNumber = false;
    // Both checks are needed: "12.5" passes, "12,5" fails the conversion, and "inf" converts but
    // is not finite.
    if (!std::isfinite(amount.toDouble(&isNumber)) || !isNumber) {
        LIB_RecordRunTimeError(
            runtimeerr::InvalidCall,
            QStringLiteral("the sum of fines of %1 is not a number: %2").arg(row.value(0), amount));
        return false;
    }
    return dbExecute(QStringLiteral("UPDATE reader SET debt_flag=") + amount +
                     QStringLiteral(" WHERE cert_id=") + LIB_SQLStr(row.value(0)));
}

// The copy is stored under the new number with a placeholder bar code (bar codes are unique), its
// circulation row moved over, the old copy removed, and its bar code given back.
bool propertyNumberToUpper(const BatchRow& row) {
    // The driving query selects only numbers that change when upper-cased. Each statement runs
    // only if the one before succeeded, so the first failure stops the row inside its transaction.
    const QString oldNo = LIB_SQLStr(row.value(0));
    const QString newNo = LIB_SQLStr(row.value(0).toUpper());
    return dbExecute(
               QStringLiteral(" INSERT INTO indi_acct(prop_no,asord_no,chk_batch_no,price,location,"
                              "             dis_location,fund_src_code,bala_flag,call_no,year,bar_code,"
                              "             in_date,book_stat_code,rec_flag_upt_date,attachment,bala_ysno,"
                              "             remark,carrier_code,get_mode_code,vol_peri,marc_rec_no,resp_wkr)"
                              "      SELECT ") +
               newNo +
               QStringLiteral(",asord_no,chk_batch_no,price,location,"
                              "             dis_location,fund_src_code,bala_flag,call_no,year,") +
               LIB_SQLStr(PlaceholderBarCode) +
               QStringLiteral(","
                              "             in_date,book_stat_code,rec_flag_upt_date,attachment,bala_ysno,"
                              "             remark,carrier_code,get_mode_code,vol_peri,marc_rec_no,resp_wkr "
                              "        FROM indi_acct "
                              "       WHERE prop_no=") +
               oldNo) &&
           dbExecute(QStringLiteral(" UPDATE item SET prop_no=") + newNo +
                     QStringLiteral("  WHERE prop_no=") + oldNo) &&
           dbExecute(QStringLiteral(" DELETE FROM indi_acct WHERE prop_no=") + oldNo) &&
           dbExecute(QStringLiteral(" UPDATE indi_acct SET bar_code=") + LIB_SQLStr(row.value(1)) +
                     QStringLiteral("  WHERE prop_no=") + newNo);
}

// The order must match the indices in repairjob, which pick jobs by their place in this list.
std::vector<RepairJob> buildJobs() {
    return {
        {.caption = QStringLiteral("读者证件号转大写"),
         .drivingQuery = QStringLiteral("SELECT cert_id FROM reader"),
         .work = readerCardToUpper},
        {.caption = QStringLiteral("根据索书号更新MARC的905和090"),
         .drivingQuery = QStringLiteral("SELECT marc_rec_no FROM marc ORDER BY marc_rec_no"),
         .work = LIB_RewriteCallNumberFields},
        {.caption = QStringLiteral("根据借阅库状态更新流通复本状态"),
         .drivingQuery = QStringLiteral("SELECT prop_no FROM lend_lst"),
         .work = markLent},
        {.caption = QStringLiteral("根据超期欠款库内容更新读者欠款标志值"),
         .drivingQuery = QStringLiteral(
             "select cert_id, sum(fine_amt) from exceed_fine_lst where debt_deal_flag='0' group by cert_id"),
         .work = setDebtFlag},
        {.caption = QStringLiteral("财产号转大写"),
         .drivingQuery =
             QStringLiteral("SELECT prop_no,bar_code FROM indi_acct WHERE prop_no<>UPPER(prop_no)"),
         .work = propertyNumberToUpper,
         .writesResultFiles = true},
    };
}

bool openForWriting(QFile& file, const QString& path, QString& error) {
    file.setFileName(path);
    // Truncate replaces earlier contents; Text mode writes each '\n' as the platform's line end.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return true;
    error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

void writeLine(QFile& file, const QString& line) {
    file.write((line + QLatin1Char('\n')).toUtf8());
    // Flushing after each line keeps every finished row in the file even if the run stops partway.
    file.flush();
}

} // namespace

const std::vector<RepairJob>& repairJobs() {
    // Built on the first call and shared afterwards.
    static const std::vector<RepairJob> jobs = buildJobs();
    return jobs;
}

std::optional<std::vector<BatchRow>> LIB_RepairJobRows(const RepairJob& job) {
    SelectResult rows;
    if (!dbSelect(job.drivingQuery, rows))
        return std::nullopt;
    // Nothing when the query fails, leaving its error as dbSelect recorded it.
    return batchRowsOf(rows);
}

bool ConversionFiles::open(const QString& folder) {
    const QDir dir(folder);
    // The fail file is not opened when the success file fails; m_error holds the reason for
    // whichever open failed.
    return openForWriting(m_success, dir.filePath(QStringLiteral("success.txt")), m_error) &&
           openForWriting(m_fail, dir.filePath(QStringLiteral("fail.txt")), m_error);
}

BatchHooks ConversionFiles::hooks() {
    // The success line is the upper-cased number, which is the copy's new number. Both lambdas
    // capture this, so the ConversionFiles object must outlive the hooks.
    return {.succeeded = [this](const BatchRow& row) { writeLine(m_success, row.value(0).toUpper()); },
            .failed =
                [this](const BatchRow& row, const QString& error) {
                    // The line pairs the old number with the error passed through
                    // LIB_DB_ErrorText.
                    writeLine(m_fail, row.value(0) + QStringLiteral(": ") + LIB_DB_ErrorText(error));
                }};
}

QString ConversionFiles::summary(const BatchOutcome& outcome) {
    // Three successes and one failure give "转换成功3条,转换失败1条。".
    return QStringLiteral("转换成功%1条,转换失败%2条。").arg(outcome.succeeded).arg(outcome.failed);
}

QString ConversionFiles::places() const {
    // Native separators show the paths as the librarian's system writes them.
    return QStringLiteral("转换成功的记录见%1，转换失败的记录及原因见%2。")
        .arg(QDir::toNativeSeparators(m_success.fileName()), QDir::toNativeSeparators(m_fail.fileName()));
}
