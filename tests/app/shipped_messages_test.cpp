/*
 * Checks the message files and manuals in the assets folder themselves, not just the code that
 * reads them. ShippedMessageFiles finds the translations by their ending, so a new one is covered
 * without a change here. Each is loaded through MessageCatalog, and the help names it holds lead
 * on to the manual pages, which are compared with the English one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include "app/english_messages.h"
#include "app/file_names.h"
#include "app/message_catalog.h"
#include "chess/text_encoding.h"
#include "support/temp_dir.h"

namespace velmora::app {
namespace {

using test_support::ReadBytes;

// Looks only in the folder itself, not in subfolders, and the order of the result is not
// specified. VELMORA_ASSETS has to be defined by the build as the path of the assets folder.
std::vector<std::filesystem::path> ShippedMessageFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_ASSETS))
        if (entry.path().extension() == ".msg") files.push_back(entry.path());
    return files;
}

// Every message file in assets/ is complete and safe to use: this covers the
// translations as they are added.
TEST(ShippedMessagesTest, EveryFileLoadsCompletelyWithUsableTexts) {
    const auto files = ShippedMessageFiles();
    // With no files the loop would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    bool sawEnglish = false;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        sawEnglish |= file.filename() == "English.msg";
        MessageCatalog catalog;
        const auto diagnostics = catalog.Load(file);
        for (const auto& d : diagnostics) ADD_FAILURE() << chess::EncodeUtf8(d);
        for (std::size_t i = 0; i < kMessageKeyCount; ++i) {
            const auto key = static_cast<MessageKey>(i);
            EXPECT_FALSE(catalog.Text(key).empty()) << KeyName(key);
            // Format quietly uses the English text when the conversions do not match, so a faulty
            // translation has to be looked for directly.
            EXPECT_TRUE(catalog.FormatMatches(key))
                << KeyName(key) << ": " << chess::EncodeUtf8(catalog.Text(key));
        }
        EXPECT_TRUE(IsBareFileName(catalog.Text(MessageKey::HelpFile)));
        EXPECT_TRUE(IsBareFileName(catalog.Text(MessageKey::HelpFileLanguage)));
        // Five different piece letters, none of them a file letter or digit
        // that move text would misread.
        const PieceLetters l = catalog.Letters();
        // A set keeps equal letters once, so fewer than five entries means that two pieces share a
        // letter.
        const std::set<char16_t> letters = {l.king, l.queen, l.rook, l.knight, l.bishop};
        EXPECT_EQ(letters.size(), 5u);
        for (char16_t c : letters)
            EXPECT_FALSE((c >= u'a' && c <= u'h') || (c >= u'0' && c <= u'9')) << char(c);
        const bool english = file.filename() == "English.msg";
        // An unknown menu name falls back to English, so this also catches a misspelled name in a
        // translation.
        EXPECT_EQ(catalog.SelectedMenuBar() == MenuBar::English, english);
    }
    EXPECT_TRUE(sawEnglish);
}

TEST(ShippedMessagesTest, BuiltInEnglishIsTheShippedFile) {
    const std::filesystem::path english = std::filesystem::path(VELMORA_ASSETS) / "English.msg";
    // The comparison is byte for byte, so an edit to English.msg must reach the built-in copy as
    // well.
    EXPECT_EQ(EnglishMessageFile(), ReadBytes(english));
    const MessageCatalog& builtIn = MessageCatalog::English();
    EXPECT_EQ(builtIn.Text(MessageKey::KnightChar), u"N");
    EXPECT_EQ(builtIn.Format(MessageKey::TimePerMoveX, 3), u"3 seconds per move");
}

TEST(ShippedMessagesTest, EveryLanguageOpensItsOwnCompleteManual) {
    const std::filesystem::path help = std::filesystem::path(VELMORA_ASSETS) / "help";
    // The ids a page defines and the in-page links it holds.
    auto anchors = [](const std::string& page, const char* pattern) {
        // Collects what the first group of the pattern captures, each value once and sorted, so
        // two pages can be compared regardless of the order of their sections.
        std::set<std::string> found;
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(page.begin(), page.end(), re);
             it != std::sregex_iterator(); ++it)
            found.insert((*it)[1]);
        return found;
    };
    const std::set<std::string> englishSections =
        anchors(ReadBytes(help / "VelmoraEnglish.html"), "id=\"([^\"]+)\"");
    // Guards against a pattern that finds nothing, since two empty sets would compare as equal.
    ASSERT_TRUE(englishSections.count("Main_Contents"));
    std::set<std::string> pages;
    for (const auto& file : ShippedMessageFiles()) {
        SCOPED_TRACE(file.filename().string());
        MessageCatalog catalog;
        catalog.Load(file);
        const std::string name = chess::EncodeUtf8(catalog.Text(MessageKey::HelpFileLanguage));
        // The insert reports false when an earlier language already named this page.
        EXPECT_TRUE(pages.insert(name).second) << name << " is another language's page";
        EXPECT_TRUE(std::filesystem::is_regular_file(
            help / chess::EncodeUtf8(catalog.Text(MessageKey::HelpFile))));
        const std::string page = ReadBytes(help / name);
        ASSERT_FALSE(page.empty()) << name;
        // Every section of the English manual, and every link inside the page leads somewhere.
        EXPECT_EQ(anchors(page, "id=\"([^\"]+)\""), englishSections) << name;
        // The page's ids were just compared with the English ones, so one set serves to check the
        // links of each page.
        for (const std::string& link : anchors(page, "href=\"#([^\"]+)\""))
            EXPECT_TRUE(englishSections.count(link)) << name << ": #" << link;
    }
}

}  // namespace
}  // namespace velmora::app
