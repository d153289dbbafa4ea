// Figures for the theme engine: twenty theme folders loaded and the chosen theme applied to a window of
// 400 controls, as at start-up (goal: well under the 500 ms the main window has after the login), and a
// window of that size shown with and without a theme in use.
#include "cThemesCollection.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

constexpr int Themes = 20;
constexpr int Controls = 400;
const QString ShippedTheme =
    QStringLiteral(VELLUM_SOURCE_DIR "/themes/shipped/ksui.vellum.sys.theme.contrast");

// A theme with the window's own lists and one entry for every tenth control.
QByteArray themeFile(int number) {
    QByteArray controls;
    for (int i = 0; i < Controls; i += 10)
        controls += QStringLiteral(R"(<Control id="txtField" index="%1"><ApplyParam>
            <Property><Name>BackColor</Name><Type>RGBColor</Type><Value>0,0,%2</Value></Property>
            <Property><Name>FontBold</Name><Type>CBool</Type><Value>True</Value></Property>
            </ApplyParam></Control>)")
                        .arg(i)
                        .arg(number)
                        .toUtf8();
    return QStringLiteral(R"(<Theme id="Theme%1" name="Theme %1"><Form id="frmBench"><FormTheme><ApplyParam>
        <Property><Name>BackColor</Name><Type>RGBColor</Type><Value>0,0,0</Value></Property>
        <Property><Name>ForeColor</Name><Type>StrColor</Type><Value>&amp;HFFFFFF</Value></Property>
        <Property><Name>FontSize</Name><Type>Double</Type><Value>11</Value></Property>
        </ApplyParam></FormTheme><Controls>)")
               .arg(number)
               .toUtf8() +
           controls + "</Controls></Form></Theme>";
}

struct ThemeFolder {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("themes"));

    ThemeFolder() {
        for (int i = 0; i < Themes; ++i) {
            const QString folder =
                path + QStringLiteral("/ksui.vellum.sys.theme.t%1").arg(i, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/theme.xml"));
            file.open(QIODevice::WriteOnly);
            file.write(themeFile(i));
            QFile::copy(ShippedTheme + QStringLiteral("/icon.png"), folder + QStringLiteral("/icon.png"));
        }
    }
};

const ThemeFolder& themeFolder() {
    static const ThemeFolder folder;
    return folder;
}

class BenchWindow : public QWidget {
public:
    BenchWindow() {
        setObjectName(QStringLiteral("frmBench"));
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < Controls; ++i) {
            auto* field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("txtField%1").arg(i));
            layout->addWidget(field);
        }
    }
};

void BM_ThemesLoadedAndApplied(benchmark::State& state) {
    const QString path = themeFolder().path;
    BenchWindow window;
    for (auto _ : state) {
        cThemesCollection themes;
        themes.LoadThemes(path);
        themes.chooseTheme(QStringLiteral("Theme%1").arg(Themes - 1));
        benchmark::DoNotOptimize(themes.SelectedItem());
    }
}
BENCHMARK(BM_ThemesLoadedAndApplied)->Unit(benchmark::kMillisecond);

// Argument 1: a theme with entries for the window is in use; 0: no theme, for comparison.
void BM_WindowShownUnderATheme(benchmark::State& state) {
    cThemesCollection themes;
    if (state.range(0) != 0) {
        themes.LoadThemes(themeFolder().path);
        themes.chooseTheme(QStringLiteral("Theme0"));
    }
    for (auto _ : state) {
        BenchWindow window;
        window.show();
        benchmark::DoNotOptimize(window.palette());
    }
}
BENCHMARK(BM_WindowShownUnderATheme)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
