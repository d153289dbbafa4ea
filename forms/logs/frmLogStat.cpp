/*
 * Log statistics: search counts LOG_DETL rows per operation type and operator over the period, and
 * both the grid and a horizontal bar chart show the counts. logChartBars folds the grid's rows
 * into one bar per operation name or per operator, as chosen in the combo box. showChart rebuilds
 * the whole chart after every search and every change of basis. For printing, chartImage renders
 * the current chart at a fixed size, and printJob adds it to the shared header and grid.
 */
#include "frmLogStat.h"

#include "ErrorReport.h"
#include "LogCriteria.h"
#include "SelectResultModel.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

VELLUM_REGISTER_WINDOW(frmLogStat, Search, Print)

namespace {

// The values are the combo box's item indexes: 0 is per operation, 1 is per operator.
enum ChartBasis { PerOperation, PerOperator };

// The chart is rendered at this pixel size for printing, whatever its size on screen.
const QSize PrintedChartSize(900, 600);
constexpr double CategoryFontScale = 0.85;

constexpr double AxisTicks = 5;

// Picks the tick step. rough is highest/5 but at least 1, and the step is the smallest of 1, 2 or
// 5 times rough's power of ten that covers it, else ten times that power. Highest 37 gives rough
// 7.4, power 1, step 10; highest 120 gives rough 24, power 10, step 50.
double countStep(double highest) {
    const double rough = std::max(1.0, highest / AxisTicks);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (rough <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

} // namespace

std::vector<LogChartBar> logChartBars(const SelectResult& statistics, QStringView labelColumn,
                                      bool sortByLabel) {
    std::vector<LogChartBar> bars;
    // Bars are merged by trimmed label through a linear search, so each label keeps the position
    // of its first row and collects every later row's LOG_COUNT.
    for (const SelectRecord& counted : statistics.records()) {
        const QString label = counted.text(labelColumn).trimmed();
        auto bar =
            std::find_if(bars.begin(), bars.end(), [&](const LogChartBar& b) { return b.label == label; });
        if (bar == bars.end())
            bar = bars.insert(bars.end(), {.label = label});
        bar->count += counted.number(u"LOG_COUNT");
    }
    // Sorting compares labels as strings, so W10 comes before W9.
    if (sortByLabel)
        std::sort(bars.begin(), bars.end(),
                  [](const LogChartBar& a, const LogChartBar& b) { return a.label < b.label; });
    return bars;
}

frmLogStat::frmLogStat(QWidget* parent)
    : LogQueryWindow(QStringLiteral("日志统计"), parent), m_cboChartBasis(new QComboBox(this)),
      m_chartView(new QChartView(this)) {
    m_cboChartBasis->setObjectName(QStringLiteral("cboChartBasis"));
    m_cboChartBasis->addItems({QStringLiteral("按操作类型"), QStringLiteral("按工作人员")});
    m_chartView->setObjectName(QStringLiteral("chtLogStat"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(360);
    auto* chartColumn = new QVBoxLayout;
    chartColumn->addWidget(m_cboChartBasis);
    chartColumn->addWidget(m_chartView, 1);
    resultRow()->addLayout(chartColumn, 1);
    // Changing the basis redraws from the rows already in the grid, without running a new query.
    connect(m_cboChartBasis, &QComboBox::currentIndexChanged, this, &frmLogStat::showChart);
    // Draws the initial chart before anything has been searched.
    showChart();
}

// The rows are counted before the operation names join them: grouping a year of rows by the name
// as well made the servers sort every row.
bool frmLogStat::search() {
    const LogFilter filter = criteria()->filter();
    const QString sql =
        QStringLiteral(
            "SELECT a.LOG_TYPE, b.LOG_NAME, a.WKR_NO, a.LOG_COUNT FROM (SELECT a.LOG_TYPE, a.WKR_NO, "
            "COUNT(*) AS LOG_COUNT FROM LOG_DETL a WHERE ") +
        filter.dateRange() + filter.narrowing(QStringLiteral("a.LOG_TYPE")) +
        QStringLiteral(" GROUP BY a.LOG_TYPE,a.WKR_NO) a, LOG_TYPE b WHERE a.LOG_TYPE = b.LOG_TYPE "
                       "ORDER BY a.LOG_TYPE,a.WKR_NO");
    // LOG_TYPE is shown as the business name under the first caption; the other three columns keep
    // their values.
    const bool shown = showResults(sql,
                                   {QStringLiteral("业务类型"), QStringLiteral("操作类型"),
                                    QStringLiteral("工作人员"), QStringLiteral("操作次数")},
                                   u"LOG_TYPE");
    // The chart is redrawn even when the query failed. The grid then still holds its previous
    // rows, so the chart matches the grid.
    showChart();
    if (!shown)
        LIB_DB_ShowError();
    return shown;
}

void frmLogStat::showChart() {
    const bool perOperator = m_cboChartBasis->currentIndex() == PerOperator;
    // Per operator the bars are sorted by id. Per operation they keep the order set by the query's
    // ORDER BY a.LOG_TYPE.
    m_bars = logChartBars(results().rows(), perOperator ? u"WKR_NO" : u"LOG_NAME", perOperator);
    auto* chart = new QChart;
    chart->setTitle(windowTitle() + QStringLiteral(" - ") + m_cboChartBasis->currentText());
    chart->legend()->hide();
    auto* set = new QBarSet(QStringLiteral("操作次数"));
    QStringList labels;
    double highest = 0;
    // The first bar at the top, as in the grid.
    for (auto bar = m_bars.rbegin(); bar != m_bars.rend(); ++bar) {
        set->append(bar->count);
        labels << bar->label;
        highest = std::max(highest, bar->count);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // Operation names are long and there are many of them: smaller, but whole.
    categories->setTruncateLabels(false);
    QFont labelFont = categories->labelsFont();
    labelFont.setPointSizeF(labelFont.pointSizeF() * CategoryFontScale);
    categories->setLabelsFont(labelFont);
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    // Whole counts on the axis: ticks 1, 2 or 5 times a power of ten apart, about five of them.
    const double step = countStep(highest);
    auto* counts = new QValueAxis;
    // The top of the axis is the first multiple of the step at or above the highest count, and at
    // least 1. Highest 120 with step 50 gives 150, and an empty chart gets 0 to 1.
    counts->setRange(0, std::ceil(std::max(highest, 1.0) / step) * step);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    counts->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    // QChartView releases the previous chart without deleting it, so the old chart is deleted here
    // after the swap.
    QChart* previous = m_chartView->chart();
    m_chartView->setChart(chart);
    delete previous;
}

QImage frmLogStat::chartImage() const {
    QImage image(PrintedChartSize, QImage::Format_ARGB32);
    // The white fill gives the printed image an opaque background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QChart* chart = m_chartView->chart();
    const QSizeF shown = chart->size();
    // The chart is laid out at print size for rendering, then set back so the screen is unchanged.
    // render maps that area one to one onto the image.
    chart->resize(PrintedChartSize);
    m_chartView->scene()->render(&painter, QRectF(QPointF(0, 0), PrintedChartSize),
                                 QRectF(QPointF(0, 0), PrintedChartSize));
    chart->resize(shown);
    return image;
}

PrintJob frmLogStat::printJob() const {
    PrintJob job = LogQueryWindow::printJob();
    job.figure = chartImage();
    return job;
}
