#pragma once

#include "LogQueryWindow.h"
#include "SelectResult.h"

#include <QImage>
#include <vector>

class QChart;
class QChartView;
class QComboBox;

// One bar of the log chart: what it counts and how many operations.
struct LogChartBar {
    QString label;
    double count = 0;
};
// The operations of the statistics summed per label column (the operation's name or the operator), in
// the order the labels first appear; the operators come in order of their ids.
std::vector<LogChartBar> logChartBars(const SelectResult& statistics, QStringView labelColumn,
                                      bool sortByLabel);

// The log statistics ("日志统计"): operations counted per operation type and operator over the period,
// in a grid with a bar chart beside it, per type or per operator.
class frmLogStat : public LogQueryWindow {
    Q_OBJECT
public:
    explicit frmLogStat(QWidget* parent = nullptr);

    bool search() override;
    PrintJob printJob() const override;

    QComboBox* chartBasis() const { return m_cboChartBasis; }
    const std::vector<LogChartBar>& chartBars() const { return m_bars; }
    QImage chartImage() const;

private:
    void showChart();

    QComboBox* m_cboChartBasis;
    QChartView* m_chartView;
    std::vector<LogChartBar> m_bars;
};
