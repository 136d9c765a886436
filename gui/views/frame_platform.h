// The desktop services the main frame relies on: short waits that keep the
// windows painted, the system beep, sounds, the help page and the online
// service's address. The program gives the Qt forms; tests record the calls
// and wait no time at all.
#pragma once

#include <filesystem>
#include <string>

namespace velmora::views {

class FramePlatform {
  public:
    virtual ~FramePlatform() = default;
    // Lets `ms` milliseconds pass with the windows painted and no user input
    // handled meanwhile.
    virtual void Wait(int ms) = 0;
    virtual void Beep() = 0;
    // One of the program's sounds by name ("WAV_MOV3", "WAV_CAP1"), played
    // without waiting; silence when it cannot be played.
    virtual void PlaySound(const std::string& name) = 0;
    // Opens a page of the help in the user's browser at an anchor; false
    // when the page is missing.
    virtual bool OpenHelp(const std::filesystem::path& page, const std::string& anchor) = 0;
    // The online service's address, "host:port", as the user's settings keep
    // it, and storing a new one (already checked).
    virtual std::string OnlineHost() const = 0;
    virtual void SetOnlineHost(const std::string& authority) = 0;
};

}  // namespace velmora::views
