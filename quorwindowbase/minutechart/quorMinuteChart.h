#pragma once
// quorMinuteChart: the earlier form of the minute chart that the library still exports. It is
// the same module as corvaneMinuteChart run with the older behaviour (MinuteChartPolicy::Older):
// uwpEnv colours, no main-view or dialog mode, a context menu on the right button, overlay
// messages that carry a list of records, and no minimum price range. The program itself
// creates none; a host that wants one registers it under a class name of its own.
#include "corvaneMinuteChart.h"

class QUORWB_API quorMinuteChart : public corvaneMinuteChart {
public:
    quorMinuteChart();
    ~quorMinuteChart() override;
};
