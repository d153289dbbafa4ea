#pragma once

#include "CodeTableWindow.h"
#include "MarcIndexDefinitions.h"

#include <QHash>
#include <array>

class QLineEdit;
class QTabWidget;

// The MARC indexing definitions: index groups per MARC kind and use, list columns, the public
// catalogue's full-text search items and the abbreviated index. Save on any tab stores all three
// tables in one transaction and reloads the program's definitions. Field names from MarcInfo.ini
// stand beside the tags. The tabs are grouped in the sections of the main window's tree; a section
// shows its own tabs only.
class frmMarcIndex : public CodeTableWindow {
    Q_OBJECT
public:
    enum Tab {
        CnIndex,
        UsIndex,
        CnAuthorityIndex,
        UsAuthorityIndex,
        CnColumns,
        UsColumns,
        CnAuthorityColumns,
        UsAuthorityColumns,
        Abbreviated,
        CnOrderIndex,
        UsOrderIndex,
        CnFullText,
        UsFullText,
        TabCount
    };
    // The uses of marc_idx_para.use_type.
    enum Use { AbbreviatedUse, BibliographicUse, AuthorityUse, OrderUse };
    // Index grids: group, name, stop-word flag, fields, field names.
    enum IndexColumn { GroupColumn, NameColumn, StopwordColumn, FieldsColumn, IndexNamesColumn };
    // List-column grids: position, field, field name.
    enum TitleColumn { SerialColumn, TitleFieldColumn, TitleNameColumn };
    // Full-text grids: group, name, fields, field names.
    enum FullTextColumn {
        FullTextGroupColumn,
        FullTextNameColumn,
        FullTextFieldsColumn,
        FullTextNamesColumn
    };

    explicit frmMarcIndex(QWidget* parent = nullptr);

    // The main window's tab numbers are its sections: index items, list columns, abbreviated
    // index, order records, full-text search.
    void selectTab(int section) override;
    void showTab(Tab tab);
    QLineEdit* abbreviationField(int kind) const { return m_modes[static_cast<size_t>(kind)]; }
    // The names of the tags of a field list, in order, each once.
    QString fieldNames(int kind, const QString& fields) const;

private:
    std::vector<CodeTab> definitions();
    static QStringList definitionSet();
    CodeTab indexTab(int kind, Use use, const char* caption, const QString& help);
    CodeTab titleTab(Tab tab, int kind, const char* caption, const QString& help);
    CodeTab fullTextTab(int kind, const char* caption, const QString& help);
    CodeTabHooks sharedHooks();
    QWidget* buildModes();
    void buildSections();
    void showSection(int section);
    void showNamesWhenEdited(Tab tab, int fieldsColumn, int namesColumn, int kind);
    bool loadModes();
    bool saveAll() const;
    bool writeIndexGrid(Tab tab, int kind, Use use) const;
    bool writeTitleGrid(Tab tab, int kind, int skippedRow = -1) const;
    bool writeFullTextGrid(Tab tab, int kind) const;

    std::array<QHash<QString, QString>, MarcKinds> m_names; // tag → name, per kind
    std::array<QLineEdit*, MarcKinds> m_modes{};
    QTabWidget* m_sections = nullptr;
    QTabWidget* m_tabs = nullptr;
};
