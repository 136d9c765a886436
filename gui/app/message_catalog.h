#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/format_text.h"
#include "app/message_keys.h"

namespace velmora::app {

// The menu bar a language's MainMenu text selects.
enum class MenuBar { English, German, Spanish, French, Italian, Dutch, Swedish };

// The localised letters of the pieces in move text.
struct PieceLetters {
    char16_t king = u'K';
    char16_t queen = u'Q';
    char16_t rook = u'R';
    char16_t knight = u'N';
    char16_t bishop = u'B';
};

// Every user-visible text by key, read from a message file ("*.msg"). Texts
// are UTF-16 (std::u16string).
class MessageCatalog {
  public:
    // The installed language's file in the program directory.
    static constexpr const char* kInstalledFileName = "messages.msg";

    // Reads a message file and returns the diagnostics for the user, in the
    // order they arose: "Message "KEY" not implemented!" per unknown key,
    // "Message "KEY" not found!" per key without a text, then "Not all
    // messages loaded!". A file that cannot be opened leaves every text empty
    // and returns nothing.
    std::vector<std::u16string> Load(const std::filesystem::path& messageFile);

    // The same for the file's bytes.
    std::vector<std::u16string> LoadFromBytes(std::string_view bytes);

    // The text of a key; empty when none was loaded.
    const std::u16string& Text(MessageKey key) const { return texts_[KeyIndex(key)]; }

    // The key's text filled with the arguments. A text from the file is used as
    // the format only when its conversions match the arguments' kinds;
    // otherwise the English text is, and when even that does not match, the
    // text is returned as it stands.
    template <class... Args>
    std::u16string Format(MessageKey key, const Args&... args) const {
        return FormatWith(key, {FormatArg(args)...});
    }
    std::u16string FormatWith(MessageKey key, const std::vector<FormatArg>& args) const;

    // True when the key's text carries exactly the conversions the code passes.
    bool FormatMatches(MessageKey key) const;

    // The user's own name replaces the text of Player when it is not empty.
    void ReplacePlayerName(std::u16string_view ownerName);

    // The first characters of KingChar, QueenChar, RookChar, KnightChar and
    // BishopChar; a letter whose text is empty stays the English one.
    PieceLetters Letters() const;

    MenuBar SelectedMenuBar() const;

    // The English texts built into the program.
    static const MessageCatalog& English();

  private:
    std::array<std::u16string, kMessageKeyCount> texts_{};
};

}  // namespace velmora::app
