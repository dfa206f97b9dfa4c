#include "design/builder/guide/tour_state.h"

namespace guide {

namespace {
TourState* g_running = nullptr;
}

TourState* RunningTour() { return g_running; }
void SetRunningTour(TourState* state) { g_running = state; }

}  // namespace guide
