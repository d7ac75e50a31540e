// SPDX-License-Identifier: MIT
// The platform that the unit tests link the report against: writeText
// collects what would have gone to standard output.
#pragma once

#include <string>

// Everything written since the last call, which clears it.
std::string takeWrittenText();
