// The menu and dress-up tests' names for the shared scene-test steps.
#pragma once

#include "support/scene_test.h"

namespace menus_test {
using scene_test::childOfType;
using scene_test::enter;
using scene_test::screenCentre;
using scene_test::stepUntilScene;
}  // namespace menus_test
