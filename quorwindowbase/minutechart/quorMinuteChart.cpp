// The older minute chart: the product's module with the older behaviour.
#include "quorMinuteChart.h"

quorMinuteChart::quorMinuteChart() : corvaneMinuteChart(MinuteChartPolicy::Older()) {}

quorMinuteChart::~quorMinuteChart() = default;
