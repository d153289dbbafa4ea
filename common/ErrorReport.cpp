/*
 * Turns the last recorded error into what the operator sees and what the logs keep.
 * reportedMessage chooses a message by error kind and, for database errors, by ORA number; the
 * column-specific messages are built from the column names and width found in the server text,
 * shown by their captions. LIB_DB_ShowError shows that message, or offers a reconnection when it
 * is empty, then logs the error. LIB_DB_ErrorText makes the same choice for a bare server text
 * without showing anything. Messages are message codes or literals whose first character is kept
 * as their kind.
 */
#include "ErrorReport.h"

#include "BusyPointer.h"
#include "DbError.h"
#include "EnvValues.h"
#include "FieldCaptions.h"
#include "LibMsg.h"
#include "LogFile.h"
#include "MessageService.h"
#include "basLibCommon.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <utility>

namespace {

// The columns a database error names, as the engines word it: "violated on (A, B)" for a taken key,
// "into (TABLE.COLUMN)" for a missing value, "for column "COLUMN"" for a value too long.
QStringList columnsNamed(const QString& description) {
    // Group 1 takes the parenthesised list after either phrase; group 2 takes the possibly
    // qualified, possibly quoted column name after "for column". Only the first match is used.
    static const QRegularExpression named(QStringLiteral(
        R"re((?:violated on|cannot insert NULL into) \(([^)]*)\)|for column ((?:"?\w+"?\.)*"?\w+"?))re"));
    const auto m = named.match(description);
    if (!m.hasMatch())
        return {};
    QStringList columns;
    // Example: "violated on (S.T.A, B)" splits into "S.T.A" and " B". Each item keeps its last
    // dot-separated part with quotes and blanks removed, giving A and B.
    const QString list = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        columns << item.section(QLatin1Char('.'), -1).remove(QLatin1Char('"')).trimmed();
    return columns;
}

// The fields as the librarian calls them: "“读者类型”、“名称”"; empty when the error names none.
QString captionsOf(const QString& description) {
    QStringList captions;
    for (const QString& column : columnsNamed(description))
        captions << QStringLiteral("“%1”").arg(FieldCaptions::of(column));
    return captions.join(QStringLiteral("、"));
}

// The most characters the column stores, as either engine states it; 0 when it says none.
int widthLimit(const QString& description) {
    // Takes the first digits after any of the three phrases; for example, "(actual: 30, maximum:
    // 20)" gives 20.
    static const QRegularExpression limit(QStringLiteral(R"re((?:maximum: |varying\(|character\()(\d+))re"));
    const auto m = limit.match(description);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString tooLongMessage(const QString& description) {
    const QString fields = captionsOf(description);
    const int limit = widthLimit(description);
    // There are four wordings, depending on whether a field is named and whether a limit is known;
    // a known limit without a field uses a generic subject.
    if (limit == 0)
        return fields.isEmpty() ? QStringLiteral("E输入的内容太长，无法保存！")
                                : QStringLiteral("E%1的内容太长，无法保存！").arg(fields);
    return QStringLiteral("E%1太长：最多只能输入 %2 个字符！")
        .arg(fields.isEmpty() ? QStringLiteral("输入的内容") : fields)
        .arg(limit);
}

QString missingValueMessage(const QString& description) {
    const QString fields = captionsOf(description);
    return fields.isEmpty() ? QStringLiteral("E有必填的内容没有填写，无法保存！")
                            : QStringLiteral("E%1不能为空！").arg(fields);
}

QString uniqueKeyMessage(const QString& description) {
    // Constraint names are matched case-insensitively in table order. PK_READER_CERT must stay
    // before PK_READER, and PK_ASORD_CATA_DETL before PK_ASORD_CATA, because the shorter name is
    // contained in the longer and would otherwise win.
    static const std::pair<const char*, const char*> keys[] = {
        {"INDI_BARCODE_IDX", "E条码号重复!"},       {"PK_INDI_ACCT", "E财产号重复!"},
        {"PK_CALL_NO_LST", "E索书号重复!"},         {"PK_ORDER", "E订购号重复!"},
        {"PK_ASORD_CATA_DETL", "E征订号重复!"},     {"PK_ASORD_CATA", "E征订目录重复!"},
        {"PK_INPUT_BATCH", "E批次号重复!"},         {"PK_CHECK_ACCT", "E验收批次号重复!"},
        {"PK_READER_CERT", "E读者条码号重复!"},     {"PK_READER", "E读者证件号重复!"},
        {"PK_LOCATION_FUND_DETL", "E订户经费重复!"}};
    const QString upper = description.toUpper();
    for (const auto& [key, message] : keys) {
        if (upper.contains(QLatin1String(key)))
            return QString::fromUtf8(message);
    }
    const QString fields = captionsOf(description);
    return fields.isEmpty() ? QStringLiteral("ECM010")
                            : QStringLiteral("E%1的值已经存在，不能重复，请换一个！").arg(fields);
}

QString referenceMessage(const QString& description) {
    // Words are tried in table order, and a word counts only when its first occurrence lies after
    // the first "_RE". Example: "FK_ITEM_REF_CALL" skips ITEM, which comes before "_RE", and
    // matches CALL, giving the call-number message.
    static const std::pair<const char*, const char*> words[] = {{"ITEM", "E该财产已经被相关记录引用!"},
                                                                {"CALL", "E该索书号已经被相关记录引用!"},
                                                                {"MARC", "E该MARC已经被相关记录引用!"},
                                                                {"READER", "E该读者已经被相关记录引用!"}};
    const QString upper = description.toUpper();
    const qsizetype re = upper.indexOf(QLatin1String("_RE"));
    for (const auto& [word, message] : words) {
        const qsizetype at = upper.indexOf(QLatin1String(word));
        if (at >= 0 && (re < 0 || at > re))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("ECM011");
}

// Asks the operator first and asks again after each failed connect; declining either question
// returns with the session still down.
void offerReconnection() {
    if (LIB_ShowMsg(QStringLiteral("S网络非正常中断，重新连接数据库？")) != MsgOk)
        return;
    while (LIB_DB_Connect() != 0) {
        if (LIB_ShowMsg(QStringLiteral("S数据库连接失败，重新连接数据库？")) != MsgOk)
            return;
    }
    LIB_ShowMsg(QStringLiteral("I数据库连接成功！"));
}

// These are the numbers treated as a dropped session. LIB_DB_SessionOrDiskLost adds the disk and
// file errors to this set.
bool isSessionLost(int ora) {
    return ora == vellum::db::ora::SessionKilled || ora == vellum::db::ora::HostdefMissing ||
           ora == vellum::db::ora::EndOfChannel || ora == vellum::db::ora::NotConnected;
}

// The message of a database error; empty for a lost session, which offers a reconnection instead.
// A database file's own trouble is told as such, never as a lost network.
QString databaseErrorMessage(const LastErrorRecord& error) {
    namespace ora = vellum::db::ora;
    switch (error.oraNumber) {
    case ora::UniqueViolated:
        return uniqueKeyMessage(error.description);
    case ora::ResourceBusy:
        return QStringLiteral("E该记录已经被锁定!");
    case ora::InsufficientPrivileges:
        return QStringLiteral("E缺少功能权限：服务器拒绝了此操作，请与系统管理员联系。");
    case ora::Deadlock:
        return QStringLiteral("E该记录正被其他工作站修改，请稍后再试！");
    case ora::ValueTooLarge:
        return tooLongMessage(error.description);
    case ora::CannotInsertNull:
        return missingValueMessage(error.description);
    case ora::ChildRecordFound:
        return referenceMessage(error.description);
    case ora::DataBlockCorrupted:
        return QStringLiteral("E数据库文件已损坏，请从备份恢复！");
    case ora::CannotExtend:
        return QStringLiteral("E磁盘已满，数据库无法写入！");
    case ora::CannotOpenFile:
        return QStringLiteral("E无法打开数据库文件！");
    case ora::IoError:
        return QStringLiteral("E数据库文件读写出错！");
    default:
        // Any other number, including the -1 that LIB_DB_ErrorText passes when the text has no ORA
        // number, gets ECM012.
        return isSessionLost(error.oraNumber) ? QString() : QStringLiteral("ECM012");
    }
}

QString runTimeErrorMessage(const LastErrorRecord& error) {
    switch (error.runTimeNumber) {
    case runtimeerr::InvalidCall:
        return QStringLiteral("ECM204");
    case runtimeerr::Overflow:
        return QStringLiteral("ECM205");
    default:
        return QStringLiteral("ECM206");
    }
}

// The message keeps its kind and text; the database's own reason follows on a second line.
QString withReason(const QString& codeOrText, const QString& reason) {
    // Example: "E" plus the shown text, a newline, then the reason with its runs of whitespace
    // collapsed to single blanks.
    return codeOrText.left(1) + LIB_ShownText(codeOrText) + QLatin1Char('\n') + reason.simplified();
}

// A refusal of these kinds says all in Chinese; the database's own words go to the log only.
bool saysItAll(int number) {
    namespace ora = vellum::db::ora;
    return number == ora::UniqueViolated || number == ora::ValueTooLarge || number == ora::CannotInsertNull ||
           number == ora::ChildRecordFound || number == ora::ResourceBusy || number == ora::Deadlock ||
           number == ora::InsufficientPrivileges;
}

// What the report shows for the error, as a code or kind-prefixed literal; empty for a lost session.
QString reportedMessage(const LastErrorRecord& error) {
    switch (error.kind) {
    case errkind::RunTime:
        return runTimeErrorMessage(error);
    case errkind::Connect:
        // Connect errors always carry the database's reason on the second line.
        return withReason(QStringLiteral("E与数据库连接失败，启动失败！"), error.description);
    case errkind::Close:
        return QStringLiteral("E关闭数据库出错！系统非正常退出！");
    case errkind::Select:
    case errkind::Execute: {
        const QString message = databaseErrorMessage(error);
        // Testing isEmpty first keeps a lost session's empty message from gaining a reason line,
        // which would replace the reconnection offer with an ordinary message.
        return message.isEmpty() || saysItAll(error.oraNumber) ? message
                                                               : withReason(message, error.description);
    }
    default:
        return QStringLiteral("ECM002");
    }
}

// The full text goes to the daily log file and to standard error, one line per entry.
void logError(const QString& shown, const LastErrorRecord& error, const QString& sql) {
    // The description is added only when the shown text does not already contain it, as it does
    // after withReason. removeAll then drops an empty shown text, as happens for a lost session.
    QStringList lines{shown};
    if (!shown.contains(error.description))
        lines << error.description;
    lines.removeAll(QString());
    // All lines become one entry separated by " | ", and newlines inside them are replaced the
    // same way, so each entry fills one log line.
    QStringList entries{lines.join(QLatin1Char('\n')).replace(QLatin1Char('\n'), QLatin1String(" | "))};
    // Only select and execute errors log the statement, as a second entry.
    if (error.kind == errkind::Select || error.kind == errkind::Execute)
        entries << sql;
    for (const QString& entry : entries) {
        std::fprintf(stderr, "vellum-sys: %s\n", qUtf8Printable(entry));
        // Standard error always gets the entry; the daily log file gets it only when LIB_GetEnv(8)
        // says so.
        if (LIB_GetEnv(envcode::LogFileWanted).toBool())
            LIB_WriteLogFile(entry, logmode::Append);
    }
}

} // namespace

bool LIB_DB_SessionOrDiskLost(int oraNumber) {
    namespace ora = vellum::db::ora;
    return isSessionLost(oraNumber) || oraNumber == ora::CannotExtend || oraNumber == ora::IoError ||
           oraNumber == ora::CannotOpenFile || oraNumber == ora::DataBlockCorrupted;
}

QString LIB_DB_ErrorText(const QString& serverText) {
    // Only the first ORA number in the text is used.
    static const QRegularExpression number(QStringLiteral("ORA-(\\d{5})"));
    const auto m = number.match(serverText);
    // The record is of kind Execute so that reportedMessage takes the database branch; its other
    // fields are left empty or zero.
    const LastErrorRecord error{
        errkind::Execute, m.hasMatch() ? m.captured(1).toInt() : -1, {}, serverText, {}, 0};
    const QString message = reportedMessage(error);
    // A lost session yields no message, so the server text comes back unchanged.
    if (message.isEmpty())
        return serverText;
    // Turns the newline that withReason adds into a blank so that the result stays on one line.
    return LIB_ShownText(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

short LIB_DB_ShowError() {
    // Turns the busy pointer off before any dialog appears.
    LIB_SetBusyPointer(false);
    const LastErrorRecord error = std::exchange(gLastErr, LastErrorRecord{});
    // ObjectUnloaded is neither shown nor logged; gLastErr has already been cleared.
    if (error.kind == errkind::RunTime && error.runTimeNumber == runtimeerr::ObjectUnloaded)
        return -1;
    const QString message = reportedMessage(error);
    if (message.isEmpty())
        offerReconnection();
    else
        LIB_ShowMsg(message);
    // The log gets the rendered text rather than the code; for a lost session it gets only the
    // description.
    logError(message.isEmpty() ? message : LIB_ShownText(message), error, gstrSQL);
    // Discards any error recorded during the reconnection attempts or the logging.
    gLastErr = LastErrorRecord{};
    return 0;
}
