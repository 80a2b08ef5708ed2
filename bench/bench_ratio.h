#pragma once

#include <QList>
#include <QString>
#include <algorithm>

// A ratio measured over several runs: its median, with the smallest and largest run beside it.
struct RunRatios
{
    QList<double> values;

    void add(double numerator, double denominator) { values << numerator / denominator; }
    static double median(QList<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v[v.size() / 2];
    }
    QString text() const
    {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("%1 (min %2, max %3)")
            .arg(median(values), 0, 'f', 3)
            .arg(values.isEmpty() ? 0 : *low, 0, 'f', 3)
            .arg(values.isEmpty() ? 0 : *high, 0, 'f', 3);
    }
};
