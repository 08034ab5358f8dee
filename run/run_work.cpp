/*
 * Counts nested guards in one file-wide depth and calls the observer when that depth leaves 0 or
 * returns to it; the count changes first, so Depth() is already right inside the observer.
 */
#include "run/run_work.h"

#include <utility>

namespace kobrix {

namespace {
int depth = 0;
int eventPoints = 0;
std::function<void(bool)> observer;
}  // namespace

RunWork::RunWork()
{
    if (depth++ == 0 && observer)
        observer(true);
}

RunWork::~RunWork()
{
    if (--depth == 0 && observer)
        observer(false);
}

int RunWork::Depth() { return depth; }

RunWork::EventPoint::EventPoint() { ++eventPoints; }
RunWork::EventPoint::~EventPoint() { --eventPoints; }
bool RunWork::AtEventPoint() { return eventPoints > 0; }

void RunWork::SetObserver(std::function<void(bool)> o) { observer = std::move(o); }

}  // namespace kobrix
