// velmora-art [--check] ASSETS_DIR [pieces|boards|icons|sounds ...]
// Draws the art and synthesises the sounds of the program into ASSETS_DIR;
// with names, only those parts. With --check nothing is written: what would
// be is compared with the files there. The fonts are read from the paths
// Debian's font packages install them to (see assets/README.md).
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <map>

#include "art_output.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == "--check") {
        velmora::art::SetCheckMode(true);
        args.removeFirst();
    }
    if (args.isEmpty() || args.first().startsWith('-')) {
        std::fprintf(stderr,
                     "usage: velmora-art [--check] ASSETS_DIR [pieces|boards|icons|sounds ...]\n");
        return 2;
    }
    const QDir assets(args.first());
    if (!assets.exists()) {
        std::fprintf(stderr, "velmora-art: %s is no folder\n", qPrintable(args.first()));
        return 1;
    }
    const std::map<QString, std::function<bool(const QDir&)>> parts = {
        {"pieces", velmora::art::WritePieceSets},
        {"boards", velmora::art::WriteBoards},
        {"icons", velmora::art::WriteIcons},
        {"sounds", velmora::art::WriteSounds},
    };
    QStringList chosen = args.mid(1);
    if (chosen.isEmpty()) chosen = {"pieces", "boards", "icons", "sounds"};
    bool ok = true;
    for (const QString& name : chosen) {
        const auto part = parts.find(name);
        if (part == parts.end()) {
            std::fprintf(stderr, "velmora-art: no part named %s\n", qPrintable(name));
            return 2;
        }
        ok = part->second(assets) && ok;
    }
    return ok ? 0 : 1;
}
