/*
 * Tests the theme engine: typed value conversion, colour numbers, which folders qualify, loading
 * theme folders into a collection, and applying a theme's entries to windows. Folder tests write
 * theme.xml files under the fixture's temporary theme folder and load them with cThemesCollection.
 * They then choose, apply or remove themes and check the widgets, which entries find by object
 * name.
 */
#include "ThemeFolderFixture.h"
#include "ThemeMembers.h"
#include "ThemeValue.h"
#include "cTheme.h"
#include "cThemesCollection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One conversion: the type and text given to LIB_ThemeValue and the number expected back.
struct ValueCase {
    const char* type;
    const char* text;
    std::optional<qint64> number; // nullopt: not converted
};

class ThemeValueCases : public testing::TestWithParam<ValueCase> {};

// The result must be absent exactly when no number is expected, and must equal the number
// otherwise.
TEST_P(ThemeValueCases, ConvertsByType) {
    const ValueCase& c = GetParam();
    const auto value = LIB_ThemeValue(QLatin1String(c.type), QLatin1String(c.text), {});
    ASSERT_EQ(value.has_value(), c.number.has_value());
    if (c.number) {
        EXPECT_EQ(value->toLongLong(), *c.number);
    }
}

// A colour number is red + green*256 + blue*65536, so "0,0,255" gives 255*65536 = 16711680 and "
// 0, 128 ,255" gives 128*256 + 255*65536 = 0xFF8000, with spaces and type case ignored. Two parts,
// or a part outside 0..255, give nothing. StrColor reads &H hex, so &h00ff is 0xFF, and Shape is
// not converted.
INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeValueCases,
    testing::Values(ValueCase{"RGBColor", "255,0,0", 255}, ValueCase{"RGBColor", "0,0,255", 16711680},
                    ValueCase{"rgbcolor", " 0, 128 ,255", 0xFF8000},
                    ValueCase{"RGBColor", "255,0", std::nullopt},
                    ValueCase{"RGBColor", "256,0,0", std::nullopt},
                    ValueCase{"RGBColor", "-1,0,0", std::nullopt},
                    ValueCase{"StrColor", "&HFF8000", 0xFF8000}, ValueCase{"STRCOLOR", "&h00ff", 0xFF},
                    ValueCase{"StrColor", "&HXYZ", std::nullopt}, ValueCase{"Long", "42", 42},
                    ValueCase{"LongColor", "16711680", 16711680}, ValueCase{"Shape", "1", std::nullopt}));

// The inverse split: 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF.
TEST(ThemeColours, NumbersAreRedPlusGreenTimes256PlusBlueTimes65536) {
    EXPECT_EQ(LIB_ThemeColour(255), QColor(Qt::red));
    EXPECT_EQ(LIB_ThemeColour(16711680), QColor(Qt::blue));
    EXPECT_EQ(LIB_ThemeColour(0xFF8000), QColor(0x00, 0x80, 0xFF));
    EXPECT_FALSE(LIB_ThemeColour(0x8000000F)) << "the earlier client's system colours are not colours here";
    // Text meant for a QColor property is fitted by the same rule, so "255" becomes red.
    EXPECT_EQ(LIB_FitThemeValue(QStringLiteral("255"), QMetaType::fromType<QColor>())->value<QColor>(),
              QColor(Qt::red))
        << "a LongColor's text reaching a colour property";
}

// A folder qualifies when it starts with ksui.vellum.sys in any case and has at least five
// dot-separated parts; four parts, another third part or another order do not.
TEST(ThemeFolders, QualifyWithFivePartsForThisClient) {
    const struct {
        const char* name;
        bool qualifies;
    } cases[] = {{"ksui.vellum.sys.theme.default", true}, {"KSUI.Vellum.SYS.a.b", true},
                 {"ksui.vellum.sys.a.b.c", true},         {"ksui.vellum.sys.default", false},
                 {"ksui.vellum.cf.theme.default", false}, {"vellum.ksui.sys.theme.default", false}};
    for (const auto& c : cases)
        EXPECT_EQ(cThemesCollection::qualifies(QLatin1String(c.name)), c.qualifies) << c.name;
}

class ThemeFolderTest : public ThemeFolderFixture {
protected:
    // Any failed step stops the helper; the file closes when it goes out of scope.
    void write(const QString& folder, const QByteArray& xml) const {
        ASSERT_TRUE(QDir(themes).mkpath(folder));
        QFile file(themes + QLatin1Char('/') + folder + QStringLiteral("/theme.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }

    // A minimal theme document: the id, a name of "N " plus the id, a version and a description,
    // with optional Form elements inside.
    static QByteArray theme(const char* id, const QByteArray& forms = {}) {
        return QByteArray(R"(<Theme id=")") + id + R"(" name="N )" + id +
               R"(" version="2" description="D">)" + forms + "</Theme>";
    }

    // The log file named after today's date under the fixture's LOG folder, or an empty text when
    // it cannot be opened.
    QString logText() const {
        QFile file(root.path() + QStringLiteral("/LOG/") + QDate::currentDate().toString(Qt::ISODate) +
                   QStringLiteral("_Log.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    const QString themes = themesPath();
};

// Six folders: a and b load, fourparts does not qualify, broken is not well-formed XML and is
// logged, twin repeats the id First and is not counted, and empty has no theme.xml. Folders load
// in name order, so First (from a) comes before Second.
TEST_F(ThemeFolderTest, LoadsQualifyingFoldersInNameOrderAndLogsTheBrokenOnes) {
    write(QStringLiteral("ksui.vellum.sys.theme.b"), theme("Second"));
    write(QStringLiteral("ksui.vellum.sys.theme.a"), theme("First"));
    write(QStringLiteral("ksui.vellum.sys.fourparts"), theme("Four"));
    write(QStringLiteral("ksui.vellum.sys.theme.broken"), "<Theme id='Broken'>");
    write(QStringLiteral("ksui.vellum.sys.theme.twin"), theme("First"));
    ASSERT_TRUE(QDir(themes).mkpath(QStringLiteral("ksui.vellum.sys.theme.empty")));

    cThemesCollection collection;
    EXPECT_EQ(collection.LoadThemes(themes), 2);
    ASSERT_EQ(collection.Themes().size(), 2U);
    EXPECT_EQ(collection.Themes()[0].id(), QStringLiteral("First"));
    EXPECT_EQ(collection.Themes()[0].folder(), themes + QStringLiteral("/ksui.vellum.sys.theme.a"));
    EXPECT_EQ(collection.Item(QStringLiteral("Second"))->name(), QStringLiteral("N Second"));
    EXPECT_EQ(collection.Item(QStringLiteral("Four")), nullptr) << "a four-part folder is ignored";
    EXPECT_TRUE(logText().contains(QStringLiteral("ksui.vellum.sys.theme.broken")))
        << logText().toStdString();

    // An unknown name falls back to the first loaded theme.
    collection.chooseTheme(QStringLiteral("Missing"));
    EXPECT_EQ(collection.SelectedItem()->id(), QStringLiteral("First")) << "the first theme stands in";
    EXPECT_EQ(collection.currentStyle(), QStringLiteral("First"));
    collection.chooseTheme(QStringLiteral("Second"));
    EXPECT_EQ(collection.currentStyle(), QStringLiteral("Second"));
    // Second is selected now, so it cannot be removed; First can.
    EXPECT_FALSE(collection.remove(QStringLiteral("Second"))) << "the theme in use stays";
    EXPECT_TRUE(collection.remove(QStringLiteral("First")));
}

// With nothing loaded, the chosen name is kept as the style even though no theme is selected.
TEST_F(ThemeFolderTest, WithoutThemesTheStoredStyleStays) {
    cThemesCollection collection;
    EXPECT_EQ(collection.LoadThemes(themes), 0);
    collection.chooseTheme(QStringLiteral("Ink"));
    EXPECT_EQ(collection.currentStyle(), QStringLiteral("Ink"));
    EXPECT_EQ(collection.SelectedItem(), nullptr);
}

// A small window with a control array, a label and a field, as theme entries find them.
class ThemedWindow : public QWidget {
public:
    // The two buttons cmdOk0 and cmdOk1 form the control array that an entry's index picks from.
    ThemedWindow() {
        setObjectName(QStringLiteral("frmDemo"));
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 2; ++i) {
            auto* button = new QPushButton(QStringLiteral("button"), this);
            button->setObjectName(QStringLiteral("cmdOk%1").arg(i));
            layout->addWidget(button);
        }
        label->setObjectName(QStringLiteral("lblPicture"));
        field->setObjectName(QStringLiteral("txtName"));
        layout->addWidget(label);
        layout->addWidget(field);
    }
    // Created by member initializers, which run before the constructor body names the widgets and
    // lays them out.
    QLabel* label = new QLabel(this);
    QLineEdit* field = new QLineEdit(this);
};

// The theme targets frmDemo. It holds cmdOk at index 1, and txtName with conversions that fit and
// some that do not (FontSize "big" is no Double, NoSuchMember is no member). It also holds a
// picture, a control and a form the window lacks, and a form theme for the window itself.
TEST_F(ThemeFolderTest, EntriesSetPropertiesAndCallMethodsInListOrderSkippingWhatDoesNotFit) {
    write(QStringLiteral("ksui.vellum.sys.theme.demo"), theme("Demo", R"(
  <Form id="frmDemo">
    <Controls>
      <Control id="cmdOk" index="1">
        <BeforeParam><Property><Name>Caption</Name><Type>String</Type><Value>before</Value></Property></BeforeParam>
        <ApplyParam><Property><Name>Caption</Name><Type>String</Type><Value>确定</Value></Property></ApplyParam>
        <AfterParam><Method><Name>setDisabled</Name><Type>CBool</Type><Value>True</Value></Method></AfterParam>
      </Control>
      <Control id="txtName" index="">
        <ApplyParam>
          <Property><Name>FontSize</Name><Type>Double</Type><Value>big</Value></Property>
          <Property><Name>BackColor</Name><Type>StrColor</Type><Value>&amp;HFF8000</Value></Property>
          <Property><Name>ForeColor</Name><Type>RGBColor</Type><Value>255,0,0</Value></Property>
          <Property><Name>PlaceholderText</Name><Type>String</Type><Value>姓名</Value></Property>
          <Property><Name>NoSuchMember</Name><Type>String</Type><Value>x</Value></Property>
          <Method><Name>setText</Name><Type>String</Type><Value>张三</Value></Method>
        </ApplyParam>
      </Control>
      <Control id="lblPicture" index=""><ApplyParam>
        <Property><Name>Picture</Name><Type>Picture</Type><Value>pic.png</Value></Property>
      </ApplyParam></Control>
      <Control id="cmdMissing" index=""><ApplyParam>
        <Property><Name>Caption</Name><Type>String</Type><Value>x</Value></Property>
      </ApplyParam></Control>
    </Controls>
    <FormTheme><ApplyParam>
      <Property><Name>Caption</Name><Type>String</Type><Value>示例窗口</Value></Property>
      <Property><Name>FontName</Name><Type>String</Type><Value>Noto Serif</Value></Property>
      <Property><Name>FontBold</Name><Type>CBool</Type><Value>True</Value></Property>
    </ApplyParam></FormTheme>
  </Form>
  <Form id="frmAbsent"><FormTheme><ApplyParam>
    <Property><Name>Caption</Name><Type>String</Type><Value>x</Value></Property>
  </ApplyParam></FormTheme></Form>)"));
    // The Picture entry names pic.png, so the image is saved in the theme's own folder.
    QPixmap picture(4, 4);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(themes + QStringLiteral("/ksui.vellum.sys.theme.demo/pic.png")));

    ThemedWindow window;
    cThemesCollection collection;
    collection.LoadThemes(themes);
    ASSERT_TRUE(collection.applyTheme(QStringLiteral("Demo")));
    // Four Control blocks and two FormTheme blocks count as six entries, those without a target
    // included.
    EXPECT_EQ(collection.SelectedItem()->entries().size(), 6U);

    auto* second = window.findChild<QPushButton*>(QStringLiteral("cmdOk1"));
    // Caption is first set to "before" by the before list and then overwritten by the apply list.
    EXPECT_EQ(second->text(), QStringLiteral("确定")) << "the apply list comes after the before list";
    EXPECT_FALSE(second->isEnabled()) << "a method with one argument";
    // Index 1 leaves cmdOk0 untouched.
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdOk0"))->text(), QStringLiteral("button"));
    // BackColor &HFF8000 on a line edit lands in the Base role as red 0x00, green 0x80, blue 0xFF;
    // ForeColor goes to Text.
    EXPECT_EQ(window.field->palette().color(QPalette::Base), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(window.field->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(window.field->placeholderText(), QStringLiteral("姓名")) << "a Qt property, ignoring case";
    EXPECT_EQ(window.field->text(), QStringLiteral("张三"));
    EXPECT_EQ(window.label->pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("示例窗口"));
    EXPECT_EQ(window.font().family(), QStringLiteral("Noto Serif"));
    EXPECT_TRUE(window.font().bold());
    // FontBold was set on the window, and the field picks it up by font inheritance.
    EXPECT_TRUE(window.field->font().bold()) << "controls inherit the window's font";
}

// A theme applied before the window exists reaches it on its first show only. A later show after
// resetting the palette does not reapply it, while a new applyTheme reaches windows already open.
TEST_F(ThemeFolderTest, ReachesAWindowShownAfterItOnceAndWithEveryNewApplication) {
    write(QStringLiteral("ksui.vellum.sys.theme.demo"), theme("Demo", R"(<Form id="frmDemo"><FormTheme>
      <ApplyParam><Property><Name>BackColor</Name><Type>RGBColor</Type><Value>0,0,255</Value></Property></ApplyParam>
      </FormTheme></Form>)"));
    cThemesCollection collection;
    collection.LoadThemes(themes);
    ASSERT_TRUE(collection.applyTheme(QStringLiteral("Demo")));

    ThemedWindow later;
    EXPECT_NE(later.palette().color(QPalette::Window), QColor(Qt::blue)) << "not shown yet";
    later.show();
    EXPECT_EQ(later.palette().color(QPalette::Window), QColor(Qt::blue));
    later.setPalette({});
    later.hide();
    later.show();
    EXPECT_NE(later.palette().color(QPalette::Window), QColor(Qt::blue)) << "once per application";
    ASSERT_TRUE(collection.applyTheme(QStringLiteral("Demo")));
    EXPECT_EQ(later.palette().color(QPalette::Window), QColor(Qt::blue)) << "an open window";
}

} // namespace
