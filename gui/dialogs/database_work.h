// Long work on a database (an index build, a local search) under the dialog
// service's progress window: the database reports its progress there, and
// Cancel stops the work, which then leaves the database as it was.
#pragma once

#include <functional>
#include <string_view>

#include "database/game_database.h"
#include "dialogs/dialog_service.h"

namespace velmora::dialogs {

// Runs `work` with progress; false when the user cancelled it.
bool RunDatabaseWork(DialogService& dialogs, database::GameDatabase& database,
                     std::u16string_view label, const std::function<void()>& work);

}  // namespace velmora::dialogs
