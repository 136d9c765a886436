/*
 * Parses a message file into an array of UTF-16 texts, one slot per message key, and answers
 * lookups, formatting and menu or piece-letter questions from it. LoadFromBytes does the parsing
 * and empties the array first, so a catalogue never mixes two loads. Formatting checks a text's
 * conversions against the arguments before using it and falls back on a built-in English
 * catalogue, which is filled by the same parser.
 */
#include "app/message_catalog.h"

#include "app/english_messages.h"
#include "app/file_io.h"
#include "app/file_names.h"
#include "chess/text_encoding.h"
#include "chess/text_narrowing.h"

namespace velmora::app {
namespace {

// Far above any real message file; a larger file is not a message file.
constexpr std::size_t kMaxMessageFileBytes = 4u << 20;

// Plain byte comparisons, so the locale plays no part. Blank lines and lines that open with a
// blank, a digit, punctuation or a non-ASCII byte are not entries.
bool StartsWithLetter(std::string_view line) {
    if (line.empty()) return false;
    const char c = line.front();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::u16string Quoted(std::u16string_view before, std::u16string_view key,
                      std::u16string_view after) {
    std::u16string text(before);
    text += key;
    text += after;
    return text;
}

}  // namespace

std::vector<std::u16string> MessageCatalog::Load(const std::filesystem::path& messageFile) {
    std::string bytes;
    if (!ReadWholeFile(messageFile, kMaxMessageFileBytes, bytes)) {
        texts_ = {};
        return {};
    }
    return LoadFromBytes(bytes);
}

std::vector<std::u16string> MessageCatalog::LoadFromBytes(std::string_view bytes) {
    texts_ = {};
    std::vector<std::u16string> diagnostics;

    // The mark has to go before the first line is cut; with byte 0xEF in front, that line would
    // not start with a letter and its entry would be skipped.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // One decision for the whole file: a file is written in one encoding, and
    // a single stray byte must not turn the rest into mojibake line by line.
    const bool utf8 = chess::IsValidUtf8(bytes);
    // Slices can be decoded on their own: the file is cut at line breaks, commas and quotes, and
    // these ASCII bytes never occur inside a multi-byte UTF-8 sequence.
    const auto decode = [utf8](std::string_view text) {
        return utf8 ? chess::DecodeText(text) : chess::DecodeWindows1252(text);
    };

    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const bool hasLineBreak = newline != std::string_view::npos;
        std::string_view line = bytes.substr(0, newline);
        // Each pass takes one line off the front; a last line without a line break takes all that
        // is left, which ends the loop.
        bytes.remove_prefix(hasLineBreak ? newline + 1 : bytes.size());
        if (hasLineBreak && line.ends_with('\r')) line.remove_suffix(1);

        if (!StartsWithLetter(line)) continue;
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        const std::string_view keyName = line.substr(0, comma);
        // The name is not trimmed, so a blank before the comma makes the key unknown.
        const auto key = FindMessageKey(keyName);
        if (!key) {
            diagnostics.push_back(Quoted(u"Message \"", decode(keyName), u"\" not implemented!"));
            continue;
        }
        // A known key without a quoted value stores nothing and is reported as not found below,
        // unless another line supplies its text.
        const std::size_t open = line.find('"', comma + 1);
        if (open == std::string_view::npos) continue;
        // The last quote of the line closes the value, so inner quotes need no escaping: Key,"a
        // "b" c" yields a "b" c. Equal positions mean that the line has just one quote after the
        // comma.
        const std::size_t close = line.rfind('"');
        std::u16string value;
        if (close == open) {
            // An unclosed value runs to the end of the line, line break included.
            value = decode(line.substr(open + 1));
            if (hasLineBreak) value.push_back(u'\n');
        } else {
            value = decode(line.substr(open + 1, close - open - 1));
        }
        // The help file names are joined to folders later; a path here could
        // reach outside them.
        if ((*key == MessageKey::HelpFile || *key == MessageKey::HelpFileLanguage) &&
            !IsBareFileName(value))
            value.clear();
        // When a key occurs twice, the later line wins, even if its text is empty.
        texts_[KeyIndex(*key)] = std::move(value);
    }

    bool missing = false;
    for (std::size_t i = 0; i < kMessageKeyCount; ++i) {
        // A key given as "" looks the same as an absent one and is reported too.
        if (!texts_[i].empty()) continue;
        missing = true;
        const auto name = KeyName(static_cast<MessageKey>(i));
        diagnostics.push_back(Quoted(u"Message \"", chess::WidenText(name), u"\" not found!"));
    }
    if (missing) diagnostics.push_back(u"Not all messages loaded!");
    return diagnostics;
}

// Builds one kind letter per argument, in order, and compares that string with the conversions
// found in the text. The check must come before FormatText, since a translated text may have lost,
// added or swapped a conversion.
std::u16string MessageCatalog::FormatWith(MessageKey key,
                                          const std::vector<FormatArg>& args) const {
    std::string kinds;
    for (const auto& arg : args) kinds.push_back(arg.Kind());
    const std::u16string& own = Text(key);
    if (ConversionsMatch(own, kinds)) return FormatText(own, args);
    const std::u16string& english = English().Text(key);
    if (ConversionsMatch(english, kinds)) return FormatText(english, args);
    return own.empty() ? english : own;
}

// Compares with the conversions declared for the key, not with a call's arguments, and does not
// fall back on English.
bool MessageCatalog::FormatMatches(MessageKey key) const {
    return ConversionsMatch(Text(key), ExpectedConversions(key));
}

// Loading clears every text, so the name has to be set again after each load.
void MessageCatalog::ReplacePlayerName(std::u16string_view ownerName) {
    if (!ownerName.empty()) texts_[KeyIndex(MessageKey::Player)] = std::u16string(ownerName);
}

PieceLetters MessageCatalog::Letters() const {
    PieceLetters letters;
    const auto take = [this](MessageKey key, char16_t& letter) {
        if (!Text(key).empty()) letter = Text(key).front();
    };
    take(MessageKey::KingChar, letters.king);
    take(MessageKey::QueenChar, letters.queen);
    take(MessageKey::RookChar, letters.rook);
    take(MessageKey::KnightChar, letters.knight);
    take(MessageKey::BishopChar, letters.bishop);
    return letters;
}

MenuBar MessageCatalog::SelectedMenuBar() const {
    static constexpr std::pair<std::u16string_view, MenuBar> kMenus[] = {
        {u"MENU_GERMAN", MenuBar::German}, {u"MENU_SPANISH", MenuBar::Spanish},
        {u"MENU_FRENCH", MenuBar::French}, {u"MENU_ITALIAN", MenuBar::Italian},
        {u"MENU_DUTCH", MenuBar::Dutch},   {u"MENU_SWEDISH", MenuBar::Swedish},
    };
    // The match is exact, case included; an empty or unknown selector gives the English bar.
    const std::u16string& selector = Text(MessageKey::MainMenu);
    for (const auto& [name, menu] : kMenus)
        if (selector == name) return menu;
    return MenuBar::English;
}

const MessageCatalog& MessageCatalog::English() {
    // Built once, at the first call. The loader must not call English() itself, as that would
    // re-enter this initialisation.
    static const MessageCatalog english = [] {
        MessageCatalog catalog;
        catalog.LoadFromBytes(EnglishMessageFile());
        return catalog;
    }();
    return english;
}

}  // namespace velmora::app
