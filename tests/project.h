// SPDX-License-Identifier: MIT
// What the tests hold every artefact's name and contents to: the project's
// version, as project() in CMakeLists.txt gives it.
#pragma once

#include "build_facts.h"

#include <string>

inline const std::string version = PROJECT_VERSION;
