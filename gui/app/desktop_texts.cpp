/*
 * Holds the program's own interface texts in one table and looks them up by text and language. The
 * enum values themselves are the indexes, so rows must follow the order of DesktopText and columns
 * the order of MenuBar; a swapped pair would compile and show the wrong text. Text returns an
 * entry as it stands, while NotAvailableText passes one through FormatText to put a command name
 * into it. A new text needs a new enumerator, a row at the same position and a larger row count. A
 * row or translation left out at the end still compiles and yields empty strings.
 */
#include "app/desktop_texts.h"

#include <array>

#include "app/format_text.h"

namespace velmora::app {
namespace {

// One row per DesktopText, one column per MenuBar (in its order).
const std::array<std::array<std::u16string, 7>, 18> kTexts = {{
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
    // OnlinePage
    {{u"Online", u"Online", u"En línea", u"En ligne", u"Online", u"Online", u"Online"}},
    // OnlineHost
    {{u"Address of the online service (host or host:port)",
      u"Adresse des Online-Dienstes (Rechner oder Rechner:Port)",
      u"Dirección del servicio en línea (servidor o servidor:puerto)",
      u"Adresse du service en ligne (hôte ou hôte:port)",
      u"Indirizzo del servizio online (host o host:porta)",
      u"Adres van de onlinedienst (host of host:poort)",
      u"Adress till onlinetjänsten (värd eller värd:port)"}},
    // OnlineHostInvalid
    {{u"This is not an address of the online service. Enter a host name or IP address, "
      u"optionally followed by a colon and a port, for example 127.0.0.1:8620.",
      u"Das ist keine Adresse des Online-Dienstes. Geben Sie einen Rechnernamen oder eine "
      u"IP-Adresse ein, wahlweise mit Doppelpunkt und Port, zum Beispiel 127.0.0.1:8620.",
      u"Esta no es una dirección del servicio en línea. Escriba un nombre de servidor o una "
      u"dirección IP, si quiere seguida de dos puntos y un puerto, por ejemplo 127.0.0.1:8620.",
      u"Ce n'est pas une adresse du service en ligne. Saisissez un nom d'hôte ou une adresse IP, "
      u"éventuellement suivi de deux-points et d'un port, par exemple 127.0.0.1:8620.",
      u"Questo non è un indirizzo del servizio online. Inserisci un nome host o un indirizzo IP, "
      u"eventualmente seguito da due punti e da una porta, per esempio 127.0.0.1:8620.",
      u"Dit is geen adres van de onlinedienst. Voer een hostnaam of IP-adres in, eventueel "
      u"gevolgd door een dubbele punt en een poort, bijvoorbeeld 127.0.0.1:8620.",
      u"Det här är ingen adress till onlinetjänsten. Ange ett värdnamn eller en IP-adress, "
      u"eventuellt följd av kolon och en port, till exempel 127.0.0.1:8620."}},
}};

}  // namespace

// Returns a reference into the table, which stays valid until the program ends, so callers may
// keep it or take a view of it. The table holds std::u16string objects that may be built only
// during start-up, so this must not be called from the initialiser of a static object in another
// source file.
const std::u16string& Text(DesktopText text, MenuBar language) {
    // Neither index is checked, so both arguments must be real enumerators within the 18 rows and
    // 7 columns. DesktopText::Paste has the value 2 and selects the third row; a language with the
    // value 1 then selects its second column, "Einfügen".
    return kTexts[static_cast<std::size_t>(text)][static_cast<std::size_t>(language)];
}

// Every translation of this row must hold exactly one %s and no other conversion, because
// FormatText hands back the text unfilled when the conversions do not match the arguments, and the
// user would then see the raw %s. A literal percent sign in a translation has to be written as %%.
// The %s may stand anywhere in the sentence, so a language is free to choose its word order.
std::u16string NotAvailableText(std::u16string_view command, MenuBar language) {
    // The argument only views the command's characters, which is enough because FormatText copies
    // them into its result before it returns. Percent signs in the command are copied as they are,
    // since only the format is parsed. "Paste" with the English row gives "Paste is not available
    // in this version yet."
    return FormatText(Text(DesktopText::NotAvailableYet, language), {FormatArg(command)});
}

}  // namespace velmora::app
