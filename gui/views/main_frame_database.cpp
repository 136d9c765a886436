// The main frame's database work that may take long: opening (and on the
// first open indexing) the current database.
#include "app/desktop_texts.h"
#include "dialogs/database_work.h"
#include "views/main_frame.h"

namespace velmora::views {

bool CMainFrame::OpenCurrentDatabase(const std::string& path) {
    database::GameDatabase& db = context_.database;
    bool opened = false;
    const bool done = dialogs::RunDatabaseWork(
        context_.dialogs, db,
        app::Text(app::DesktopText::IndexingDatabase, context_.catalog.SelectedMenuBar()),
        [&] { opened = db.OpenDatabase(path); });
    if (!done) return false;
    if (!opened)
        context_.dialogs.ShowMessage(context_.catalog.Text(app::MessageKey::CannotOpenFiles));
    return opened;
}

}  // namespace velmora::views
