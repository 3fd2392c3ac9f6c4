// plt_Clock.cpp - the processor and calendar clocks.
#include "plt.h"

std::clock_t plt_ProcessClock()
{
    return std::clock();
}

double plt_ProcessSeconds(std::clock_t start)
{
    return static_cast<double>(std::clock() - start) / static_cast<double>(CLOCKS_PER_SEC);
}

std::time_t plt_CalendarTime()
{
    return std::time(nullptr);
}
