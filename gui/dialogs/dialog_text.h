// Catalogue and desktop texts as the dialogs' labels show them.
#pragma once

#include <QString>
#include <string_view>

#include "app/desktop_texts.h"
#include "app/message_catalog.h"

namespace velmora::dialogs {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Without the menus' mnemonic mark: the dialogs set their own.
inline QString CatalogText(const app::MessageCatalog& catalog, app::MessageKey key) {
    return ToQString(catalog.Text(key)).remove(QLatin1Char('&'));
}

inline QString DesktopText(const app::MessageCatalog& catalog, app::DesktopText text) {
    return ToQString(app::Text(text, catalog.SelectedMenuBar()));
}

}  // namespace velmora::dialogs
