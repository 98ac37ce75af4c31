#pragma once
// A simulation kept for the whole process and put back in its starting state after each run, by
// assignment: the modules' unit lists are reused instead of built again, and what a run added (the
// traffic log's entries) is freed within that run. Built without coverage (with the sanitizers):
// putting the state back is no part of what is fuzzed, and its branches would outnumber the run's.
#include "core/scenario.h"

namespace fuzz {

class SimulationAtStart {
public:
    explicit SimulationAtStart(const sim::Scenario& scenario);
    sim::Simulation& simulation() { return running_; }
    // The state the simulation started in, as a new one built from the scenario would have it.
    void restart();

private:
    const sim::Simulation start_;
    sim::Simulation running_;
};

}  // namespace fuzz
