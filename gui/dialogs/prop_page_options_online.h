// The Online page of the options: the address of the online service
// ("host" or "host:port") that the online game search and opening tree ask.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "app/message_catalog.h"

class QLineEdit;

namespace velmora::dialogs {

class CPropPageOptionsOnline : public QWidget {
  public:
    CPropPageOptionsOnline(const std::string& host, const app::MessageCatalog& catalog,
                           QWidget* parent = nullptr);

    // The address as typed differs from the one the page opened with.
    bool Changed() const;
    // The typed address in its "host:port" form; nothing when it is not a
    // valid address (a host name or address, optionally a port 1 ... 65535).
    std::optional<std::string> Host() const;

    QLineEdit& HostEdit() const { return *edit_; }

  private:
    std::string opened_;
    QLineEdit* edit_;
};

}  // namespace velmora::dialogs
