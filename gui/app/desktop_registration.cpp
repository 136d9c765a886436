/*
 * Builds a desktop entry and a MIME package as text and puts them below the user's data directory.
 * The directory comes from the environment strings, the two path functions add the fixed locations
 * below it, and RegisterFileTypes joins texts and paths through WriteIfChanged. Both texts take
 * their type names from the same two constants, because the entry's MimeType key only has an
 * effect for types named exactly as the package declares them.
 */
#include "app/desktop_registration.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "app/file_io.h"

namespace velmora::app {
namespace {

constexpr std::string_view kPgnType = "application/x-chess-pgn";
constexpr std::string_view kIndexType = "application/x-velmora-pgn-index";

// The program path as one quoted argument of the Exec key: inside quotes '"',
// '`', '$' and '\' take a backslash, then the key's own string escaping
// doubles every backslash, and '%' is written "%%" so it is not a field code.
std::string QuotedExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        switch (c) {
            case '"':
            case '`':
            case '$':
                // Puts two backslashes into the file: string unescaping leaves one, and that one
                // escapes the character inside the quotes. The path /opt/a$b is written as
                // "/opt/a\\$b".
                quoted += "\\\\";
                quoted += c;
                break;
            case '\\':
                // Quoting turns one backslash into two, and string escaping turns those into four.
                quoted += "\\\\\\\\";
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

// Creates missing parent directories first, since the atomic write needs an existing directory for
// its temporary file.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return false;
    std::string existing;
    // The limit of one byte more than the text is enough to tell a longer file from an equal one
    // without reading all of a large file. An unreadable or missing file counts as different and
    // is written anew.
    if (ReadWholeFile(file, text.size() + 1, existing) && existing == text) return true;
    return WriteFileAtomically(file, text);
}

}  // namespace

// A relative or empty value is treated like an unset one, so the next candidate is tried. The
// directory returned need not exist yet.
std::optional<std::filesystem::path> UserDataDirectory(const char* xdgDataHome, const char* home) {
    if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome);
    if (home != nullptr && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> UserDataDirectory() {
    return UserDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path DesktopEntryPath(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "applications" / "velmora.desktop";
}

std::filesystem::path MimePackagePath(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "mime" / "packages" / "velmora.xml";
}

std::optional<std::string> DesktopEntryText(const std::filesystem::path& executable) {
    const std::string path = executable.string();
    // The set is given with its length because a NUL inside a plain literal would end it early. A
    // line break in the path would end the Exec line and turn the rest into a line of its own.
    if (!executable.is_absolute() ||
        path.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        return std::nullopt;
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Velmora\n";
    text += "GenericName=Chess\n";
    text += "Comment=Play, analyse and keep chess games\n";
    // The %f stays outside the quotes so that the desktop replaces it with the file to open; the
    // percent signs of the path itself are already doubled.
    text += "Exec=" + QuotedExecArgument(path) + " %f\n";
    text += "Terminal=false\n";
    text += "Categories=Game;BoardGame;\n";
    text += "MimeType=" + std::string(kPgnType) + ";" + std::string(kIndexType) + ";\n";
    return text;
}

std::string MimePackageText() {
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += "  <mime-type type=\"" + std::string(kPgnType) + "\">\n";
    text += "    <comment>PGN Database</comment>\n";
    text += "    <glob pattern=\"*.pgn\"/>\n";
    text += "  </mime-type>\n";
    text += "  <mime-type type=\"" + std::string(kIndexType) + "\">\n";
    text += "    <comment>PGN Database Index</comment>\n";
    text += "    <glob pattern=\"*.pgi\"/>\n";
    text += "  </mime-type>\n";
    text += "</mime-info>\n";
    return text;
}

RegistrationResult RegisterFileTypes(const std::filesystem::path& dataDirectory,
                                     const std::filesystem::path& executable) {
    RegistrationResult result;
    // Without an entry text desktopEntry keeps its default of false, and the MIME package is still
    // written.
    if (const auto entry = DesktopEntryText(executable))
        result.desktopEntry = WriteIfChanged(DesktopEntryPath(dataDirectory), *entry);
    result.mimePackage = WriteIfChanged(MimePackagePath(dataDirectory), MimePackageText());
    return result;
}

}  // namespace velmora::app
