// The widget table.
#pragma once

#include <lumen/combiner.h>

#include <functional>
#include <map>
#include <string>

namespace lumend {

// UID to the widget last created under it.
using Widgets = std::map<std::string, lumen::Combiner*, std::less<>>;

extern Widgets widgets;

// Stops the animation of every widget ever created, those whose UID was reused included.
void stopAllWidgets();

}  // namespace lumend
