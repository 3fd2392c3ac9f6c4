// zox__StartClock - record the zero points of the elapsed-time format extensions.
#include <ctime>

#include "plt.h"
#include "zox.h"

std::clock_t zox_StartCPU;
std::time_t zox_StartTime;

int zox__StartClock(int /*flags*/)
{
    zox_StartCPU = plt_ProcessClock();
    zox_StartTime = plt_CalendarTime();
    return 0;
}
