#include "Dsn.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace vellum::db {

namespace {
std::optional<Dsn> parseSqlite(const QString& rest, const QString& programFolder) {
    if (rest.trimmed().isEmpty())
        return std::nullopt;
    Dsn dsn;
    dsn.kind = Dsn::Kind::SQLite;
    // A relative path is joined to the program folder: with "/opt/v" and "data/lib.db" the result
    // is "/opt/v/data/lib.db". Absolute paths are kept as they are, and cleanPath removes "." and
    // ".." segments.
    dsn.path = QDir::cleanPath(QDir(programFolder).absoluteFilePath(rest.trimmed()));
    return dsn;
}

std::optional<Dsn> parsePostgres(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    Dsn dsn;
    dsn.kind = Dsn::Kind::PostgreSQL;
    const QUrlQuery query(url);
    // A host query item wins over the URL host, which lets a socket folder be given while the
    // URL's host part is left empty.
    dsn.host = query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"))
                                                          : url.host();
    const QString port = query.queryItemValue(QStringLiteral("port"));
    // A port query item wins over the URL port, which defaults to 5432. A port item that is not a
    // number gives 0 and is rejected below.
    dsn.port = port.isEmpty() ? url.port(5432) : port.toInt();
    // The URL path "/lib" gives the database name "lib".
    dsn.database = url.path().mid(1);
    dsn.user = url.userName();
    if (dsn.database.isEmpty() || dsn.port <= 0)
        return std::nullopt;
    return dsn;
}
} // namespace

std::optional<Dsn> Dsn::parse(const QString& text, const QString& programFolder) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return parseSqlite(trimmed.mid(7), programFolder);
    if (trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return parsePostgres(trimmed);
    return std::nullopt;
}

} // namespace vellum::db
