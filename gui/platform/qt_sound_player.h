// The program's sounds ("WAV_MOV1" ... "WAV_CAP4", "intro"), played without
// waiting from the assets' sounds folder. A missing file or a machine
// without an audio device gives silence, never an error or a delay.
#pragma once

#include <QObject>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

class QSoundEffect;

namespace velmora::platform {

class QtSoundPlayer : public QObject {
    Q_OBJECT

  public:
    explicit QtSoundPlayer(std::filesystem::path soundsDirectory, QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void Play(const std::string& name);

  private:
    std::filesystem::path directory_;
    std::map<std::string, QSoundEffect*> effects_;
};

}  // namespace velmora::platform
