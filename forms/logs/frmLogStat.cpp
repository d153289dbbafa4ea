#include "frmLogStat.h"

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

VELLUM_REGISTER_WINDOW(frmLogStat)

namespace {

// Columns of the statistics' select list.
constexpr int TypeColumn = 0;
constexpr int NameColumn = 1;
constexpr int WorkerColumn = 2;
constexpr int CountColumn = 3;

enum ChartBasis { PerOperation, PerOperator };

const QSize PrintedChartSize(900, 600);

} // namespace

std::vector<LogChartBar> logChartBars(const SelectResult& statistics, int labelColumn, bool sortByLabel) {
    std::vector<LogChartBar> bars;
    for (qsizetype row = 2; row < statistics.recordCount() + 2; ++row) {
        const QString label = statistics.text(row, labelColumn).trimmed();
        auto bar =
            std::find_if(bars.begin(), bars.end(), [&](const LogChartBar& b) { return b.label == label; });
        if (bar == bars.end())
            bar = bars.insert(bars.end(), {.label = label});
        bar->count += statistics.number(row, CountColumn);
    }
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
    connect(m_cboChartBasis, &QComboBox::currentIndexChanged, this, &frmLogStat::showChart);
    showChart();
    loadCriteria();
}

bool frmLogStat::search() {
    const LogFilter filter = criteria()->filter();
    const QString sql =
        QStringLiteral("SELECT a.LOG_TYPE, b.LOG_NAME, a.WKR_NO, COUNT(*) FROM LOG_DETL a, LOG_TYPE b "
                       "WHERE ") +
        filter.dateRange() + QStringLiteral(" AND a.LOG_TYPE = b.LOG_TYPE") +
        filter.narrowing(QStringLiteral("b.LOG_TYPE")) +
        QStringLiteral(" GROUP BY a.LOG_TYPE,b.LOG_NAME,a.WKR_NO  ORDER BY a.LOG_TYPE");
    const bool shown = showResults(sql,
                                   {QStringLiteral("业务类型"), QStringLiteral("操作类型"),
                                    QStringLiteral("工作人员"), QStringLiteral("操作次数")},
                                   TypeColumn);
    showChart();
    if (!shown)
        LIB_DB_ShowError();
    return shown;
}

void frmLogStat::showChart() {
    const bool perOperator = m_cboChartBasis->currentIndex() == PerOperator;
    m_bars = logChartBars(results().rows(), perOperator ? WorkerColumn : NameColumn, perOperator);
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
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto* counts = new QValueAxis;
    counts->setRange(0, std::max(1.0, highest * 1.1));
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    QChart* previous = m_chartView->chart();
    m_chartView->setChart(chart);
    delete previous;
}

QImage frmLogStat::chartImage() const {
    QImage image(PrintedChartSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QChart* chart = m_chartView->chart();
    const QSizeF shown = chart->size();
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
