// The sample locations that --demo adds.
#pragma once

#include "database.h"

#include <vector>

namespace tuvira {

std::vector<LocationRecord> demoLocations();

} // namespace tuvira
