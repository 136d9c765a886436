#pragma once

#include <string_view>

namespace velmora::app {

// The bytes of assets/English.msg, built into the program so the English
// texts are at hand whatever language file is installed.
std::string_view EnglishMessageFile();

}  // namespace velmora::app
