/*
 * Lends the database's progress callback to the dialog service while the work runs, and turns a
 * refused step into a cancel request.
 */
#include "dialogs/database_work.h"

namespace velmora::dialogs {

bool RunDatabaseWork(DialogService& dialogs, database::GameDatabase& database,
                     std::u16string_view label, const std::function<void()>& work) {
    database.ClearCancel();
    database::ProgressFn previous = database.Progress();
    dialogs.BeginProgress(label);
    database.SetProgress([&](std::uint64_t done, std::uint64_t total) {
        if (!dialogs.StepProgress(done, total)) database.RequestCancel();
    });
    work();
    database.SetProgress(std::move(previous));
    dialogs.EndProgress();
    // Read before ClearCancel, which would wipe the answer.
    const bool cancelled = database.CancelRequested();
    database.ClearCancel();
    return !cancelled;
}

}  // namespace velmora::dialogs
