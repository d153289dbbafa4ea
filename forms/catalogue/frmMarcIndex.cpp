/*
 * Edits the MARC indexing definitions as thirteen grid tabs, built from the IndexGrids, TitleGrids
 * and FullTextGrids tables, plus two abbreviation-mode fields above the abbreviated-index grid.
 * Each tab loads its own rows from marc_idx_para, title_field or opac_marc_idx_para. A save on any
 * tab goes through saveAll, which empties all three tables and writes every grid back, then
 * reloads the program's definitions. The field-name columns are filled from MarcInfo.ini names
 * whenever a fields cell is edited or a grid is reset. A section tab set above the grid tabs hides
 * every tab outside the chosen section.
 */
#include "frmMarcIndex.h"

#include "CodeGenerator.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "RuntimeEnv.h"
#include "ValueKind.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

VELLUM_REGISTER_WINDOW(frmMarcIndex, New, Delete, Save, Cancel, Up, Down)

namespace {

using Tab = frmMarcIndex::Tab;
using Use = frmMarcIndex::Use;

// The abbreviated-index row: this group of use 0 holds the mode.
const QString AbbreviationGroup = QStringLiteral("02");
// %1 is the 1-based row number that saveRefusal fills in.
const QString AbbreviationGroupTakenNote =
    QStringLiteral("第%1行的组号02由缩略方式占用，改用其他组号后才能保存。");
// Passed as the code pattern of the group-numbered tabs and to firstFreeCode when a new
// abbreviated group is numbered.
const QString GroupPattern = QStringLiteral("00");
// One field designator: a three-character tag of digits or letters followed by one digit or
// lowercase letter, e.g. "200a" or "245a".
const QString Designator = QStringLiteral("[0-9A-Za-z]{3}[0-9a-z]");
// Designators joined by ',' or '+' with no spaces, e.g. "200a,701a+702a"; fieldNames splits on the
// same two characters.
const QString DesignatorList = Designator + QStringLiteral("(?:[,+]") + Designator + QStringLiteral(")*");
// A mode is "A" or a number of one or two digits; an empty field means no mode is stored for that
// kind.
const QString AbbreviationMode = QStringLiteral("A|[0-9]{1,2}");
// opac_marc_idx_para stores the kind as this letter rather than the kind number used by the other
// two tables.
const char* const FullTextKinds[MarcKinds] = {"C", "U"};

// Appended to the help of each index grid that has its own help text; the abbreviated grid uses
// AbbreviationHelp instead.
const QString ReorganiseNote =
    QStringLiteral("用户在使用过程中，因业务需求修改CNMARC子字段项目后，要求执行系统管理模块中"
                   "的“MARC索引重组”操作，对已存在的MARC索引进行重整。");
const QString IndexNote = QStringLiteral("只有定义相应的子字段项目，在各个业务模块中才可提供相应的检索。");
const QString ColumnNote =
    QStringLiteral("注意：每个栏目仅显示单个子字段的内容，用户可以自行调整子字段排列先后顺序。");
const QString AbbreviationHelp =
    QStringLiteral("对相应的内容除正常索引外，按照设定的方式额外抽取缩略索引，方便检索。\n"
                   "CN MARC对选中的索引组按照设定的缩略方式进行缩略索引；"
                   "US MARC对 245a正题名 和 111a会议名称主款目按照设定的缩略方式进行缩略索引 。\n"
                   "缩略索引方式中A表示全拼音，数字表示抽取字母的个数，超出四位部分只抽第一个字母。 "
                   "组号02由缩略方式占用。");

// A grid of index groups: which tab shows which kind and use.
struct IndexGrid {
    // Index into the vector that definitions returns, so each Tab value must appear in one grid
    // table only.
    Tab tab;
    // Stored as marc_type_id and used to pick the field names from m_names.
    int kind;
    Use use;
    // A null help selects AbbreviationHelp in definitions.
    const char* caption;
    const char* help;
};
// The order here is also the order in which saveAll writes the index grids back.
const IndexGrid IndexGrids[] = {
    {Tab::CnIndex, 0, Use::BibliographicUse, "CNMARC索引",
     "用于定义CNMARC数据提供检索的相关项目（CNMARC子字段）。"},
    {Tab::UsIndex, 1, Use::BibliographicUse, "USMARC索引",
     "用于定义USMARC数据提供检索的相关项目（USMARC子字段）。"},
    {Tab::CnAuthorityIndex, 0, Use::AuthorityUse, "CNMARC规范索引",
     "用于定义CNMARC规范数据提供检索的相关项目（CNMARC规范子字段）。"},
    {Tab::UsAuthorityIndex, 1, Use::AuthorityUse, "USMARC规范索引",
     "用于定义USMARC规范数据提供检索的相关项目（USMARC规范子字段）。"},
    {Tab::Abbreviated, 0, Use::AbbreviatedUse, "缩略索引", nullptr},
    {Tab::CnOrderIndex, 0, Use::OrderUse, "CNMARC简表",
     "用于定义CNMARC采访订单（简表）数据提供检索的相关项目（CNMARC子字段）。"},
    {Tab::UsOrderIndex, 1, Use::OrderUse, "USMARC简表",
     "用于定义USMARC采访订单（简表）数据提供检索的相关项目（USMARC子字段）。"},
};

// A grid of one kind's rows of a table.
struct KindGrid {
    // The list-column kinds run 0 to 3, so the name lookup reduces them with % MarcKinds.
    Tab tab;
    int kind;
    const char* caption;
    const char* help;
};
// The list columns: kinds 0 and 1 bibliographic, 2 and 3 their authority records.
const KindGrid TitleGrids[] = {
    {Tab::CnColumns, 0, "CNMARC列表", "用于定义CNMARC在业务模块中，以列表方式显示CNMARC子字段的内容及顺序。"},
    {Tab::UsColumns, 1, "USMARC列表", "用于定义USMARC在业务模块中，以列表方式显示USMARC子字段的内容及顺序。"},
    {Tab::CnAuthorityColumns, 2, "CNMARC规范列表",
     "用于定义CNMARC规范数据在业务模块中，以列表方式显示CNMARC规范子字段的内容及顺序。"},
    {Tab::UsAuthorityColumns, 3, "USMARC规范列表",
     "用于定义USMARC规范数据在业务模块中，以列表方式显示USMARC规范子字段的内容及顺序。"},
};

// Kinds 0 and 1 pick their marc_type_id letter from FullTextKinds.
const KindGrid FullTextGrids[] = {
    {Tab::CnFullText, 0, "CNMARC全文检索", "用于定义OPAC全文检索中的CNMARC检索项目以及内容。"},
    {Tab::UsFullText, 1, "USMARC全文检索", "用于定义OPAC全文检索中的USMARC检索项目以及内容。"},
};

// The sections of the main window's tree, each with its first tab, and the section of each tab.
const struct {
    const char* caption;
    // The tab that showSection selects when the section is chosen; it must belong to that section
    // in SectionOf.
    Tab first;
} Sections[] = {{"MARC索引", Tab::CnIndex},
                {"MARC行列显示", Tab::CnColumns},
                {"缩略索引", Tab::Abbreviated},
                {"MARC简表", Tab::CnOrderIndex},
                {"全文检索MARC索引", Tab::CnFullText}};
// Indexed by Tab value, giving the position in Sections; e.g. Abbreviated (8) is in section 2 and
// CnOrderIndex (9) in section 3. The entries must follow the Tab enum's order.
constexpr int SectionOf[frmMarcIndex::TabCount] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 3, 4, 4};

GridModel::Column groupColumn() {
    return {
        .caption = QStringLiteral("组号"), .kind = ValueKind::Code, .pattern = QStringLiteral("[0-9]{2}")};
}
GridModel::Column fieldsColumn(const QString& pattern) {
    return {.caption = QStringLiteral("MARC字段"), .kind = ValueKind::Code, .pattern = pattern};
}

// The kind number as an SQL literal, the form marc_type_id takes in marc_idx_para and title_field.
QString kindCode(int kind) {
    return LIB_SQLStr(QString::number(kind));
}

// On a failed select the grid is left as it was and false is returned, so the tab's load fails.
bool readInto(GridModel& grid, const QString& sql) {
    SelectResult rows;
    if (!dbSelect(sql, rows))
        return false;
    grid.load(rows);
    return true;
}

} // namespace

frmMarcIndex::frmMarcIndex(QWidget* parent)
    : CodeTableWindow(QStringLiteral("MARC索引管理"), definitions(), parent) {
    // Names are read before the grids are wired to show them, so the first load already finds
    // them.
    std::array<std::vector<MarcFieldName>, MarcKinds> names;
    // Without the file the tags stand alone.
    if (LIB_LoadMarcInfo(gEnv.folders[folder::Cfg] + QStringLiteral("MarcInfo.ini"), names)) {
        for (size_t kind = 0; kind < names.size(); ++kind) {
            for (const MarcFieldName& name : names[kind])
                m_names[kind].insert(name.tag, name.description);
        }
    }
    addAboveGrid(Tab::Abbreviated, buildModes());
    buildSections();
    for (const IndexGrid& g : IndexGrids)
        showNamesWhenEdited(g.tab, FieldsColumn, IndexNamesColumn, g.kind);
    // Authority list kinds 2 and 3 take the name table at kind % MarcKinds, which keeps the index
    // within m_names.
    for (const KindGrid& g : TitleGrids)
        showNamesWhenEdited(g.tab, TitleFieldColumn, TitleNameColumn, g.kind % MarcKinds);
    for (const KindGrid& g : FullTextGrids)
        showNamesWhenEdited(g.tab, FullTextFieldsColumn, FullTextNamesColumn, g.kind);
}

// One CodeTab per Tab value; the three grid tables together cover all thirteen entries.
std::vector<CodeTab> frmMarcIndex::definitions() {
    std::vector<CodeTab> tabs(TabCount);
    for (const IndexGrid& g : IndexGrids) {
        // The abbreviated grid has no help of its own and gets the abbreviation help alone.
        const QString help = g.help
                                 ? QString::fromUtf8(g.help) + IndexNote + QLatin1Char('\n') + ReorganiseNote
                                 : AbbreviationHelp;
        tabs[g.tab] = indexTab(g.kind, g.use, g.caption, help);
    }
    for (const KindGrid& g : TitleGrids)
        tabs[g.tab] = titleTab(g.tab, g.kind, g.caption, QString::fromUtf8(g.help) + ColumnNote);
    for (const KindGrid& g : FullTextGrids)
        tabs[g.tab] = fullTextTab(g.kind, g.caption, QString::fromUtf8(g.help));
    for (CodeTab& tab : tabs)
        tab.rewrittenSet = definitionSet;
    return tabs;
}

// Every save rewrites the three tables whole: they are one set, read in a fixed order.
QStringList frmMarcIndex::definitionSet() {
    return {
        QStringLiteral("SELECT marc_type_id,use_type,marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field "
                       "FROM marc_idx_para ORDER BY marc_type_id,use_type,marc_idx_grp,marc_idx_grp_name,"
                       "stopword_flag,marc_field"),
        QStringLiteral("SELECT marc_type_id,serial,marc_field FROM title_field "
                       "ORDER BY marc_type_id,serial,marc_field"),
        QStringLiteral(
            "SELECT marc_type_id,marc_idx_grp,marc_idx_grp_name,marc_field FROM opac_marc_idx_para "
            "ORDER BY marc_type_id,marc_idx_grp,marc_idx_grp_name,marc_field")};
}

// Every tab saves all three tables and reloads the program's definitions after a change.
CodeTabHooks frmMarcIndex::sharedHooks() {
    return {.save = [this](const GridModel&) { return saveAll(); },
            .afterChange =
                [] {
                    // A nonzero result of the reload is reported as a database error; the saved
                    // rows remain.
                    if (LoadMarcIndexDefinitions() != 0)
                        LIB_DB_ShowError();
                }};
}

CodeTab frmMarcIndex::indexTab(int kind, Use use, const char* caption, const QString& help) {
    // The abbreviated-index tab also loads the mode fields and keeps group 02 out of its grid.
    const bool abbreviation = use == Use::AbbreviatedUse;
    CodeTab definition{
        .table = QStringLiteral("marc_idx_para"),
        .keyColumn = QStringLiteral("marc_idx_grp"),
        .caption = QString::fromUtf8(caption),
        .columns = {groupColumn(),
                    columns::text("索引名称"),
                    {.caption = QStringLiteral("去停用词"),
                     .kind = ValueKind::Check,
                     .initial = QStringLiteral("0")},
                    fieldsColumn(DesignatorList),
                    columns::shown("字段名称")},
        .codePattern = GroupPattern,
        .requiredColumns = {GroupColumn, NameColumn, FieldsColumn},
        .upperCase = false,
        .help = help,
        .deleteLogCode = marclog::IndexDefinitionsChanged,
        .saveLogCode = {},
        .hooks = sharedHooks(),
    };
    // Built once when the tab is defined and captured by the load hook; for the abbreviated tab it
    // drops the row of group 02, which the mode fields show instead.
    const QString where =
        QStringLiteral(" WHERE marc_type_id=") + kindCode(kind) + QStringLiteral(" AND use_type=") +
        LIB_SQLStr(QString::number(use)) +
        (abbreviation ? QStringLiteral(" AND marc_idx_grp<>") + LIB_SQLStr(AbbreviationGroup) : QString());
    // The modes are read only after the grid loaded; a failure of either fails the load.
    definition.hooks.load = [this, where, abbreviation](GridModel& grid) {
        return readInto(grid, QStringLiteral("SELECT marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field "
                                             "FROM marc_idx_para") +
                                  where + QStringLiteral(" ORDER BY marc_idx_grp")) &&
               (!abbreviation || loadModes());
    };
    // Only the group of this kind and use: the same number in another tab is another group.
    definition.hooks.remove = [kind, use](const GridModel& grid, int row) {
        return dbExecute(QStringLiteral(" DELETE FROM marc_idx_para WHERE marc_idx_grp= ") +
                         LIB_SQLStr(grid.cell(row, GroupColumn)) + QStringLiteral(" AND marc_type_id= ") +
                         kindCode(kind) + QStringLiteral(" AND use_type= ") +
                         LIB_SQLStr(QString::number(use)));
    };
    if (abbreviation) {
        // The lowest number no row holds, never the mode's group.
        definition.hooks.newCode = [](const GridModel& grid) {
            QStringList groups;
            for (int row = 0; row < grid.rowCount(); ++row)
                groups << grid.cell(row, GroupColumn);
            return firstFreeCode(groups, GroupPattern, {AbbreviationGroup});
        };
        // Refuses a save when a grid row holds group 02, naming the first such row: row index 3
        // gives row 4 in the note. An empty string lets the save go on.
        definition.hooks.saveRefusal = [](const GridModel& grid) {
            for (int row = 0; row < grid.rowCount(); ++row) {
                if (grid.cell(row, GroupColumn).trimmed() == AbbreviationGroup)
                    return AbbreviationGroupTakenNote.arg(row + 1);
            }
            return QString();
        };
    }
    return definition;
}

CodeTab frmMarcIndex::titleTab(Tab tab, int kind, const char* caption, const QString& help) {
    CodeTab definition{
        .table = QStringLiteral("title_field"),
        .keyColumn = QStringLiteral("serial"),
        .caption = QString::fromUtf8(caption),
        .columns = {columns::shown("序号"), fieldsColumn(Designator), columns::shown("字段名称")},
        .requiredColumns = {TitleFieldColumn},
        .upperCase = false,
        .movableRows = true,
        .help = help,
        .deleteLogCode = marclog::IndexDefinitionsChanged,
        .saveLogCode = {},
        .rereadAfterSave = true,
        .hooks = sharedHooks(),
    };
    // Only serial and field are selected; the names column is filled by the modelReset handler of
    // showNamesWhenEdited.
    definition.hooks.load = [kind](GridModel& grid) {
        return readInto(grid,
                        QStringLiteral(" SELECT serial,marc_field FROM title_field WHERE marc_type_id=") +
                            kindCode(kind) + QStringLiteral(" ORDER BY serial"));
    };
    // Deleting a list column rewrites the kind's rows without it instead of deleting one serial,
    // so the serials stay consecutive.
    definition.hooks.remove = [this, tab, kind](const GridModel&, int row) {
        return writeTitleGrid(tab, kind, row);
    };
    return definition;
}

CodeTab frmMarcIndex::fullTextTab(int kind, const char* caption, const QString& help) {
    // Computed once and shared by the load and remove hooks, so both address the same
    // marc_type_id.
    const QString letter = LIB_SQLStr(QLatin1String(FullTextKinds[kind]));
    CodeTab definition{
        .table = QStringLiteral("opac_marc_idx_para"),
        .keyColumn = QStringLiteral("marc_idx_grp"),
        .caption = QString::fromUtf8(caption),
        .columns = {groupColumn(), columns::text("检索项目"), fieldsColumn(DesignatorList),
                    columns::shown("字段名称")},
        .codePattern = GroupPattern,
        .requiredColumns = {FullTextGroupColumn, FullTextNameColumn, FullTextFieldsColumn},
        .upperCase = false,
        .help = help,
        .deleteLogCode = marclog::IndexDefinitionsChanged,
        .saveLogCode = {},
        .hooks = sharedHooks(),
    };
    definition.hooks.load = [letter](GridModel& grid) {
        return readInto(grid, QStringLiteral("SELECT marc_idx_grp,marc_idx_grp_name,marc_field FROM "
                                             "opac_marc_idx_para WHERE marc_type_id=") +
                                  letter + QStringLiteral(" ORDER BY marc_idx_grp "));
    };
    definition.hooks.remove = [letter](const GridModel& grid, int row) {
        return dbExecute(QStringLiteral(" DELETE FROM opac_marc_idx_para WHERE marc_idx_grp=") +
                         LIB_SQLStr(grid.cell(row, FullTextGroupColumn)) +
                         QStringLiteral(" AND marc_type_id=") + letter);
    };
    return definition;
}

QWidget* frmMarcIndex::buildModes() {
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    const char* const captions[MarcKinds] = {"CN MARC缩略方式", "US MARC缩略方式"};
    // One field per kind, named txtAbbreviation0, txtAbbreviation1 and so on, its input limited by
    // the validator to AbbreviationMode.
    for (size_t kind = 0; kind < m_modes.size(); ++kind) {
        auto* field = new QLineEdit(box);
        field->setObjectName(QStringLiteral("txtAbbreviation%1").arg(kind));
        field->setValidator(validatorFor({.kind = ValueKind::Code, .pattern = AbbreviationMode}, field));
        // textEdited fires on typing only, not on the setText of loadModes, so loading the modes
        // does not mark the window changed.
        connect(field, &QLineEdit::textEdited, this, [this] { markChanged(); });
        form->addRow(QString::fromUtf8(captions[kind]), field);
        m_modes[kind] = field;
    }
    return box;
}

// Reads the rows of group 02 with use '0' (AbbreviatedUse), the rows saveAll writes from these
// fields.
bool frmMarcIndex::loadModes() {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT marc_type_id,marc_field FROM marc_idx_para WHERE use_type='0' AND "
                                 "marc_idx_grp=") +
                      LIB_SQLStr(AbbreviationGroup),
                  rows))
        return false;
    // Cleared first, so a kind with no stored row shows an empty field rather than an earlier
    // value.
    for (QLineEdit* field : m_modes)
        field->clear();
    for (const SelectRecord& mode : rows.records()) {
        const int kind = mode.text(u"marc_type_id").toInt();
        // Rows whose marc_type_id is outside the field range are skipped.
        if (kind >= 0 && kind < MarcKinds)
            m_modes[static_cast<size_t>(kind)]->setText(mode.text(u"marc_field"));
    }
    return true;
}

void frmMarcIndex::showNamesWhenEdited(Tab tab, int fieldsColumn, int namesColumn, int kind) {
    GridModel& model = grid(tab);
    // Captures the model by reference; grid(tab) hands back the window's model, which lives as
    // long as the connections do.
    const auto showNames = [this, &model, fieldsColumn, namesColumn, kind](int row) {
        model.setCell(row, namesColumn, fieldNames(kind, model.cell(row, fieldsColumn)));
    };
    // Only edits of the fields column rewrite the row's names.
    connect(&model, &GridModel::cellEdited, this, [showNames, fieldsColumn](int row, int column) {
        if (column == fieldsColumn)
            showNames(row);
    });
    // A reset, as after a load, refreshes the names of all rows.
    connect(&model, &QAbstractItemModel::modelReset, this, [&model, showNames] {
        for (int row = 0; row < model.rowCount(); ++row)
            showNames(row);
    });
}

QString frmMarcIndex::fieldNames(int kind, const QString& fields) const {
    static const QRegularExpression separators(QStringLiteral("[,+]"));
    QStringList names;
    QSet<QString> seen;
    // Empty pieces from doubled or trailing separators are dropped, and an empty field list gives
    // an empty string.
    for (const QString& designator : fields.split(separators, Qt::SkipEmptyParts)) {
        // The tag is the first three characters, so "200a+200e,701a" yields the tags 200 and 701,
        // each named once.
        const QString tag = designator.trimmed().left(3);
        if (seen.contains(tag))
            continue;
        seen.insert(tag);
        // A tag with no name in MarcInfo.ini shows as the tag itself.
        names << m_names[static_cast<size_t>(kind)].value(tag, tag);
    }
    return names.join(QLatin1Char(','));
}

// The sections' tab set stands above the tab set of the grids, which shows the section's tabs only.
void frmMarcIndex::buildSections() {
    // Must run before m_sections is created: afterwards findChild could return the new section tab
    // set instead of the grids' tabs.
    m_tabs = findChild<QTabWidget*>();
    auto* holder = new QWidget(this);
    m_sections = new QTabWidget(holder);
    m_sections->setObjectName(QStringLiteral("sstSection"));
    m_sections->setDocumentMode(true);
    m_sections->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    for (const auto& section : Sections)
        m_sections->addTab(new QWidget(m_sections), QString::fromUtf8(section.caption));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The layout hands back the item that held the grids' tabs; it is ours to delete.
    delete layout()->replaceWidget(m_tabs, holder);
    column->addWidget(m_sections);
    // The stretch gives the grids' tabs all the height the section bar, kept at its size hint,
    // leaves.
    column->addWidget(m_tabs, 1);
    // Called directly before the connection is made, so the first section is applied once at
    // construction.
    showSection(0);
    connect(m_sections, &QTabWidget::currentChanged, this, &frmMarcIndex::showSection);
}

// The section's tabs show before its first tab is chosen, and the others hide only after, so that
// the tab set never picks a tab by itself. Changes the operator would not leave keep their tab, and
// so their section.
void frmMarcIndex::showSection(int section) {
    for (int tab = 0; tab < TabCount; ++tab) {
        if (SectionOf[tab] == section)
            m_tabs->setTabVisible(tab, true);
    }
    // The base class may keep the current tab, as when the operator keeps pending changes, so the
    // section shown is taken from the tab actually current.
    CodeTableWindow::selectTab(Sections[section].first);
    const int shown = SectionOf[currentTab()];
    for (int tab = 0; tab < TabCount; ++tab)
        m_tabs->setTabVisible(tab, SectionOf[tab] == shown);
    // Blocked so that moving the section bar back to the current tab's section does not call
    // showSection again.
    const QSignalBlocker blocker(m_sections);
    m_sections->setCurrentIndex(shown);
}

void frmMarcIndex::selectTab(int section) {
    // An out-of-range section is ignored. Setting the index calls showSection through
    // currentChanged only when the index actually changes.
    if (section >= 0 && section < static_cast<int>(std::size(Sections)))
        m_sections->setCurrentIndex(section);
}

void frmMarcIndex::showTab(Tab tab) {
    // The section comes first because tabs of other sections are hidden and could not be shown
    // otherwise.
    selectTab(SectionOf[tab]);
    CodeTableWindow::selectTab(tab);
}

bool frmMarcIndex::saveAll() const {
    // All three tables are emptied before any row is written; the first failing statement ends the
    // save with false and the rest unwritten.
    for (const char* statement :
         {"DELETE FROM marc_idx_para", " DELETE FROM title_field ", " DELETE FROM opac_marc_idx_para "}) {
        if (!dbExecute(QLatin1String(statement)))
            return false;
    }
    for (int kind = 0; kind < MarcKinds; ++kind) {
        // A kind whose mode field is empty gets no mode row.
        const QString mode = m_modes[static_cast<size_t>(kind)]->text().trimmed();
        if (mode.isEmpty())
            continue;
        // The mode row goes to group 02 with use '0', stop-word flag '0' and the mode in the
        // fields place; saveRefusal keeps grid rows out of that group.
        if (!dbCall(QStringLiteral("insert_marc_idx_para ") + kindCode(kind) + QStringLiteral(",'0',") +
                    LIB_SQLStr(AbbreviationGroup) + QStringLiteral(",'特色索引','0',") + LIB_SQLStr(mode)))
            return false;
    }
    for (const IndexGrid& g : IndexGrids) {
        if (!writeIndexGrid(g.tab, g.kind, g.use))
            return false;
    }
    for (const KindGrid& g : TitleGrids) {
        if (!writeTitleGrid(g.tab, g.kind))
            return false;
    }
    for (const KindGrid& g : FullTextGrids) {
        if (!writeFullTextGrid(g.tab, g.kind))
            return false;
    }
    // Logged only after every write succeeded.
    LIB_WriteOperLog(marclog::IndexDefinitionsChanged);
    return true;
}

bool frmMarcIndex::writeIndexGrid(Tab tab, int kind, Use use) const {
    const GridModel& rows = grid(tab);
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Procedure arguments in order: kind, use, group, name, stop-word flag, fields; the
        // field-names column is not stored.
        QStringList arguments = {kindCode(kind), LIB_SQLStr(QString::number(use))};
        for (int column : {GroupColumn, NameColumn, StopwordColumn, FieldsColumn})
            arguments << LIB_SQLStr(rows.cell(row, column).trimmed());
        if (!dbCall(QStringLiteral("insert_marc_idx_para ") + arguments.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// The kind's columns numbered from 1 in grid order; skippedRow is left out (a delete).
bool frmMarcIndex::writeTitleGrid(Tab tab, int kind, int skippedRow) const {
    // Only a delete removes the kind's rows here; on a save saveAll has already emptied the table.
    if (skippedRow >= 0 &&
        !dbExecute(QStringLiteral(" DELETE FROM title_field WHERE marc_type_id=") + kindCode(kind)))
        return false;
    const GridModel& rows = grid(tab);
    int serial = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (row == skippedRow)
            continue;
        // serial counts written rows, not grid rows: deleting row 1 of three writes rows 0 and 2
        // as serials 1 and 2.
        if (!dbExecute(QStringLiteral(" INSERT INTO title_field(marc_type_id,serial,marc_field) VALUES( ") +
                       kindCode(kind) + QLatin1Char(',') + QString::number(++serial) + QLatin1Char(',') +
                       LIB_SQLStr(rows.cell(row, TitleFieldColumn).trimmed()) + QLatin1Char(')')))
            return false;
    }
    return true;
}

bool frmMarcIndex::writeFullTextGrid(Tab tab, int kind) const {
    const GridModel& rows = grid(tab);
    for (int row = 0; row < rows.rowCount(); ++row) {
        // The kind's letter comes first, then group, name and fields, all trimmed.
        QStringList values = {LIB_SQLStr(QLatin1String(FullTextKinds[kind]))};
        for (int column : {FullTextGroupColumn, FullTextNameColumn, FullTextFieldsColumn})
            values << LIB_SQLStr(rows.cell(row, column).trimmed());
        if (!dbExecute(
                QStringLiteral(" INSERT INTO opac_marc_idx_para(marc_type_id,marc_idx_grp,marc_idx_grp_name,"
                               "marc_field) VALUES( ") +
                values.join(QLatin1Char(',')) + QLatin1Char(')')))
            return false;
    }
    return true;
}
