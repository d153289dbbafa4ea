/*
 * Damages each sample record in many ways and checks that the MARC readers either refuse the bytes
 * with a reason free of control characters or produce a record that can be walked and written
 * back. samples() builds four ISO 2709 records with the marctest helpers, and the test sets each
 * byte to a set of chosen values and also cuts each sample to every shorter length. readOne runs
 * the raw parser and the decoding path on one input. readFile puts that input ahead of a sound
 * record in a buffer and checks that MarcFileReader accounts for every byte and still returns the
 * sound record last.
 */
#include "MarcExchange.h"
#include "MarcRecord.h"
#include "exchange/MarcTestRecords.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace marctest;

namespace {

// The ISO 2709 subfield delimiter byte, placed before each subfield code in the field data below.
const QByteArray Sub = QByteArrayLiteral("\x1f");

// One seed: a label for SCOPED_TRACE, the complete record bytes, and the kind handed to
// DecodeMarcRecord.
struct Sample {
    const char* name;
    QByteArray bytes;
    MarcKind kind;
};

// Two MARC 21 seeds that differ in leader position 9 (' ' or 'a') and two CNMARC seeds that differ
// in the character set code given to cnmarc100. Each seed carries escape bytes and non-ASCII
// bytes, so damage lands inside encoded text as well as in the structure.
std::vector<Sample> samples() {
    return {
        {"MARC 21 in MARC-8",
         iso2709(Marc21Leader(' '), {{"001", "ocm00000002"},
                                     {"008", "240915s2016    ru            000 0 rus d"},
                                     {"100", "1 " + Sub +
                                                 "aM\xe8"
                                                 "uller, J."},
                                     {"245", "10" + Sub +
                                                 "aEvre\xe6iska\xebi\xec"
                                                 "a po\xe7"
                                                 "ezi\xebi\xec"
                                                 "a /" +
                                                 Sub + "c\x1b(N\x41\x42\x1b(B."},
                                     {"500", "  " + Sub +
                                                 "a&#x200F;\x1b$1\x21\x30\x64\x1b(B H\x1b"
                                                 "b2\x1bsO"}}),
         MarcKind::USMARC},
        {"MARC 21 in UTF-8",
         iso2709(Marc21Leader('a'), {{"001", "ocm1"},
                                     {"245", "10" + Sub + "6880-01" + Sub + "aRen min /" + Sub + "cWang."},
                                     {"880", "10" + Sub + "6245-01/$1" + Sub + "a" + utf8("人民 /")}}),
         MarcKind::USMARC},
        {"CNMARC in GBK",
         iso2709(CnmarcLeader(), {cnmarc100("0120"),
                                  {"200", "1 " + Sub + "a" + gbk(QStringLiteral("长河落日")) + Sub + "e" +
                                              gbk(QStringLiteral("长篇小说"))}}),
         MarcKind::CNMARC},
        {"CNMARC in UTF-8",
         iso2709(CnmarcLeader(), {cnmarc100("50  "), {"200", "1 " + Sub + "a" + utf8("数据库系统原理")}}),
         MarcKind::CNMARC},
    };
}

// True when any character is in Unicode's Other_Control category, so a reason that echoes a raw
// delimiter or escape byte from the damaged input fails the check.
bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Reads every subfield of every field, as the index does.
qsizetype walk(const MarcRecord& record) {
    // Sums indicator code points and subfield lengths only so that every read really happens;
    // readOne discards the total.
    qsizetype characters = 0;
    for (const MarcField& field : record.fields()) {
        characters += field.indicator(1).unicode() + field.indicator(2).unicode();
        field.forEachSubfield([&](const MarcSubfield& s) { characters += s.value.size(); });
    }
    return characters;
}

// What one input must come to: refused with a reason that quotes no control byte, or a sound record.
void readOne(const QByteArray& input, MarcKind kind) {
    QString reason;
    // The raw parser runs on the undecoded input. Whether it accepts is not asserted; only a
    // refusal's reason is checked.
    if (const std::optional<MarcRecord> raw = MarcRecord::fromIso2709(input, &reason))
        walk(*raw);
    else
        EXPECT_FALSE(hasControl(reason)) << reason.toStdString();

    // The decoding path runs independently of the raw parse above, using the sample's kind.
    const DecodedMarc decoded = DecodeMarcRecord(input, kind);
    if (!decoded.ok()) {
        EXPECT_FALSE(hasControl(decoded.error)) << decoded.error.toStdString();
        return;
    }
    const std::optional<MarcRecord> record = MarcRecord::fromIso2709(decoded.record, &reason);
    // An ASSERT here returns from this helper only; the test checks HasFatalFailure after each
    // sample.
    ASSERT_TRUE(record) << "accepted but not sound: " << reason.toStdString();
    walk(*record);
    // Only the length is compared: writing the reparsed record back must give exactly as many
    // bytes as the decoder produced.
    EXPECT_EQ(record->toIso2709().size(), decoded.record.size());
}

// The input followed by a sound record: the file reader gives back every byte, the sound record whole.
void readFile(const QByteArray& input, const QByteArray& sound) {
    // The sound record follows the damaged bytes, so the reader must find its start again after
    // whatever the damage left.
    QByteArray file = input + sound;
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    MarcFileReader reader(device);
    QByteArray read;
    std::optional<RawMarcRecord> last;
    while (std::optional<RawMarcRecord> record = reader.next()) {
        // Only line ends are skipped between records.
        ASSERT_TRUE(file.mid(read.size(), record->offset - read.size()).count('\r') +
                        file.mid(read.size(), record->offset - read.size()).count('\n') ==
                    record->offset - read.size());
        // Appending the skipped gap and the record keeps read.size() at the file position where
        // the next gap begins. For example, after 100 bytes read, a record at offset 102 of 40
        // bytes leaves read at 142.
        read += file.mid(read.size(), record->offset - read.size()) + record->bytes;
        last = record;
    }
    // Every byte must turn up either inside a record or in a line-end gap, so damage cannot
    // swallow the bytes that follow it.
    EXPECT_EQ(read, file);
    ASSERT_TRUE(last);
    // The last record must be the sound one, unchanged.
    EXPECT_EQ(last->bytes, sound);
}

// Every byte of each sample set to a few telling values (digits, delimiters, terminators, an escape,
// a combining mark, bytes no set has), and every sample cut short at each length.
TEST(MarcReaderFuzz, AnyDamageIsRefusedWithAReasonOrReadSoundly) {
    // Terminators and the delimiter break the structure, while digits and spaces alter the lengths
    // and addresses in the leader and directory.
    const char values[] = {'\0', '\x1b', '\x1d', '\x1e', '\x1f', '0', '9', ' ', '\xe1', '\xec', '\xff'};
    // A plain UTF-8 MARC 21 record that readFile appends after each damaged input.
    const QByteArray sound = iso2709(Marc21Leader('a'), {{"001", "sound"}, {"245", "00" + Sub + "aSound"}});
    qsizetype tried = 0;
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        // The undamaged sample has to pass as well.
        readOne(sample.bytes, sample.kind);
        for (qsizetype at = 0; at < sample.bytes.size(); ++at) {
            for (const char value : values) {
                // Skipping the byte's current value keeps every tried input different from the
                // sample.
                if (sample.bytes[at] == value)
                    continue;
                QByteArray mutated = sample.bytes;
                mutated[at] = value;
                SCOPED_TRACE(testing::Message() << "byte " << at << " set to " << int(value));
                readOne(mutated, sample.kind);
                readFile(mutated, sound);
                ++tried;
            }
        }
        // Lengths run from 0 to size - 1: every proper prefix, including the empty input.
        for (qsizetype length = 0; length < sample.bytes.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "cut to " << length);
            readOne(sample.bytes.left(length), sample.kind);
            readFile(sample.bytes.left(length), sound);
            ++tried;
        }
        // A failed ASSERT only left a helper, so the test stops here instead of piling up failures
        // from later samples.
        if (HasFatalFailure())
            return;
    }
    // Reports the number of damaged inputs as a property in gtest's output.
    RecordProperty("inputs", static_cast<int>(tried));
}

} // namespace
