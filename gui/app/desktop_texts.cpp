#include "app/desktop_texts.h"

#include <array>

#include "app/format_text.h"

namespace velmora::app {
namespace {

// One row per DesktopText, one column per MenuBar (in its order).
const std::array<std::array<std::u16string, 7>, 15> kTexts = {{
    // CopyPosition
    {{u"Copy Position", u"Stellung kopieren", u"Copiar posición", u"Copier la position",
      u"Copia posizione", u"Stelling kopiëren", u"Kopiera ställning"}},
    // CopyGame
    {{u"Copy Game", u"Partie kopieren", u"Copiar partida", u"Copier la partie", u"Copia partita",
      u"Partij kopiëren", u"Kopiera parti"}},
    // Paste
    {{u"Paste", u"Einfügen", u"Pegar", u"Coller", u"Incolla", u"Plakken", u"Klistra in"}},
    // ToolBack
    {{u"Move back", u"Zug zurück", u"Jugada atrás", u"Coup précédent", u"Mossa indietro",
      u"Zet terug", u"Drag bakåt"}},
    // ToolForward
    {{u"Move forward", u"Zug vor", u"Jugada adelante", u"Coup suivant", u"Mossa avanti",
      u"Zet vooruit", u"Drag framåt"}},
    // ToolComputerMove
    {{u"Computer move", u"Computerzug", u"Jugada del ordenador", u"Coup de l'ordinateur",
      u"Mossa del computer", u"Computerzet", u"Datorns drag"}},
    // ToolAnalysis
    {{u"Analysis on/off", u"Analyse ein/aus", u"Análisis sí/no", u"Analyse oui/non",
      u"Analisi sì/no", u"Analyse aan/uit", u"Analys på/av"}},
    // ToolLayout
    {{u"Change layout", u"Ansicht wechseln", u"Cambiar disposición", u"Changer la disposition",
      u"Cambia disposizione", u"Indeling wisselen", u"Byt layout"}},
    // ToolFlipBoard
    {{u"Flip board", u"Brett drehen", u"Girar el tablero", u"Retourner l'échiquier",
      u"Ruota la scacchiera", u"Bord draaien", u"Vänd brädet"}},
    // ToolBar
    {{u"Tool bar", u"Werkzeugleiste", u"Barra de herramientas", u"Barre d'outils",
      u"Barra degli strumenti", u"Werkbalk", u"Verktygsfält"}},
    // BoardView
    {{u"Board", u"Brett", u"Tablero", u"Échiquier", u"Scacchiera", u"Bord", u"Bräde"}},
    // NotationView
    {{u"Notation", u"Notation", u"Notación", u"Notation", u"Notazione", u"Notatie", u"Notation"}},
    // ClockView
    {{u"Clock", u"Uhr", u"Reloj", u"Pendule", u"Orologio", u"Klok", u"Klocka"}},
    // EngineInfoView
    {{u"Engine information", u"Engine-Information", u"Información del motor",
      u"Informations du moteur", u"Informazioni del motore", u"Engine-informatie",
      u"Motorinformation"}},
    // NotAvailableYet
    {{u"%s is not available in this version yet.",
      u"%s ist in dieser Version noch nicht verfügbar.",
      u"%s todavía no está disponible en esta versión.",
      u"%s n'est pas encore disponible dans cette version.",
      u"%s non è ancora disponibile in questa versione.",
      u"%s is in deze versie nog niet beschikbaar.", u"%s finns inte i den här versionen än."}},
}};

}  // namespace

const std::u16string& Text(DesktopText text, MenuBar language) {
    return kTexts[static_cast<std::size_t>(text)][static_cast<std::size_t>(language)];
}

std::u16string NotAvailableText(std::u16string_view command, MenuBar language) {
    return FormatText(Text(DesktopText::NotAvailableYet, language), {FormatArg(command)});
}

}  // namespace velmora::app
