// zox__StartClock - record the zero points of the elapsed-time format extensions.
#include <ctime>

#include "zox.h"

std::clock_t zox_StartCPU;
std::time_t zox_StartTime;

int zox__StartClock(int /*flags*/)
{
    zox_StartCPU = std::clock();
    zox_StartTime = std::time(nullptr);
    return 0;
}
