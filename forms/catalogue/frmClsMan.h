#pragma once

#include "ModalEditor.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableView;
class SelectResultModel;

// The highest serial numbers per class, looked up by the beginning of a class number: search,
// add, modify and delete, each change in one transaction through the database's procedures and
// followed by the search again.
class frmClsMan : public QDialog {
    Q_OBJECT
public:
    explicit frmClsMan(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_txtClsNo; }
    QPushButton* button(const QString& name) const;
    QTableView* view() const { return m_view; }
    const SelectResultModel& model() const { return *m_model; }
    int rowCount() const;
    void setCurrentRow(int row);
    // Document type, scheme and class number of a row.
    QStringList keyOf(int row) const;

    // Upper-cases the trimmed text, writes it back and lists the classes beginning with it.
    bool search();
    void add();
    void modify();
    void remove();

private:
    bool readRows();
    void openEditor(ModalEditor::Mode mode);
    void updateButtons();

    QLineEdit* m_txtClsNo;
    SelectResultModel* m_model;
    QTableView* m_view;
    QString m_searched;
};
