#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

// ISO 2709 delimiters.
namespace marcchar {
inline constexpr char16_t SubfieldDelimiter = 0x1F;
inline constexpr char16_t FieldTerminator = 0x1E;
inline constexpr char16_t RecordTerminator = 0x1D;
} // namespace marcchar

// ISO 2709 writes a record's length in five digits.
inline constexpr qsizetype MarcMaxRecordLength = 99999;

// The first three characters of a text as a tag number; -1 when they are not three digits.
int MarcTagNumber(QStringView text);

struct MarcSubfield {
    QChar code;
    QStringView value; // a view into its field's data
};

// One variable field. A control field (tags 001 to 009) holds its content as data; a data field
// holds its two indicators followed by its subfields, each a delimiter, a code and its value.
class MarcField {
public:
    MarcField() = default;
    MarcField(QString tag, QString data) : m_tag(std::move(tag)), m_data(std::move(data)) {}

    static MarcField control(const QString& tag, const QString& content) { return {tag, content}; }
    static MarcField withSubfields(const QString& tag, QChar ind1, QChar ind2,
                                   const std::vector<std::pair<QChar, QString>>& subfields);

    const QString& tag() const { return m_tag; }
    // The tag as a number, -1 when it is not three digits.
    int tagNumber() const;
    const QString& data() const { return m_data; }
    bool isControl() const;
    QChar indicator(int which) const; // which is 1 or 2; blank when absent
    std::vector<MarcSubfield> subfields() const;
    // Calls visit(MarcSubfield) for each subfield in order, without building a list.
    template <typename Visit> void forEachSubfield(Visit&& visit) const {
        if (isControl())
            return;
        const QStringView data(m_data);
        const QChar delimiter(marcchar::SubfieldDelimiter);
        qsizetype at = data.indexOf(delimiter);
        while (at >= 0 && at + 1 < data.size()) {
            const qsizetype next = data.indexOf(delimiter, at + 1);
            const qsizetype end = next < 0 ? data.size() : next;
            if (end > at + 1) // a delimiter right before another one opens no subfield
                visit(MarcSubfield{data[at + 1], data.sliced(at + 2, end - at - 2)});
            at = next;
        }
    }
    // The first value of a subfield, empty when it is absent.
    QStringView subfield(QChar code) const;

private:
    QString m_tag;
    QString m_data;
};

// A bibliographic, authority or order record in ISO 2709 structure. Lengths and addresses count
// UTF-8 bytes; the leader's record length and base address are recomputed on writing.
class MarcRecord {
public:
    MarcRecord();

    // A record from its exchange bytes (UTF-8). Refuses a broken leader, a directory that does
    // not fit, a field outside the record, wrong lengths or bytes that are not UTF-8, with the
    // reason in error.
    static std::optional<MarcRecord> fromIso2709(QByteArrayView bytes, QString* error = nullptr);
    static std::optional<MarcRecord> fromText(const QString& text, QString* error = nullptr);

    // Why the record cannot be written in ISO 2709 (a field over 9999 or a record over 99999
    // bytes, a tag not of three characters); nothing when it can.
    std::optional<QString> problemWriting() const;
    // The bytes the record takes in ISO 2709.
    qsizetype iso2709Length() const;
    // Empty when the record cannot be written (problemWriting tells why): a length that does not
    // fit its digits would make the record unreadable.
    QByteArray toIso2709() const;
    QString toText() const { return QString::fromUtf8(toIso2709()); }

    const QString& leader() const { return m_leader; }
    void setLeader(const QString& leader);
    const std::vector<MarcField>& fields() const { return m_fields; }
    // The first field with the tag, or null.
    const MarcField* field(QStringView tag) const;

    // Inserts after the last field whose tag sorts before or with the new one.
    void addField(MarcField field);
    // Replaces the first field with the field's tag, or adds it when there is none.
    void replaceField(MarcField field);
    // Removes every field with the tag; returns how many went.
    qsizetype removeFields(QStringView tag);

private:
    QString m_leader;
    std::vector<MarcField> m_fields;
};
