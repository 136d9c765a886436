/*
 * Scans the raw arguments for options that print and leave, then builds the Qt application, parses
 * the arguments Qt left over, finds the assets and hands control to a VelmoraProgram until the
 * event loop ends. The run can end early: with 0 after printing or when the start-up declines, 2
 * for a bad command line, 1 for missing assets.
 */
#include "platform/run_velmora.h"

#include <QApplication>
#include <QStringList>
#include <cstring>
#include <iostream>

#include "app/command_line.h"
#include "platform/app_directories.h"
#include "platform/velmora_program.h"

namespace velmora::platform {
namespace {

// Starts at index 1 to skip the program's own name, so a list with nothing else gives an empty
// vector.
std::vector<std::string> Arguments(const QStringList& list) {
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < list.size(); ++i) arguments.push_back(list[i].toStdString());
    return arguments;
}

}  // namespace

int RunVelmora(int argc, char** argv, const std::function<void(VelmoraProgram&)>& started) {
    // The two options that only print answer without a window system.
    for (int i = 1; i < argc; ++i) {
        // Whatever follows "--" is not an option: "-- --help" starts the program instead of
        // printing the help.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << app::CommandLineHelp("Velmora");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << app::VersionText();
            return 0;
        }
    }

    QApplication application(argc, argv);
    // The per-user profile (the window's geometry) lives under this name.
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));

    // Qt has taken its own options (-platform, -style ...) out by now.
    const app::CommandLine line = app::ParseCommandLine(Arguments(QApplication::arguments()));
    if (!line.error.empty()) {
        std::cerr << "Velmora: " << line.error << "\nTry 'Velmora --help'.\n";
        return 2;
    }
    const std::filesystem::path program = QApplication::applicationFilePath().toStdString();
    const auto assets = AssetsDirectory(program.parent_path());
    if (!assets) {
        std::cerr << "Velmora: the program's files (assets) are missing beside " << program << "\n";
        return 1;
    }
    // Declared after `application`, so it is destroyed first; its widgets must be gone before the
    // QApplication is.
    VelmoraProgram velmora({DataDirectory(line.dataDirectory), *assets}, program);
    if (!velmora.Start(line)) return 0;
    if (started) started(velmora);
    return application.exec();
}

}  // namespace velmora::platform
