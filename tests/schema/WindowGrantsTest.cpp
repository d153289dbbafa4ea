/*
 * Runs each window of the program under a server login that holds one function right, or a chosen
 * few, and checks that the window opens and stores its main change without the server refusing
 * anything. Each GrantCase pairs rights with a scripted change, optional setup SQL and a count
 * query. GrantedSession runs the setup and checks the count through a separate administrator
 * connection, once before the change and once after it. A refusal shows up as an error or warning
 * caught by the scripted message service, so a clean run means no such message and a count of 1. A
 * second suite runs one case without its right and expects a refusal, and a third opens every
 * available window of each right in the function table and expects no message at all.
 */
#include "ChildWindow.h"
#include "Engine.h"
#include "FunctionTable.h"
#include "GridModel.h"
#include "LocationPanel.h"
#include "MarcIndexDefinitions.h"
#include "MessageService.h"
#include "ServerRoles.h"
#include "WindowRegistry.h"
#include "catalogue/frmMarcExport.h"
#include "catalogue/frmMarcImport.h"
#include "catalogue/frmMarcIndex.h"
#include "catalogue/frmRebuiltMarcIDX.h"
#include "circulation/CodePicker.h"
#include "circulation/frmGroupRule.h"
#include "circulation/frmOpenClose.h"
#include "circulation/frmReaderType.h"
#include "circulation/frmReaderTypeEdit.h"
#include "circulation/frmRule.h"
#include "circulation/frmRuleEdit.h"
#include "circulation/frmRuleEditNew.h"
#include "codes/frmBaseCode.h"
#include "codes/frmBaseParam.h"
#include "codes/frmCircBase.h"
#include "codes/frmNewBook.h"
#include "codes/frmNewClsComp.h"
#include "codes/frmPress.h"
#include "codes/frmWord.h"
#include "exchange/MarcTestRecords.h"
#include "operators/frmUser.h"
#include "organisation/LocationChoiceWindow.h"
#include "organisation/frmBranch.h"
#include "organisation/frmCampus.h"
#include "organisation/frmCampusEdit.h"
#include "organisation/frmComputer.h"
#include "organisation/frmLocation.h"
#include "organisation/frmLocationSort.h"
#include "organisation/frmPregReleLoca.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Each function right's windows, run by an operator whose server login holds that right alone: what a
// window reads or writes beyond the right's grants is refused by the server and shows as an error.

namespace {

using testsupport::Opened;

// Types text into a field as the operator's keys do (some fields follow only real typing).
void type(QLineEdit* field, const QString& text) {
    // Each character is sent as its own key press, with key code 0 and only the text set, and no
    // release follows. The field therefore handles the text as keyboard input, which setText does
    // not do because it emits no textEdited.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
}

// Finds the child by object name at any depth below the parent. It yields nullptr when no child
// has that name and type, so callers that skip setText's check must be sure of the name.
template <class T> T* child(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QLatin1String(name));
}

void setText(const QObject& parent, const char* name, const QString& text) {
    auto* field = child<QLineEdit>(parent, name);
    // A failed assertion ends only this helper, not the calling change. The name is streamed so
    // the report shows which field was missing.
    ASSERT_NE(field, nullptr) << name;
    field->setText(text);
}

// A line edit that checks its value when it is left.
void leave(QLineEdit* edit, const QString& text) {
    // QLineEdit::setText emits textChanged but not textEdited or editingFinished. Both are emitted
    // by hand, in the order an edit followed by leaving the field would produce them, so the
    // editor's check on leaving sees the new text.
    edit->setText(text);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}

void chooseRange(const RecordRangeChoice& range, const char* low, const char* high) {
    // The range option is checked first so the low and high bounds are taken as a record range.
    // The bounds are text, e.g. "1" and "3" for three records.
    range.range->setChecked(true);
    range.low->setText(QLatin1String(low));
    range.high->setText(QLatin1String(high));
}

// Builds the Opened wrapper and returns it as the window type, so callers use the window's own
// members. Failing to open is only a non-fatal expectation, so the change still runs and its own
// steps fail instead. The window lives until the returned pointer leaves scope at the end of the
// change.
template <class Window> std::unique_ptr<Window> opened() {
    auto window = std::make_unique<Opened<Window>>();
    EXPECT_TRUE(window->opened());
    return window;
}

// The main change of a window, as its own tests run it.
using Change = std::function<void(ScriptedMessageService& messages, const QTemporaryDir& dir)>;

void newCarrierCode(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmBaseCode>();
    window->selectTab(frmBaseCode::Carrier);
    GridModel& grid = window->grid(frmBaseCode::Carrier);
    // New appends an empty row at the end of the carrier grid, so the last row is the one written.
    // Column 1 takes the name, and Save stores it.
    window->subOperate(QStringLiteral("New"));
    grid.setData(grid.index(grid.rowCount() - 1, 1), QStringLiteral("grant test"));
    window->subOperate(QStringLiteral("Save"));
}

void newPublisher(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmPress>();
    // The callback fills the editor opened by the New call below. The driver is a local, so it
    // stays alive past that call until the function returns.
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        setText(editor, "txtPressCode", QStringLiteral("7-99"));
        setText(editor, "txtPressName", QStringLiteral("权限出版社"));
        auto* country = child<QComboBox>(editor, "cboCountry");
        // findData matches item data, not shown text. If no item carries CN it returns -1, and the
        // box is left with nothing chosen.
        country->setCurrentIndex(country->findData(QStringLiteral("CN")));
    });
    window->subOperate(QStringLiteral("New"));
}

void newDepartment(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmCircBase>();
    window->selectTab(frmCircBase::Department);
    GridModel& grid = window->grid(frmCircBase::Department);
    window->subOperate(QStringLiteral("New"));
    // The appended last row gets the code in column 0 and the name in column 1, and the stored
    // query looks for code 21.
    const int row = grid.rowCount() - 1;
    grid.setData(grid.index(row, 0), QStringLiteral("21"));
    grid.setData(grid.index(row, 1), QStringLiteral("权限学院"));
    window->subOperate(QStringLiteral("Save"));
}

void newWord(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmWord>();
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        setText(editor, "txtWord", QStringLiteral("权限"));
        setText(editor, "txtPinyin", QStringLiteral("quan xian"));
    });
    window->subOperate(QStringLiteral("New"));
}

void newBranch(ScriptedMessageService&, const QTemporaryDir&) {
    Opened<frmBranch> window;
    ASSERT_TRUE(window.opened());
    window.select(QStringLiteral("R"));
    // New is the whole change, with no field filled by the test. The stored query then looks for
    // branch id 00003.
    window.subOperate(QStringLiteral("New"));
}

void newGroupRule(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmGroupRule>();
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        // Every choice here is made by item data: branch 0002, reader type 01 and circulation type
        // 01, plus a limit of 7. The stored query matches exactly these values.
        auto* branches = child<QComboBox>(editor, "cboBranch");
        branches->setCurrentIndex(branches->findData(QStringLiteral("0002")));
        child<CodePicker>(editor, "pckReaderTypes")->choose({QStringLiteral("01")});
        child<CodePicker>(editor, "pckCircTypes")->choose({QStringLiteral("01")});
        setText(editor, "txtMaxLendQty", QStringLiteral("7"));
    });
    window->subOperate(QStringLiteral("New"));
}

void deleteGroupRule(ScriptedMessageService& messages, const QTemporaryDir&) {
    auto window = opened<frmGroupRule>();
    // findRow takes the row's values in column order. The row holding 0003, * and 01,02 becomes
    // current, and it is the row the stored query expects to be gone.
    window->setCurrentRow(
        window->findRow({QStringLiteral("0003"), QStringLiteral("*"), QStringLiteral("01,02")}));
    // The OK answer is queued before Delete, so it is ready when the confirmation is asked.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
}

void moveRuleUp(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmRule>();
    // Row 2 is the third row. After moving up, the stored query expects rule 0000000003 at
    // position 00002.
    window->setCurrentRow(2);
    window->subOperate(QStringLiteral("Up"));
}

void renameCampus(ScriptedMessageService&, const QTemporaryDir&) {
    Opened<frmCampus> window;
    ASSERT_TRUE(window.opened());
    // The campus editor is built directly in Modify mode for campus 01, not through the window.
    // load must succeed before the fields hold the record.
    frmCampusEdit editor(ModalEditor::Modify, QStringLiteral("01"));
    ASSERT_TRUE(editor.load());
    setText(editor, "txtCampusName", QStringLiteral("南湖新区"));
    // Accepting saves the new name. The stored query also needs a location whose location_dept
    // carries the same name, so the rename must reach the campus's locations as well.
    editor.accept();
}

void orderLocations(ScriptedMessageService&, const QTemporaryDir&) {
    Opened<frmLocationSort> window;
    ASSERT_TRUE(window.opened());
    // The table is sorted twice by code on column 0. The stored query passes only if position 000
    // of oper_type 0 then holds a location other than CFB.
    window.sort(0, frmLocationSort::ByCode);
    window.sort(0, frmLocationSort::ByCode);
    window.subOperate(QStringLiteral("Save"));
}

void deliverReservations(ScriptedMessageService&, const QTemporaryDir&) {
    Opened<frmPregReleLoca> window;
    ASSERT_TRUE(window.opened());
    QListWidget* reservation = window.chosenList(frmPregReleLoca::Reservation);
    for (int i = 0; i < reservation->count(); ++i) {
        QListWidgetItem* item = reservation->item(i);
        // Every item of the reservation list is deselected except the one whose code role is WWLT,
        // so delivery is switched on for that location alone.
        item->setSelected(item->data(LocationChoiceWindow::CodeRole).toString() == QLatin1String("WWLT"));
    }
    window.setDelivery(true);
    window.subOperate(QStringLiteral("Save"));
}

void newTemplateSubClass(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmNewBook>();
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        setText(editor, "txtName", QStringLiteral("权限子类"));
        // The cast assumes the editor opened by this New is a frmNewClsComp. addClassList links
        // class TP, which the stored query looks for in stat_cls_comp.
        static_cast<frmNewClsComp&>(editor).addClassList(QStringLiteral("01"), QStringLiteral("TP"));
    });
    window->subOperate(QStringLiteral("New"));
}

void newLocation(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmLocation>();
    // T0001 is selected before New. The stored query needs XSK both in location_lst and in
    // user_location.
    window->select(QStringLiteral("T0001"));
    window->subOperate(QStringLiteral("New"));
    type(window->panel()->field(LocationPanel::Code), QStringLiteral("XSK"));
    type(window->panel()->field(LocationPanel::Name), QStringLiteral("新书库"));
    window->subOperate(QStringLiteral("Save"));
}

void deleteLocation(ScriptedMessageService& messages, const QTemporaryDir&) {
    auto window = opened<frmLocation>();
    window->select(QStringLiteral("LTMP"));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
}

void newReaderType(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmReaderType>();
    // The editor is built directly in New mode with the window's proposed code and the window as
    // parent, and the code field is then overwritten with 09. It is shown before accept stores it.
    frmReaderTypeEdit editor(frmReaderTypeEdit::New, {}, window->proposedCode(), window.get());
    setText(editor, "txtCode", QStringLiteral("09"));
    setText(editor, "txtName", QStringLiteral("进修生"));
    editor.show();
    editor.accept();
    editor.reject();
}

void newRule(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmRuleEdit>();
    frmRuleEditNew editor(frmRuleEditNew::New, {});
    ASSERT_TRUE(editor.load());
    // Fields are found by names made from the editor's field constants, i.e. txtField followed by
    // the constant's value.
    const auto field = [&editor](int which) {
        return editor.findChild<QLineEdit*>(QStringLiteral("txtField%1").arg(which));
    };
    // leave is used because the editor checks each field when it is left. The stored query expects
    // number 123 stored as 0000000123.
    leave(field(frmRuleEditNew::RuleNo), QStringLiteral("123"));
    leave(field(frmRuleEditNew::RuleName), QStringLiteral("新规则"));
    editor.show();
    editor.accept();
}

void closeWednesday(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmOpenClose>();
    // Row 2's Closed column is checked through the check-state role. The stored query reads this
    // as Wednesday at ZWLT with a morning opening of 00:00.
    window->hours().setData(window->hours().index(2, frmOpenClose::Closed), Qt::Checked, Qt::CheckStateRole);
    window->subOperate(QStringLiteral("Save"));
}

void newClosingPeriod(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmOpenClose>();
    window->selectTab(frmOpenClose::ClosingTab);
    // The closing period applies only to ZWLT, the location the stored query checks.
    window->selectLocations({QStringLiteral("ZWLT")});
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        setText(editor, "txtBgnDay", QStringLiteral("2025-12-01"));
        setText(editor, "txtEndDay", QStringLiteral("2025-12-20"));
        setText(editor, "txtExtDays", QStringLiteral("2"));
    });
    window->subOperate(QStringLiteral("New"));
}

void saveBaseParameters(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmBaseParam>();
    // The window itself is the parent passed here, since the parameter fields are its own
    // children.
    setText(*window, "txtLibraryName", QStringLiteral("权限图书馆"));
    window->subOperate(QStringLiteral("Save"));
}

void newIndexGroup(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmMarcIndex>();
    using Tab = frmMarcIndex::Tab;
    // CnIndex is shown before New so the row is appended to that tab's grid. The grid's last row
    // is then filled.
    window->showTab(Tab::CnIndex);
    window->subOperate(QStringLiteral("New"));
    GridModel& grid = window->grid(Tab::CnIndex);
    const int row = grid.rowCount() - 1;
    grid.setData(grid.index(row, frmMarcIndex::NameColumn), QStringLiteral("个人责任者"));
    grid.setData(grid.index(row, frmMarcIndex::FieldsColumn), QStringLiteral("701a"));
    window->subOperate(QStringLiteral("Save"));
}

void exportRecords(ScriptedMessageService&, const QTemporaryDir& dir) {
    frmMarcExport exporter;
    // Records 1 to 3 go to out.mrc in the temporary directory. The stored query wants a log row of
    // type 60056 whose data2 is 3.
    chooseRange(exporter.range(), "1", "3");
    exporter.fileEdit()->setText(dir.filePath(QStringLiteral("out.mrc")));
    exporter.start();
}

void importRecord(ScriptedMessageService&, const QTemporaryDir& dir) {
    // Index definitions are loaded first, and 0 is the result this test requires. A fatal failure
    // ends the change before any window exists.
    ASSERT_EQ(LoadMarcIndexDefinitions(), 0);
    // The single record is built in memory, written to in.mrc, and only that file is imported. The
    // stored query expects a log row of type 60055 with data2 1.
    const QByteArray record = marctest::iso2709(marctest::Marc21Leader('a'),
                                                {{"245", QByteArrayLiteral("10\x1f") + "aGranted import"}});
    frmMarcImport importer;
    importer.addFiles({marctest::writeFile(dir, "in.mrc", record)});
    importer.start();
}

void rebuildIndex(ScriptedMessageService& messages, const QTemporaryDir&) {
    ASSERT_EQ(LoadMarcIndexDefinitions(), 0);
    frmRebuiltMarcIDX window;
    // setUp empties marc_idx, so only records indexed here count. The range 2 to 3 covers two
    // records, giving count(DISTINCT marc_rec_no) / 2 = 2 / 2 = 1. One record would give 1 / 2 = 0
    // in integer division.
    chooseRange(window.range(), "2", "3");
    messages.answerNext(MsgOk);
    window.start();
}

void newOperator(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmUser>();
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        setText(editor, "txtNo", QStringLiteral("N1"));
        setText(editor, "txtName", QStringLiteral("新人"));
        // A server that checks logins takes no operator without a password.
        setText(editor, "txtPassword", QStringLiteral("first-pw"));
        setText(editor, "txtConfirm", QStringLiteral("first-pw"));
    });
    window->subOperate(QStringLiteral("New"));
}

void renameOperator(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmUser>();
    // Operator 0002 is made current before Modify, so the editor opens on that operator.
    window->setCurrentRow(window->findRow({QStringLiteral("0002")}));
    const auto driver = testsupport::onNextEditor(
        [](ListEditor& editor) { setText(editor, "txtName", QStringLiteral("改名")); });
    window->subOperate(QStringLiteral("Modify"));
}

void newWorkstation(ScriptedMessageService&, const QTemporaryDir&) {
    auto window = opened<frmComputer>();
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        type(child<QLineEdit>(editor, "txtCompName"), QStringLiteral("PC-NEW"));
        auto* location = child<QComboBox>(editor, "cboLocation");
        location->setCurrentIndex(location->findData(QStringLiteral("CFB")));
    });
    window->subOperate(QStringLiteral("New"));
}

// One scenario. name is the test parameter, rights are what the operator's server login holds,
// window and what only label failures, and change drives the windows.
struct GrantCase {
    const char* name;
    QStringList rights;
    const char* window;
    const char* what;
    Change change;
    // Rows the case needs, inserted by the administrator first; may be empty.
    QString setUp;
    // Counted by the administrator: 1 once the change is stored, 0 before.
    QString stored;
};

// The one right shared by every organisation, code table and circulation case below.
const QString Right6001 = QStringLiteral("6001");

const std::vector<GrantCase>& grantCases() {
    // Built once, on the first call, and kept for the whole run; the order here is the order the
    // cases are instantiated in. Each stored query must return 0 before the change and 1 after it.
    // The deleted cases use 1 - count(*) so that a row that has vanished reads as 1.
    static const std::vector<GrantCase> cases = {
        {"CodeTableRow",
         {Right6001},
         "frmBaseCode",
         "a new carrier code saved",
         newCarrierCode,
         {},
         QStringLiteral("SELECT count(*) FROM carrier_code WHERE carrier_name = 'GRANT TEST'")},
        {"Publisher",
         {Right6001},
         "frmPress",
         "a new publisher saved",
         newPublisher,
         {},
         QStringLiteral("SELECT count(*) FROM press WHERE press_code = '7-99'")},
        {"Department",
         {Right6001},
         "frmCircBase",
         "a new department saved",
         newDepartment,
         {},
         QStringLiteral("SELECT count(*) FROM department WHERE dep_id = '21'")},
        {"PinyinWord",
         {Right6001},
         "frmWord",
         "a new word saved",
         newWord,
         {},
         QStringLiteral("SELECT count(*) FROM word_lst WHERE zw = '权限'")},
        {"Branch",
         {Right6001},
         "frmBranch",
         "a new branch saved",
         newBranch,
         {},
         QStringLiteral("SELECT count(*) FROM branch WHERE branch_id = '00003'")},
        {"GroupRule",
         {Right6001},
         "frmGroupRule",
         "a new rule of a virtual branch saved",
         newGroupRule,
         {},
         QStringLiteral(
             "SELECT count(*) FROM group_rule_comp WHERE r_group_id = '0002' AND max_lend_qty = 7")},
        {"DeletedGroupRule",
         {Right6001},
         "frmGroupRule",
         "a rule of a virtual branch deleted",
         deleteGroupRule,
         {},
         QStringLiteral("SELECT 1 - count(*) FROM group_rule_comp WHERE r_group_id = '0003' AND "
                        "circ_type_code_r = '01,02'")},
        {"RuleCombination",
         {Right6001},
         "frmRule",
         "a rule combination moved up",
         moveRuleUp,
         {},
         QStringLiteral("SELECT count(*) FROM rule_comp WHERE no = '00002' AND rule_no = '0000000003'")},
        {"Campus",
         {Right6001},
         "frmCampus",
         "a campus renamed with its locations",
         renameCampus,
         {},
         QStringLiteral(
             "SELECT count(*) FROM campus WHERE campus_code = '01' AND campus_name = '南湖新区' AND "
             "EXISTS (SELECT 1 FROM location_lst WHERE location_dept = '南湖新区')")},
        {"LocationOrder",
         {Right6001},
         "frmLocationSort",
         "an acquisition order of locations saved",
         orderLocations,
         {},
         QStringLiteral("SELECT count(*) FROM location_sort WHERE oper_type = '0' AND sequence = '000' AND "
                        "location <> 'CFB'")},
        {"PreRelease",
         {Right6001},
         "frmPregReleLoca",
         "reservations of a location delivered",
         deliverReservations,
         {},
         QStringLiteral(
             "SELECT count(*) FROM location_lst WHERE location = 'WWLT' AND preg_trans_flag = '1'")},
        {"NewBookTemplate",
         {Right6001},
         "frmNewBook",
         "a sub-class of the new books' template saved",
         newTemplateSubClass,
         {},
         QStringLiteral(
             "SELECT count(*) FROM stat_type_detl d WHERE sub_stat_name = '权限子类' AND EXISTS (SELECT 1 "
             "FROM stat_cls_comp c WHERE c.stat_type_code = d.stat_type_code AND c.sub_stat_code = "
             "d.sub_stat_code AND c.comp_cls = 'TP')")},
        {"NewLocation",
         {Right6001},
         "frmLocation",
         "a new location saved, given to the system operators",
         newLocation,
         {},
         QStringLiteral(
             "SELECT count(*) FROM location_lst l WHERE location = 'XSK' AND EXISTS (SELECT 1 FROM "
             "user_location u WHERE u.location = l.location)")},
        {"DeletedLocation",
         {Right6001},
         "frmLocation",
         "an unused location deleted",
         deleteLocation,
         QStringLiteral(
             "INSERT INTO location_lst (location, location_name, group_id) VALUES ('TMP', '临时库', "
             "'0001')"),
         QStringLiteral("SELECT 1 - count(*) FROM location_lst WHERE location = 'TMP'")},
        {"ReaderType",
         {Right6001},
         "frmReaderType",
         "a new reader type saved",
         newReaderType,
         {},
         QStringLiteral("SELECT count(*) FROM reader_type WHERE redr_type_code = '09'")},
        {"CirculationRule",
         {Right6001},
         "frmRuleEdit",
         "a new circulation rule saved",
         newRule,
         {},
         QStringLiteral("SELECT count(*) FROM circ_rule WHERE rule_no = '0000000123'")},
        {"OpeningHours",
         {Right6001},
         "frmOpenClose",
         "a weekday closed",
         closeWednesday,
         {},
         QStringLiteral("SELECT count(*) FROM open_time WHERE location = 'ZWLT' AND week = 'WED' AND "
                        "morn_open_time = '00:00'")},
        // Moving the loans' due dates also takes the circulation desk's extension right; its role grants
        // no more than start-up reads, so every write comes from the closing days' right.
        {"ClosingDays",
         {Right6001, QStringLiteral("4017")},
         "frmOpenClose",
         "a closing period saved and the loans due within it moved",
         newClosingPeriod,
         {},
         QStringLiteral(
             "SELECT count(*) FROM close_day WHERE location = 'ZWLT' AND close_bgn_day = "
             "'2025-12-01' AND EXISTS (SELECT 1 FROM lend_lst WHERE norm_ret_date = '2025-12-23')")},
        {"BaseParameters",
         {QStringLiteral("6002")},
         "frmBaseParam",
         "the parameters saved",
         saveBaseParameters,
         {},
         QStringLiteral("SELECT count(*) FROM sys_comm_para WHERE sys_para_value = '权限图书馆'")},
        {"IndexDefinitions",
         {QStringLiteral("6003")},
         "frmMarcIndex",
         "a new index group saved",
         newIndexGroup,
         {},
         QStringLiteral("SELECT count(*) FROM marc_idx_para WHERE marc_idx_grp_name = '个人责任者'")},
        {"MarcExport",
         {QStringLiteral("6004")},
         "frmMarcExport",
         "three records exported to a file",
         exportRecords,
         {},
         QStringLiteral("SELECT count(*) FROM log_detl WHERE log_type = '60056' AND data2 = '3'")},
        {"MarcImport",
         {QStringLiteral("6005")},
         "frmMarcImport",
         "a file of one record imported",
         importRecord,
         {},
         QStringLiteral("SELECT count(*) FROM log_detl WHERE log_type = '60055' AND data2 = '1'")},
        {"IndexRebuild",
         {QStringLiteral("6006")},
         "frmRebuiltMarcIDX",
         "the index of two records rebuilt",
         rebuildIndex,
         QStringLiteral("DELETE FROM marc_idx"),
         QStringLiteral("SELECT count(DISTINCT marc_rec_no) / 2 FROM marc_idx")},
        {"NewOperator",
         {QStringLiteral("6007")},
         "frmUser",
         "a new operator saved",
         newOperator,
         {},
         QStringLiteral("SELECT count(*) FROM lib_worker WHERE wkr_no = 'N1'")},
        {"RenamedOperator",
         {QStringLiteral("6007")},
         "frmUser",
         "an operator renamed",
         renameOperator,
         {},
         QStringLiteral("SELECT count(*) FROM lib_worker WHERE wkr_no = '0002' AND wkr_name = '改名'")},
        {"Workstation",
         {QStringLiteral("6008")},
         "frmComputer",
         "a new workstation saved",
         newWorkstation,
         {},
         QStringLiteral("SELECT count(*) FROM loca_comp_lst WHERE comp_name = 'PC-NEW'")},
    };
    return cases;
}

std::string paramName(const testing::TestParamInfo<std::string>& info) {
    // The parameter is used unchanged as the test's name, so each name must be unique and made
    // only of letters, digits or underscores.
    return info.param;
}

const GrantCase& grantCase(const std::string& name) {
    // Searches the cases linearly by name. An unknown name throws invalid_argument rather than
    // returning some other case.
    for (const GrantCase& c : grantCases()) {
        if (name == c.name)
            return c;
    }
    throw std::invalid_argument("no grant case " + name);
}

std::vector<std::string> grantCaseNames() {
    // Collects the names in table order, one test per case.
    std::vector<std::string> names;
    for (const GrantCase& c : grantCases())
        names.emplace_back(c.name);
    return names;
}

// The session of an operator holding given rights, with the administrator's connection beside it.
class GrantedSession : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // When the base setup skips the test or fails fatally, admin stays null and nothing else
        // is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A second connection to the same database, used for setup SQL and for the counts.
        admin = database->connect();
        // Messages shown while the base opened the session are dropped, so the checks see only
        // those raised by the test.
        messages.clear();
    }
    void TearDown() override {
        // The administrator's connection is dropped before the base tears down its own state.
        admin.reset();
        WindowTest::TearDown();
    }

    // Returns the first column of the first row as an integer, since each stored query yields a
    // single row.
    int count(const QString& sql) { return admin->query(sql).at(0, 0).toInt(); }

    // The error and warning messages shown, one a line.
    std::string refusals() const {
        // Information messages are left out. With no error or warning the result is the empty
        // string the tests compare against; otherwise the texts show up in the failure report.
        QString out;
        for (const MessageRequest& shown : messages.shown()) {
            if (shown.kind == MsgKind::Error || shown.kind == MsgKind::Warning)
                out += shown.text + QLatin1Char('\n');
        }
        return out.toStdString();
    }

    void run(const GrantCase& c) {
        // Setup SQL runs before the zero check, so rows it inserts or clears are already in
        // effect. The zero check makes a later 1 prove the change itself stored the row, and its
        // fatal failure ends run before the change.
        if (!c.setUp.isEmpty())
            admin->execute(c.setUp);
        ASSERT_EQ(count(c.stored), 0) << c.name;
        c.change(messages, dir);
    }

    std::unique_ptr<vellum::db::Engine> admin;
    QTemporaryDir dir;
};

// The parameter names the case; each runs on the server.
class WindowGrants : public GrantedSession {
protected:
    // Pinned to postgresql, and the login gets exactly the case's rights.
    std::string engine() const override { return "postgresql"; }
    QStringList serverRights() const override { return grantCase(GetParam()).rights; }
};

TEST_P(WindowGrants, TheWindowReadsAndChangesWithOnlyItsRightsGrants) {
    const GrantCase& c = grantCase(GetParam());
    // Every failure below carries the window and the change it was making.
    SCOPED_TRACE(std::string(c.window) + ": " + c.what);
    run(c);
    // A refused read or write shows here as its message, apart from any missing row reported by
    // the count.
    EXPECT_EQ(refusals(), "") << c.window;
    EXPECT_EQ(count(c.stored), 1) << c.window;
}

// One test per case, named by the case.
INSTANTIATE_TEST_SUITE_P(Rights, WindowGrants, testing::ValuesIn(grantCaseNames()), paramName);

// An operator with another right only: the reader types open, and the server refuses a new one.
class WindowWithoutTheRight : public GrantedSession {
protected:
    // The operator holds 6002 only, while the ReaderType case needs 6001.
    QStringList serverRights() const override { return {QStringLiteral("6002")}; }
};

TEST_P(WindowWithoutTheRight, IsRefusedByTheServerAndWritesNothing) {
    const GrantCase& c = grantCase("ReaderType");
    // Log rows of type 60027 are counted before and after the run, so the refused save must leave
    // no log row either.
    const QString logged = QStringLiteral("SELECT count(*) FROM log_detl WHERE log_type = '60027'");
    const int before = count(logged);
    run(c);
    // The refusal text has to appear among the errors and warnings, and all of them are printed on
    // failure.
    EXPECT_NE(refusals().find("缺少功能权限"), std::string::npos) << refusals();
    EXPECT_EQ(count(c.stored), 0);
    EXPECT_EQ(count(logged), before);
}

// Parameterised by engine name from testEngines, unlike the other two suites.
INSTANTIATE_TEST_SUITE_P(Engines, WindowWithoutTheRight, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

// Every window of a right opens, reading what it shows, for an operator with that right alone.
class RightsWindows : public testsupport::WindowTest {
protected:
    std::string engine() const override { return "postgresql"; }
    // The right under test is the parameter, given to the login as its only right.
    QStringList serverRights() const override { return {QString::fromStdString(GetParam())}; }
};

TEST_P(RightsWindows, OpenWithoutAnError) {
    const QString right = QString::fromStdString(GetParam());
    QStringList opened;
    for (const FunctionEntry& entry : functionTable()) {
        // Entries of other rights, and entries that are not available, are passed over.
        if (entry.right != right || !entry.isAvailable())
            continue;
        const std::string where = entry.windowName.toStdString() + " " + entry.caption.toStdString();
        messages.clear();
        if (entry.tool) {
            // A tool is a dialog made by the factory findTool returns for the window name. It has
            // no parent and is owned here, so it is deleted when this pointer leaves scope.
            std::unique_ptr<QDialog> tool((*findTool(entry.windowName))(nullptr));
            tool->show();
            QCoreApplication::processEvents();
        } else {
            // The QPointer becomes null if the window deletes itself while it is shown or events
            // are processed, which the second assertion catches.
            const QPointer<ChildWindow> window(createWindow(entry.windowName));
            ASSERT_FALSE(window.isNull()) << where;
            window->show();
            QCoreApplication::processEvents();
            ASSERT_FALSE(window.isNull()) << where << " closed itself while opening";
            // A negative tab means the entry names the whole window. Otherwise that tab is
            // selected, and one more event pass lets it load.
            if (entry.tab >= 0)
                window->selectTab(entry.tab);
            QCoreApplication::processEvents();
            // The window is deleted explicitly while the pointer is known to be valid.
            delete window.data();
        }
        // Any message fails here, information included, and only the first message's text is
        // printed.
        EXPECT_TRUE(messages.shown().empty())
            << where << ": " << (messages.shown().empty() ? "" : messages.shown().front().text.toStdString());
        opened << entry.windowName;
    }
    // The right whose windows are not built yet opens nothing.
    EXPECT_EQ(opened.isEmpty(), right == QLatin1String("6009"));
}

// The rights the function table names, ROOT's own excepted.
std::vector<std::string> functionRights() {
    std::vector<std::string> rights;
    // Rights are collected in table order without repeats. Empty rights and the ROOT-only right
    // are left out.
    for (const FunctionEntry& entry : functionTable()) {
        const std::string right = entry.right.toStdString();
        if (!right.empty() && entry.right != QLatin1String(RootOnlyRight) &&
            std::find(rights.begin(), rights.end(), right) == rights.end())
            rights.push_back(right);
    }
    return rights;
}

// One test per right, named by its code.
INSTANTIATE_TEST_SUITE_P(Rights, RightsWindows, testing::ValuesIn(functionRights()), paramName);

} // namespace
