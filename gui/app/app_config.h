#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/board_theme.h"
#include "app/config_archive.h"

namespace velmora::app {

// The level record as the settings file holds it: twelve 32-bit words, kept as
// they were read until the level code takes them over through
// AppConfig::AttachLevelRecord. The defaults are those of a new level.
class StoredLevelRecord : public ConfigSection {
  public:
    static constexpr std::array<std::int32_t, 12> kDefaultWords = {2,  3, 5,  0, 1,  1,
                                                                   60, 5, 60, 5, 60, 5};

    void Write(ConfigWriter& out) const override;
    bool Read(ConfigReader& in) override;
    void Commit() override { words_ = staged_; }

    const std::array<std::int32_t, 12>& Words() const { return words_; }

  private:
    std::array<std::int32_t, 12> words_ = kDefaultWords;
    std::array<std::int32_t, 12> staged_ = kDefaultWords;
};

// Every setting of the program and its file "Velmora.cfg".
class AppConfig {
  public:
    static constexpr std::int32_t kFileVersion = 15;
    // The pages of the options: Board, Input, Engine, Level, Online.
    static constexpr std::int32_t kOptionsPages = 5;
    // The hash caps the options offer, in MB: the handheld's seven and the
    // larger ones a desktop may afford, up to the engine's largest hash.
    static constexpr std::array<std::int32_t, 15> kHashSizesMB = {
        1, 2, 3, 4, 8, 12, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
    static constexpr const char* kFileName = "Velmora.cfg";

    // Defaults, with the file in the given program directory.
    explicit AppConfig(const std::filesystem::path& programDirectory);

    void SetDefaults();

    // Applies configPath when it can be read whole and is of this version;
    // every field outside its range takes its default. Otherwise nothing
    // changes. True when the file was applied.
    bool Load();
    // Writes configPath through a temporary file; false, with the old file
    // kept, when that fails.
    bool Save() const;

    // The file's bytes, and applying them; what Load and Save do besides file
    // access.
    std::string Serialize() const;
    bool Deserialize(std::string_view bytes);

    // Hands the level record (field 33) to the level code; nullptr goes back
    // to the stored words. The section must outlive this record.
    void AttachLevelRecord(ConfigSection* level) { attachedLevel_ = level; }
    const StoredLevelRecord& StoredLevel() const { return storedLevel_; }

    bool flipBoard;
    bool moveSound;
    bool coach;
    bool markLastMove;
    bool oneTapInput;
    bool showLegalMoves;
    std::int32_t replaySpeedMs;
    bool permanentBrain;
    bool learning;
    bool preferOpen;
    bool saveEnergy;
    std::int32_t maxHashMB;  // one of kHashSizesMB
    std::int32_t optionsStartPage;
    std::int32_t animationSpeed;
    std::int32_t newMoveMode;
    std::int32_t openingBook;
    std::int32_t analysisLines;
    std::array<std::int32_t, 5> gameListColumnWidths;
    std::array<bool, 4> gameListFlags;
    PieceSet pieceSet;
    BoardTheme boardTheme;
    std::int32_t positionHash;
    std::int32_t clockSide1Ms;  // White's used time
    std::int32_t clockSide0Ms;  // Black's used time

    // The main view's layout (0 or 1), kept here between runs.
    std::int32_t layoutMode;
    // The current database's file name: set before Save, opened after Load;
    // empty when none is open.
    std::u16string databaseName;

    std::filesystem::path configPath;

  private:
    // The table of the file's fields that SetDefaults, Serialize and
    // Deserialize walk.
    struct Fields;

    ConfigSection& Level() {
        return attachedLevel_ ? *attachedLevel_ : static_cast<ConfigSection&>(storedLevel_);
    }
    const ConfigSection& Level() const {
        return attachedLevel_ ? *attachedLevel_ : static_cast<const ConfigSection&>(storedLevel_);
    }

    StoredLevelRecord storedLevel_;
    ConfigSection* attachedLevel_ = nullptr;
};

}  // namespace velmora::app
