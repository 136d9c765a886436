/*
 * Checks the whole way of a message file: its bytes are decoded, split into lines of key and
 * quoted value, stored by key and handed out as plain text, filled-in formats, piece letters or a
 * menu choice. Tests of loading start from CompleteFile, so that diagnostics come from what a test
 * adds or leaves out. Towards the end a loaded catalogue names boards and piece sets, and the last
 * test lists the language files of a folder.
 */
#include "app/message_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/board_theme.h"
#include "app/language_files.h"
#include "chess/text_encoding.h"
#include "chess/text_narrowing.h"
#include "support/temp_dir.h"

namespace velmora::app {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

using Diagnostics = std::vector<std::u16string>;

// A message file that defines every key as its own name, except those given.
std::string CompleteFile(std::initializer_list<MessageKey> leftOut = {},
                         std::string_view lineEnd = "\n") {
    std::string file;
    for (std::size_t i = 0; i < kMessageKeyCount; ++i) {
        const auto key = static_cast<MessageKey>(i);
        // A key left out is either missing on purpose or defined by a line the test appends
        // itself.
        if (std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end()) continue;
        const std::string name(KeyName(key));
        // Format keys get a format text of the right kind, file names a bare name.
        std::string value = name;
        // One conversion is added for each expected argument, in order, so HashSize becomes
        // "HashSize %d". Without them the text would not fit its key's arguments.
        for (char kind : ExpectedConversions(key)) value += kind == 'd' ? " %d" : " %s";
        file += name + ",\"" + value + "\"" + std::string(lineEnd);
    }
    return file;
}

std::u16string U(std::string_view utf8) {
    return chess::DecodeText(utf8);
}

TEST(MessageCatalogTest, CompleteFileLoadsWithoutDiagnosticsInEitherLineEnd) {
    for (std::string_view lineEnd : {"\n", "\r\n"}) {
        MessageCatalog catalog;
        EXPECT_TRUE(catalog.LoadFromBytes(CompleteFile({}, lineEnd)).empty());
        EXPECT_EQ(catalog.Text(MessageKey::KingChar), u"KingChar");
        EXPECT_EQ(catalog.Text(MessageKey::ResDraw3Rep), u"ResDraw3Rep");
        EXPECT_EQ(catalog.Text(MessageKey::HashSize), u"HashSize %d");
    }
}

TEST(MessageCatalogTest, BlankBeforeTheCommaMakesAnUnknownKey) {
    MessageCatalog catalog;
    const std::string file = CompleteFile({MessageKey::KingChar}) + "KingChar ,\"K\"\n";
    // The blank counts as part of the key. The unknown name is reported first, then the key that
    // stayed empty, then the closing line. Whole vectors are compared, so the order matters too.
    const Diagnostics expected = {u"Message \"KingChar \" not implemented!",
                                  u"Message \"KingChar\" not found!", u"Not all messages loaded!"};
    EXPECT_EQ(catalog.LoadFromBytes(file), expected);
    EXPECT_TRUE(catalog.Text(MessageKey::KingChar).empty());
}

TEST(MessageCatalogTest, ValueRunsToTheLastQuoteOfTheLine) {
    struct Case {
        std::string line;
        std::u16string value;
    };
    // The value begins after the first quote behind the comma and ends before the last quote of
    // the line. Text outside those two is dropped and quotes between them are kept, so three
    // quotes in a row give a single one. With no closing quote the value runs to the end of the
    // line.
    const Case cases[] = {
        {"Comment,\"He said \"Nf3!\" at once\"", u"He said \"Nf3!\" at once"},
        {"Comment, ignored \"text\" trailing", u"text"},
        {"Comment,\"a,b\"", u"a,b"},
        {"Comment,\"unclosed", u"unclosed\n"},  // the line break belongs to it
        {"Comment,\"\"\"", u"\""},
    };
    for (const Case& c : cases) {
        MessageCatalog catalog;
        // Comment is left out of the complete file, so its value can only come from the line under
        // test.
        catalog.LoadFromBytes(CompleteFile({MessageKey::Comment}) + c.line + "\n");
        EXPECT_EQ(catalog.Text(MessageKey::Comment), c.value) << c.line;
    }
    // A CR LF line end reads as the one line break it stands for.
    MessageCatalog crlf;
    crlf.LoadFromBytes(CompleteFile({MessageKey::Comment}) + "Comment,\"unclosed\r\n");
    EXPECT_EQ(crlf.Text(MessageKey::Comment), u"unclosed\n");
    // Without a line break at the end of the file, none is added to the unclosed value.
    MessageCatalog atEnd;
    atEnd.LoadFromBytes(CompleteFile({MessageKey::Comment}) + "Comment,\"unclosed");
    EXPECT_EQ(atEnd.Text(MessageKey::Comment), u"unclosed");
}

TEST(MessageCatalogTest, LinesNotStartingWithALetterAreIgnoredSilently) {
    MessageCatalog catalog;
    // Each added line would cause a diagnostic or change a text if it were read as an entry. The
    // last one starts with a known key but has no comma, and is passed over just as quietly.
    const std::string file = CompleteFile() +
                             "1Bogus,\"x\"\n"
                             " KingChar,\"X\"\n"
                             ";KingChar,\"X\"\n"
                             "\tQueenChar,\"X\"\n"
                             "\xC4hnlich,\"x\"\n"  // a letter, but not A to Z
                             "\n\r\n"
                             "KingChar \"no comma\"\n";
    EXPECT_TRUE(catalog.LoadFromBytes(file).empty());
    EXPECT_EQ(catalog.Text(MessageKey::KingChar), u"KingChar");
    EXPECT_EQ(catalog.Text(MessageKey::QueenChar), u"QueenChar");
}

TEST(MessageCatalogTest, EmptyOrMissingValuesCountAsNotFound) {
    MessageCatalog catalog;
    // The three keys cover three ways to have no value: an empty pair of quotes, a line without
    // quotes, and no line at all.
    const std::string file = CompleteFile({MessageKey::Site, MessageKey::Round, MessageKey::Text}) +
                             "Site,\"\"\n"
                             "Round,no quote at all\n";
    const Diagnostics expected = {u"Message \"Site\" not found!", u"Message \"Round\" not found!",
                                  u"Message \"Text\" not found!", u"Not all messages loaded!"};
    EXPECT_EQ(catalog.LoadFromBytes(file), expected);
}

TEST(MessageCatalogTest, LaterLinesReplaceEarlierOnesAndLongValuesLoadWhole) {
    std::string longValue;
    // The numbered words make each stretch of the value different, so a lost or repeated piece
    // would show. The loop stops at 305 characters and the resize cuts that to exactly 300.
    for (int i = 0; longValue.size() < 300; ++i) longValue += "word" + std::to_string(i) + " ";
    longValue.resize(300);
    MessageCatalog catalog;
    EXPECT_TRUE(
        catalog.LoadFromBytes(CompleteFile() + "ThanksTo,\"" + longValue + "\"\r\n").empty());
    EXPECT_EQ(catalog.Text(MessageKey::ThanksTo), chess::WidenText(longValue));
    // A later empty value also replaces, and the key is then missing.
    MessageCatalog emptied;
    const Diagnostics diagnostics = emptied.LoadFromBytes(CompleteFile() + "ThanksTo,\"\"\n");
    // One line for the key and the closing line.
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0], u"Message \"ThanksTo\" not found!");
}

TEST(MessageCatalogTest, TextIsUtf8WhenValidElseWindows1252) {
    MessageCatalog utf8;
    // The file starts with a byte order mark. If it were kept, the first line would not begin with
    // a letter and its key would be lost.
    utf8.LoadFromBytes("\xEF\xBB\xBF" + CompleteFile() +
                       "BishopChar,\"L\xC3\xA4ufer \xE2\x82\xAC\"\n");
    EXPECT_EQ(utf8.Text(MessageKey::BishopChar), u"L\u00e4ufer \u20ac");
    EXPECT_EQ(utf8.Text(MessageKey::HelpFile), u"HelpFile");  // the BOM did not hide the first line

    MessageCatalog cp1252;
    // The byte E4 followed by a plain letter is not valid UTF-8, so the text is read as
    // Windows-1252. There 80 is the euro sign and 9C the oe ligature, while Latin-1 has control
    // characters in both places.
    cp1252.LoadFromBytes(CompleteFile() + "BishopChar,\"L\xE4ufer \x80 \x9C\"\n");
    EXPECT_EQ(cp1252.Text(MessageKey::BishopChar), u"L\u00e4ufer \u20ac \u0153");

    EXPECT_EQ(U("\xF0\x9F\x98\x80"), u"\U0001F600");
    // Read loosely, these two bytes would give a slash.
    EXPECT_EQ(chess::DecodeText("\xC0\xAF"), u"\u00c0\u00af");  // overlong UTF-8 is not UTF-8
    EXPECT_EQ(chess::DecodeText("\xED\xA0\x80"),
              u"\u00ed\u00a0\u20ac");  // nor is an encoded surrogate
    // The emoji is a surrogate pair in UTF-16 and must come out as one sequence of four bytes, not
    // as two of three.
    EXPECT_EQ(chess::EncodeUtf8(u"L\u00e4ufer \U0001F600"), "L\xC3\xA4ufer \xF0\x9F\x98\x80");
}

TEST(MessageCatalogTest, HelpFilesMustBeBareFileNames) {
    struct Case {
        std::string value;
        bool accepted;
    };
    const Case cases[] = {{"Velmora.htp", true},
                          {"Hilfe Deutsch.htp", true},
                          {"../Velmora.htp", false},
                          {"/etc/passwd", false},
                          {"help/Velmora.htp", false},
                          {"\\windows\\Velmora.htp", false},
                          {"..", false},
                          {".", false}};
    for (const Case& c : cases) {
        MessageCatalog catalog;
        // Both help keys get the same value, so the rule is checked for each. A refused name is
        // treated like a missing one: the text stays empty and a diagnostic is given.
        const Diagnostics diagnostics = catalog.LoadFromBytes(
            CompleteFile({MessageKey::HelpFile, MessageKey::HelpFileLanguage}) + "HelpFile,\"" +
            c.value + "\"\nHelpFileLanguage,\"" + c.value + "\"\n");
        EXPECT_EQ(diagnostics.empty(), c.accepted) << c.value;
        EXPECT_EQ(catalog.Text(MessageKey::HelpFile).empty(), !c.accepted) << c.value;
        EXPECT_EQ(catalog.Text(MessageKey::HelpFileLanguage).empty(), !c.accepted) << c.value;
    }
}

TEST(MessageCatalogTest, MissingFileLeavesEveryTextEmptyWithoutDiagnostics) {
    TempDir dir;
    MessageCatalog catalog;
    // A file that is not there is a quiet case, unlike a file that is there but lacks keys.
    EXPECT_TRUE(catalog.Load(dir.path() / MessageCatalog::kInstalledFileName).empty());
    for (std::size_t i = 0; i < kMessageKeyCount; ++i)
        EXPECT_TRUE(catalog.Text(static_cast<MessageKey>(i)).empty());

    // The same catalogue then loads the file once it exists, so the failed attempt leaves nothing
    // behind that gets in the way.
    WriteBytes(dir.path() / MessageCatalog::kInstalledFileName, CompleteFile({}, "\r\n"));
    EXPECT_TRUE(catalog.Load(dir.path() / MessageCatalog::kInstalledFileName).empty());
    EXPECT_EQ(catalog.Text(MessageKey::OpeningBook), u"OpeningBook");
}

TEST(MessageCatalogTest, FormatUsesOnlyTextsWhoseConversionsMatch) {
    const MessageCatalog& english = MessageCatalog::English();
    // The flag own tells whether the file's own text is used; otherwise the built-in English one
    // takes its place.
    struct Case {
        std::string hashSize;
        bool own;
    };
    // HashSize takes one integer. Refused are a wrong kind, a wrong number of conversions, a
    // length modifier, a star width, %n and a lone percent sign at the end. A width, a doubled
    // percent sign and %i in place of %d are accepted.
    const Case cases[] = {{"%s", false},       {"%d %d", false},     {"no number", false},
                          {"%ld KB", false},   {"%n", false},        {"%*d", false},
                          {"%d%", false},      {"Hash %d KB", true}, {"%5d KB (100%%)", true},
                          {"Hash %i KB", true}};
    for (const Case& c : cases) {
        MessageCatalog catalog;
        catalog.LoadFromBytes(CompleteFile({MessageKey::HashSize}) + "HashSize,\"" + c.hashSize +
                              "\"\n");
        const std::u16string own = FormatText(catalog.Text(MessageKey::HashSize), {4096});
        const std::u16string englishText = FormatText(english.Text(MessageKey::HashSize), {4096});
        // For "Hash %d KB" the result is "Hash 4096 KB"; for "%s" it is the English text filled
        // with 4096.
        EXPECT_EQ(catalog.Format(MessageKey::HashSize, 4096), c.own ? own : englishText)
            << c.hashSize;
        EXPECT_EQ(catalog.FormatMatches(MessageKey::HashSize), c.own) << c.hashSize;
    }
    MessageCatalog german;
    // The literal is split after \xBC because the letters b and e that follow are hex digits and
    // would be taken into the escape.
    german.LoadFromBytes(CompleteFile() +
                         "FischerBlitz,\"%d Min. + %d Sek.\"\nHasLostOnTime,\"%s hat "
                         "die Zeit \xC3\xBC"
                         "berschritten\"\n");
    EXPECT_EQ(german.Format(MessageKey::FischerBlitz, 5, 3), u"5 Min. + 3 Sek.");
    EXPECT_EQ(german.Format(MessageKey::HasLostOnTime, u"Schwarz"),
              u"Schwarz hat die Zeit \u00fcberschritten");
    // Arguments of the wrong kind for both texts leave the text as it stands.
    EXPECT_EQ(german.Format(MessageKey::FischerBlitz, u"x"), u"%d Min. + %d Sek.");
    // An empty (unloaded) text falls back to English too.
    MessageCatalog empty;
    EXPECT_EQ(empty.Format(MessageKey::GameInX, 15),
              FormatText(english.Text(MessageKey::GameInX), {15}));
}

TEST(MessageCatalogTest, FormatTextParsesAndFillsConversions) {
    // The kinds hold one letter for each conversion, in order. An empty string means a valid text
    // without conversions, and nullopt means a text that must not be used for formatting.
    struct Parse {
        std::u16string format;
        std::optional<std::string> kinds;
    };
    // A doubled percent sign is plain text and adds no kind. Numbered arguments, length modifiers,
    // a zero flag on %s, an overlong width and an unfinished conversion make the whole text
    // invalid.
    const Parse parses[] = {
        {u"plain", ""},           {u"%d", "d"},
        {u"%s vs %d", "sd"},      {u"100%%", ""},
        {u"%-8s|%+05d", "sd"},    {u"%.3s", "s"},
        {u"%x", std::nullopt},    {u"%1$d", std::nullopt},
        {u"%hd", std::nullopt},   {u"%05s", std::nullopt},
        {u"end %", std::nullopt}, {u"%999d", std::nullopt},
        {u"%c", std::nullopt},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(ParseConversions(p.format), p.kinds) << chess::EncodeUtf8(p.format);

    // The sign counts towards the width: -42 in %05d is padded to -0042, five characters in all.
    EXPECT_EQ(FormatText(u"[%5d|%-5d|%05d|%+d]", {42, 42, -42, 7}), u"[   42|42   |-0042|+7]");
    EXPECT_EQ(FormatText(u"[%6s|%-6s|%.2s]", {u"ab", u"cd", u"efgh"}), u"[    ab|cd    |ef]");
    // The lowest int is written as a difference because 2147483648 does not fit an int before the
    // minus is applied.
    EXPECT_EQ(FormatText(u"%d%% of %s", {-2147483647 - 1, u"\u00e9"}), u"-2147483648% of \u00e9");
    EXPECT_EQ(FormatText(u"%d", {}), u"%d");  // a mismatch is never filled
}

TEST(MessageCatalogTest, PieceLettersMenuBarAndOwnerName) {
    MessageCatalog catalog;
    catalog.LoadFromBytes(CompleteFile() +
                          "KingChar,\"K\"\nQueenChar,\"Dame\"\nRookChar,\"T\"\n"
                          "KnightChar,\"S\"\nBishopChar,\"L\"\nMainMenu,\"MENU_GERMAN\"\n");
    // Each letter is the first character of its text, so "Dame" gives D.
    const PieceLetters letters = catalog.Letters();
    EXPECT_EQ(
        std::u16string({letters.king, letters.queen, letters.rook, letters.knight, letters.bishop}),
        u"KDTSL");
    EXPECT_EQ(catalog.SelectedMenuBar(), MenuBar::German);

    // Menu names must match exactly. Lower case or a trailing blank falls back to the English
    // menu.
    const std::pair<const char*, MenuBar> menus[] = {
        {"MENU_SPANISH", MenuBar::Spanish}, {"MENU_FRENCH", MenuBar::French},
        {"MENU_ITALIAN", MenuBar::Italian}, {"MENU_DUTCH", MenuBar::Dutch},
        {"MENU_SWEDISH", MenuBar::Swedish}, {"MENU_ENGLISH", MenuBar::English},
        {"menu_german", MenuBar::English},  {"MENU_GERMAN ", MenuBar::English}};
    for (const auto& [text, menu] : menus) {
        MessageCatalog c;
        c.LoadFromBytes(CompleteFile() + "MainMenu,\"" + text + "\"\n");
        EXPECT_EQ(c.SelectedMenuBar(), menu) << text;
    }

    EXPECT_EQ(catalog.Text(MessageKey::Player), u"Player");
    // An empty owner name must not wipe out the text that was loaded.
    catalog.ReplacePlayerName(u"");
    EXPECT_EQ(catalog.Text(MessageKey::Player), u"Player");
    catalog.ReplacePlayerName(u"J\u00f6rg M\u00fcller");
    EXPECT_EQ(catalog.Text(MessageKey::Player), u"J\u00f6rg M\u00fcller");

    MessageCatalog empty;
    EXPECT_EQ(empty.Letters().knight, u'N');  // no text: the English letter
}

TEST(MessageCatalogTest, ThemeNamesComeFromTheCatalogue) {
    MessageCatalog catalog;
    catalog.LoadFromBytes(CompleteFile() + "BoardGreen,\"Gr\xC3\xBCn\"\nPiecesMetal,\"Metall\"\n");
    BoardTheme theme;
    // A colour of its own is set first, so that choosing a board by name has something to replace.
    theme.SetLightColor(0x00010203);
    EXPECT_TRUE(theme.SetByName(u"Gr\u00fcn", catalog));
    EXPECT_EQ(theme.Index(), 5);
    EXPECT_EQ(theme.LightColor(), kBoardThemes[5].light);  // choosing a board reloads its colours
    EXPECT_EQ(theme.Name(catalog), u"Gr\u00fcn");
    // An unknown name is refused and the earlier choice stays, as the index shows.
    EXPECT_FALSE(theme.SetByName(u"Purple", catalog));
    EXPECT_EQ(theme.Index(), 5);
    // Indices just outside the seven boards give an empty name rather than reading past the table.
    EXPECT_EQ(BoardTheme::NameOf(7, catalog), u"");
    EXPECT_EQ(BoardTheme::NameOf(-1, catalog), u"");

    PieceSet pieces;
    EXPECT_TRUE(pieces.SetByName(u"Metall", catalog));
    EXPECT_EQ(pieces.Index(), 1);
    MessageCatalog empty;
    // In a catalogue with nothing loaded each name is empty, so a plain comparison would match the
    // empty string with the first set.
    EXPECT_FALSE(pieces.SetByName(u"", empty));  // unloaded texts match nothing
    EXPECT_EQ(pieces.Index(), 1);
}

TEST(LanguageListTest, ListsLanguageFilesSortedWithEnglishPreselected) {
    TempDir dir;
    for (const char* name : {"English.msg", "Deutsch.msg", "messages.msg", "Notes.txt"})
        WriteBytes(dir.path() / name, "x");
    // A folder with the right ending must not be listed, and neither are messages.msg and
    // Notes.txt.
    std::filesystem::create_directory(dir.path() / "Folder.msg");
    const LanguageChoice choice = ListLanguages(dir.path());
    ASSERT_EQ(choice.languages.size(), 2u);
    EXPECT_EQ(choice.languages[0].name, u"Deutsch");
    EXPECT_EQ(choice.languages[1].name, u"English");
    EXPECT_EQ(choice.languages[1].path.string(), (dir.path() / "English.msg").string());
    // The value is an index into the sorted list, where English comes after Deutsch.
    EXPECT_EQ(choice.preselected, 1);

    TempDir other;
    // Upper and lower case make no difference here: .MSG is accepted as an ending and MESSAGES.msg
    // is still left out. The name is split after \xA7 so that the a is not read as part of the
    // escape.
    for (const char* name : {"Svenska.msg",
                             "Fran\xC3\xA7"
                             "ais.MSG",
                             "MESSAGES.msg"})
        WriteBytes(other.path() / name, "x");
    const LanguageChoice noEnglish = ListLanguages(other.path());
    ASSERT_EQ(noEnglish.languages.size(), 2u);
    EXPECT_EQ(noEnglish.languages[0].name, u"Fran\u00e7ais");
    // Without an English file the first entry is chosen; a folder that does not exist gives -1, as
    // there is nothing to choose.
    EXPECT_EQ(noEnglish.preselected, 0);

    EXPECT_EQ(ListLanguages(dir.path() / "absent").preselected, -1);
}

}  // namespace
}  // namespace velmora::app
