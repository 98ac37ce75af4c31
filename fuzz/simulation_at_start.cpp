/*
 * Resets a simulation from a const twin.
 */
#include "simulation_at_start.h"

namespace fuzz {

SimulationAtStart::SimulationAtStart(const sim::Scenario& scenario) : start_(scenario), running_(scenario) {}

// References from simulation() stay valid.
void SimulationAtStart::restart() { running_ = start_; }

}  // namespace fuzz
