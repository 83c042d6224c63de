// The sample locations that --demo adds.
#pragma once

#include "database.h"

#include <vector>

namespace tuvira {

std::vector<LocationRecord> demoLocations();
// One large location (a few thousand spaces over several floors), after the others.
std::vector<LocationRecord> demoLargeLocations();

} // namespace tuvira
