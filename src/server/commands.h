// The commands behind the interpreter's dispatch.
#pragma once

#include <string>
#include <string_view>

#include "words.h"

namespace lumend {

// Device commands.
void replyDevices(std::string& reply);
void reorder(Words& words);
void stopAnimations(Words& words);
void startAnimations(Words& words);
void color(Words& words);
void replyDump(std::string& reply);

// Widget commands.
void replyAnimations(std::string& reply);
void replyWidgetKinds(std::string& reply);
// Any command word beginning with w other than "wlist".
void widgetCommand(std::string_view command, Words& words);

}  // namespace lumend
