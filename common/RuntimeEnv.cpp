/*
 * Holds the global run-time environment and fills parts of it. It supplies the program folder and
 * the folder table built from it, and system parameters read from the loaded parameter rows and
 * converted by code. It also provides an INI reader modelled on the desktop profile-string call,
 * whose load must run before value.
 */
#include "RuntimeEnv.h"

#include "EscapeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>

RuntimeEnvironment gEnv;

namespace {

constexpr qsizetype ProfileValueLimit = 255; // the profile call reads into a 256-character buffer
constexpr qsizetype QuotedLineLimit = 80;
constexpr QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";
// A parameter row is a code and then its value, whatever the loader names the columns.
constexpr int ParameterCodeColumn = 0;
constexpr int ParameterValueColumn = 1;

QString withSeparator(const QString& folderPath) {
    // cleanPath drops a trailing or doubled separator, so exactly one is added back:
    // "/opt/vellum/" and "/opt/vellum" both give "/opt/vellum/".
    QString path = QDir::toNativeSeparators(QDir::cleanPath(folderPath));
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

QString subFolder(const QString& base, const QString& relative) {
    return base + QDir::toNativeSeparators(relative) + QDir::separator();
}

QString parameterText(int code) {
    // Code 142 has no row of its own; it reads row 14, whose second part LIB_GetSysPara picks out.
    const int lookedUp = code == syspara::UnionCatalogueLibCode ? syspara::UnionCatalogueIds : code;
    for (const SelectRecord& parameter : gEnv.parameterRows.records()) {
        bool numeric = false;
        // The code is trimmed and parsed, so " 14" matches 14 and non-numeric codes are passed
        // over; the first match wins, and none gives an empty string.
        const int rowCode = parameter.textView(ParameterCodeColumn).trimmed().toInt(&numeric);
        if (numeric && rowCode == lookedUp)
            return parameter.text(ParameterValueColumn);
    }
    return {};
}

// A file saved with a byte-order mark of another Unicode form reads as its text.
QByteArray utf8Content(QByteArray content) {
    const auto encoding = QStringConverter::encodingForData(content);
    // With no detected Unicode form, or UTF-8, the bytes stay as they are apart from the UTF-8
    // mark; any other form is decoded and re-encoded as UTF-8.
    if (!encoding || *encoding == QStringConverter::Utf8) {
        if (content.startsWith(Utf8ByteOrderMark))
            content.remove(0, Utf8ByteOrderMark.size());
        return content;
    }
    const QString text = QStringDecoder(*encoding).decode(content);
    return text.toUtf8();
}

// A skipped line in a log note: its start only, escaped.
QString quotedLine(const QByteArray& raw) {
    const QString start = LIB_EscapeBytes(raw.left(QuotedLineLimit));
    return raw.size() > QuotedLineLimit ? start + QStringLiteral("…") : start;
}

} // namespace

QString LIB_ProgramFolder() {
    const QString home = qEnvironmentVariable("VELLUM_HOME");
    if (!home.isEmpty())
        return withSeparator(QFileInfo(home).absoluteFilePath());
    return withSeparator(QCoreApplication::applicationDirPath());
}

void LIB_BuildFolderTable(const QString& programFolder) {
    auto& f = gEnv.folders;
    // Program must be set first, and Cfg before the BM entries, since each later entry is built
    // from an earlier one.
    f[folder::Program] = withSeparator(programFolder);
    f[folder::Bin] = subFolder(f[folder::Program], QStringLiteral("BIN"));
    f[folder::Doc] = subFolder(f[folder::Program], QStringLiteral("DOC"));
    f[folder::Cfg] = subFolder(f[folder::Program], QStringLiteral("CFG"));
    f[folder::Log] = subFolder(f[folder::Program], QStringLiteral("LOG"));
    f[folder::Tmp] = subFolder(f[folder::Program], QStringLiteral("TMP"));
    f[folder::Dat] = subFolder(f[folder::Program], QStringLiteral("DAT"));
    f[folder::BaseParam] = subFolder(f[folder::Cfg], QStringLiteral("BM/BaseParam"));
    f[folder::CardParam] = subFolder(f[folder::Cfg], QStringLiteral("BM/CardParam"));
    f[folder::Template] = subFolder(f[folder::Cfg], QStringLiteral("BM/Template"));
    f[folder::Z3950] = subFolder(f[folder::Cfg], QStringLiteral("BM/Z3950"));
}

bool IniFile::load(const QString& path, QString* problem) {
    // Both lists are emptied before the open, so a failed load leaves nothing from an earlier
    // file.
    entries.clear();
    skipped.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem != nullptr)
            *problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    static const QRegularExpression sectionLine(QStringLiteral(R"(^\[([^\]]*)\]$)"));
    const QList<QByteArray> lines = utf8Content(file.readAll()).split('\n');
    QString section;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray raw = lines[index].trimmed();
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (const auto m = sectionLine.match(line); m.hasMatch()) {
            section = m.captured(1).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An '=' at the start (an empty key), no '=' at all, or a key line before any section or
        // after an empty "[ ]" header is skipped with a note numbered from one.
        if (equals <= 0 || section.isEmpty()) {
            skipped.push_back(
                QStringLiteral("%1第%2行既不是[节]也不是某节下的“键=值”，已略过：%3")
                    .arg(QDir::toNativeSeparators(path), QString::number(index + 1), quotedLine(raw)));
            continue;
        }
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c"; duplicate keys
        // are all kept.
        entries.push_back({section, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return true;
}

QString IniFile::value(const QString& section, const QString& key) const {
    for (const Entry& e : entries) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value.left(ProfileValueLimit);
    }
    return {};
}

QVariant LIB_GetSysPara(int code) {
    using namespace syspara;
    // 28 and 29 belong to windows still to come, which give them their names.
    constexpr int TrimmedFlagCode = 29;
    constexpr int BlankMeansNoneCode = 28;
    const QString value = parameterText(code);
    switch (code) {
    case ReservationsOffered:
    case SameTitleLoans:
    case DelegatedLoans:
    case CompressionKeys:
    case RecomputeHoldEnd:
    case CheckReceivingLocation:
        // Only the exact text "1" counts as true; " 1" is false, unlike code 29, which trims
        // first.
        return value == QLatin1String("1");
    case TrimmedFlagCode:
        return value.trimmed() == QLatin1String("1");
    case LoanDelayMs:
    case LoanWarningPrice:
    case ReservationQueueLimit:
    case FineRounding:
    case FineRoundingPrecision:
    case BarcodesForAllCopies:
        // Text that does not parse as a number gives 0.
        return value.trimmed().toDouble();
    case UnionCatalogueIds:
        // For "X,Y" code 14 gives "X" and 142 gives "Y"; without a comma 14 gives the whole text
        // and 142 an empty one.
        return value.section(QLatin1Char(','), 0, 0);
    case UnionCatalogueLibCode:
        return value.section(QLatin1Char(','), 1, 1);
    case CallNoSeparator: {
        QString text = value.isEmpty() ? QStringLiteral(" ") : value;
        // An empty value becomes one space, and underscores stand for spaces: "_-_" gives " - ".
        return text.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    case SpecialBarcodes:
        return value.trimmed();
    case BlankMeansNoneCode: {
        const QString trimmed = value.trimmed();
        // A blank value gives the integer -1, any other the trimmed text.
        return trimmed.isEmpty() ? QVariant(-1) : QVariant(trimmed);
    }
    default:
        return value;
    }
}
