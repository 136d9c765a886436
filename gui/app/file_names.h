#pragma once

#include <string_view>

namespace velmora::app {

// A name that stays inside the folder it is joined to: not empty, not "." or
// "..", and without a folder separator ('/' or '\') or a NUL.
bool IsBareFileName(std::u16string_view name);

}  // namespace velmora::app
