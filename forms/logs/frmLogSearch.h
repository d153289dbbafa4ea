#pragma once

#include "LogQueryWindow.h"

#include <array>

class QLabel;
class QLineEdit;

// The log search ("日志查询"): log rows that match the criteria, the record number, item number, card
// number and the three data values; the selected row's item, record and reader below the grid.
class frmLogSearch : public LogQueryWindow {
    Q_OBJECT
public:
    static constexpr int DataFieldCount = 3;
    // A record number restricts the search only when it has exactly this many characters.
    static constexpr int RecordNumberLength = 10;

    explicit frmLogSearch(QWidget* parent = nullptr);

    bool search() override;
    // Fills the detail grids with what the result row refers to; false (reported) when a query failed.
    bool showDetail(int row);

    QLineEdit* recordNumber() const { return m_txtMarcRecNo; }
    QLineEdit* itemNumber() const { return m_txtPropNo; }
    QLineEdit* cardNumber() const { return m_txtCertId; }
    QLineEdit* dataField(int index) const { return m_txtData[static_cast<size_t>(index)]; }
    QString dataCaption(int index) const;
    const SelectResultModel& itemDetail() const { return *m_itemDetail; }
    const SelectResultModel& readerDetail() const { return *m_readerDetail; }

private:
    void addSearchFields();
    QTableView* addDetailGrid(const QString& name, SelectResultModel* model);
    // The data captions follow the operation chosen; fields without a caption are locked and cleared.
    void showDataCaptions(const QString& operationCode);
    QString searchSql() const;
    bool showItemOrRecord(const QString& itemNumber, const QString& recordNumber);
    bool showReader(const QString& cardNumber);

    QLineEdit* m_txtMarcRecNo;
    QLineEdit* m_txtPropNo;
    QLineEdit* m_txtCertId;
    std::array<QLineEdit*, DataFieldCount> m_txtData{};
    std::array<QLabel*, DataFieldCount> m_lblData{};
    SelectResultModel* m_itemDetail;
    SelectResultModel* m_readerDetail;
};
