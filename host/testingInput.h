/* Test hooks for the data points of the input queue. Only tests and the runner call these. */
#pragma once
#include <vector>
#include "DgnPlatform.h"

namespace hostTesting {

/* A data point sent with mdlInput_sendDataPoint. */
struct DataPointRecord
{
    DPoint3d point;
    int      view;
    int      screen;
    int      position;
    size_t   keyinsBefore;   /* how many key-ins (hostTesting::keyins) were sent before it */
};
const std::vector<DataPointRecord>& dataPoints();
void clearDataPoints();

} // namespace hostTesting
