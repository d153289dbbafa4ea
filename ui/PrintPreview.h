#pragma once

#include "PrintLayout.h"

#include <QDialog>
#include <QPrintPreviewDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Chooses the printed columns and their order: the list's columns, the printed ones ticked.
class PrintColumnsDialog : public QDialog {
    Q_OBJECT
public:
    PrintColumnsDialog(const QStringList& columns, const QStringList& printed, QWidget* parent = nullptr);
    // The ticked columns in their order.
    QStringList printed() const;

    void accept() override;

private:
    void move(int step);

    QListWidget* m_list;
};

// The print preview with a style bar above the pages: choose a saved style (the one last chosen for
// the window comes first), the columns and their order, the orientation, the type size, a line at
// the top and at the bottom of every page; save that under a name, delete a saved style, export the
// pages to a PDF file. The preview follows every change.
class PrintPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit PrintPreview(PrintJob job, QWidget* parent = nullptr);

    const PrintStyle& style() const { return m_style; }
    // The saved style shown; empty: the plain one.
    const QString& styleName() const { return m_name; }
    // Shows a saved style (empty: the plain one) and remembers it as the operator's choice.
    void chooseStyle(const QString& name);
    // Saves the style shown under the name in the style box; false when it was not saved.
    bool saveStyle();
    // Deletes the saved style shown, once confirmed; false when it was not deleted.
    bool deleteStyle();
    void setColumns(const QStringList& printed);
    // Writes the pages as a PDF file and says where they went; false (said) when it could not.
    bool exportPdf(const QString& path);

private:
    void hideOwnOrientation();
    QWidget* styleBar();
    bool fillNames();
    void showStyle();
    void readControls();
    void refresh();
    void editColumns();
    void askPdfPath();

    PrintJob m_job;
    PrintStyle m_style;
    QString m_name;
    QStringList m_names;
    bool m_showing = false;
    QComboBox* m_styles = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QLineEdit* m_header = nullptr;
    QLineEdit* m_footer = nullptr;
    QPushButton* m_delete = nullptr;
};
