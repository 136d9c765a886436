/*
 * Tests whether a name can be joined to a folder without leaving it.
 */
#include "app/file_names.h"

namespace velmora::app {

bool IsBareFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    // The explicit length keeps the NUL in the searched set.
    return name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

}  // namespace velmora::app
