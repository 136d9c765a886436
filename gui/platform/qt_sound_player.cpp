/*
 * Plays sounds by name from one folder, creating an effect on first use and keeping it in a map
 * for later plays. Without the multimedia module, Play does nothing.
 */
#include "platform/qt_sound_player.h"

#include <system_error>

#ifdef VELMORA_HAVE_MULTIMEDIA
#include <QSoundEffect>
#include <QUrl>
#endif

namespace velmora::platform {

QtSoundPlayer::QtSoundPlayer(std::filesystem::path soundsDirectory, QObject* parent)
    : QObject(parent), directory_(std::move(soundsDirectory)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::Play(const std::string& name) {
#ifdef VELMORA_HAVE_MULTIMEDIA
    auto found = effects_.find(name);
    if (found == effects_.end()) {
        const std::filesystem::path file = directory_ / (name + ".wav");
        std::error_code error;
        // A null effect is stored too: a missing file is looked up once and then stays silent,
        // even if it appears later.
        QSoundEffect* effect = nullptr;
        if (std::filesystem::is_regular_file(file, error)) {
            // Loaded once and kept: the next play starts without decoding.
            effect = new QSoundEffect(this);
            effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        }
        found = effects_.emplace(name, effect).first;
    }
    // The player is the parent of its effects, so they are deleted with it and the map holds plain
    // pointers.
    if (found->second) found->second->play();
#else
    (void)name;
#endif
}

}  // namespace velmora::platform
