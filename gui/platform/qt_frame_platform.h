// The main frame's desktop services in their Qt form: painted waits, the
// system beep, the sounds and the help page in the user's browser.
#pragma once

#include <filesystem>

#include "platform/qt_sound_player.h"
#include "views/frame_platform.h"

namespace velmora::platform {

class QtFramePlatform : public views::FramePlatform {
  public:
    explicit QtFramePlatform(const std::filesystem::path& assetsDirectory);

    void Wait(int ms) override;
    void Beep() override;
    void PlaySound(const std::string& name) override;
    bool OpenHelp(const std::filesystem::path& page, const std::string& anchor) override;
    std::string OnlineHost() const override;
    void SetOnlineHost(const std::string& authority) override;

  private:
    QtSoundPlayer sounds_;
};

}  // namespace velmora::platform
