/*
 * Supplies fixed lists of player and site names and can flatten them into one byte string. The
 * names are compiled in as string views and copied once into a shared object, which callers get by
 * const reference. The encoder doesn't depend on that object: it works on whatever lists it is
 * given and writes players before sites.
 */
#include "online/name_suggestions.h"

namespace velmora::online {

namespace {

// The order here becomes the order of the vector and of the encoded runs, since nothing below
// sorts. The 140 entries match SuggestedPlayerCount, a separate constant in the header, so adding
// or removing a name means changing both. A new name must also stay within MaxSuggestedNameLength,
// 26 characters.
constexpr std::string_view Players[] = {
    "Alapin,Semyon",
    "Albin,Adolf",
    "Alekhine,Alexander",
    "Alatortsev,Vladimir",
    "Anderssen,Adolf",
    "Atkins,Henry",
    "Averbakh,Yuri",
    "Barcza,Gedeon",
    "Bardeleben,Curt",
    "Belavenets,Sergey",
    "Bernstein,Ossip",
    "Bird,Henry",
    "Bisguier,Arthur",
    "Blackburne,Joseph",
    "Bogatyrchuk,Fedor",
    "Bogoljubov,Efim",
    "Boleslavsky,Isaac",
    "Bondarevsky,Igor",
    "Botvinnik,Mikhail",
    "Bronstein,David",
    "Burn,Amos",
    "Capablanca,Jose Raul",
    "Charousek,Rudolf",
    "Chigorin,Mikhail",
    "Cohn,Erich",
    "Colle,Edgar",
    "Dake,Arthur",
    "Denker,Arnold",
    "Duras,Oldrich",
    "Eliskases,Erich",
    "Englisch,Berthold",
    "Euwe,Max",
    "Evans,Larry",
    "Falkbeer,Ernst",
    "Fine,Reuben",
    "Fischer,Robert",
    "Flohr,Salo",
    "Furman,Semyon",
    "Geller,Efim",
    "Gligoric,Svetozar",
    "Gottschall,Hermann",
    "Grob,Henry",
    "Gruenfeld,Ernst",
    "Gunsberg,Isidor",
    "Harrwitz,Daniel",
    "Horowitz,Israel",
    "Ivkov,Borislav",
    "Janowski,Dawid",
    "Kan,Ilya",
    "Kashdan,Isaac",
    "Keres,Paul",
    "Kholmov,Ratmir",
    "Kieseritzky,Lionel",
    "Kmoch,Hans",
    "Kolisch,Ignatz",
    "Koltanowski,George",
    "Korchnoi,Viktor",
    "Kostic,Boris",
    "Kotov,Alexander",
    "Landau,Salo",
    "Larsen,Bent",
    "Lasker,Edward",
    "Lasker,Emanuel",
    "Levenfish,Grigory",
    "Lilienthal,Andor",
    "Lisitsin,Georgy",
    "Lowenthal,Johann",
    "Lundin,Erik",
    "Mackenzie,George",
    "Makogonov,Vladimir",
    "Marco,Georg",
    "Maroczy,Geza",
    "Marshall,Frank",
    "Mason,James",
    "Menchik,Vera",
    "Michell,Reginald",
    "Mieses,Jacques",
    "Mikenas,Vladas",
    "Morphy,Paul",
    "Najdorf,Miguel",
    "Nezhmetdinov,Rashid",
    "Nimzowitsch,Aron",
    "Noteboom,Daniel",
    "Pachman,Ludek",
    "Paulsen,Louis",
    "Penrose,Jonathan",
    "Petrosian,Tigran",
    "Pillsbury,Harry",
    "Pilnik,Herman",
    "Pirc,Vasja",
    "Polugaevsky,Lev",
    "Pomar,Arturo",
    "Przepiorka,Dawid",
    "Rabinovich,Ilya",
    "Ragozin,Viacheslav",
    "Reshevsky,Samuel",
    "Reti,Richard",
    "Romanovsky,Peter",
    "Rossetto,Hector",
    "Rossolimo,Nicolas",
    "Rubinstein,Akiba",
    "Saemisch,Friedrich",
    "Schiffers,Emanuel",
    "Schlechter,Carl",
    "Sergeant,Edward",
    "Showalter,Jackson",
    "Simagin,Vladimir",
    "Smyslov,Vassily",
    "Sokolsky,Alexey",
    "Spassky,Boris",
    "Spielmann,Rudolf",
    "Stahlberg,Gideon",
    "Staunton,Howard",
    "Stein,Leonid",
    "Steiner,Herman",
    "Steinitz,William",
    "Stoltz,Gosta",
    "Sultan Khan,Mir",
    "Swiderski,Rudolf",
    "Szabo,Laszlo",
    "Taimanov,Mark",
    "Tal,Mikhail",
    "Tarrasch,Siegbert",
    "Tartakower,Savielly",
    "Teichmann,Richard",
    "Thomas,George",
    "Tolush,Alexander",
    "Torre,Carlos",
    "Treybal,Karel",
    "Trifunovic,Petar",
    "Unzicker,Wolfgang",
    "Veresov,Gavriil",
    "Vidmar,Milan",
    "Vukovic,Vladimir",
    "Walbrodt,Carl",
    "Weiss,Max",
    "Winawer,Szymon",
    "Yates,Frederick",
    "Znosko-Borovsky,Eugene",
    "Zukertort,Johannes",
};

// The 41 entries are tied to SuggestedSiteCount in the same way. Names are in plain ASCII, as in
// "Zuerich", so one character is one byte in the encoded runs.
constexpr std::string_view Sites[] = {
    "Hastings",     "Linares",    "Nottingham",   "Amsterdam", "Zuerich",   "Biel",
    "Moscow",       "Berlin",     "Dortmund",     "Leningrad", "Vienna",    "Paris",
    "Barcelona",    "Karlsbad",   "London",       "Prague",    "Rotterdam", "Skopje",
    "Dresden",      "Reykjavik",  "Frankfurt",    "Leipzig",   "Milano",    "Rom",
    "Meran",        "Luzern",     "Hamburg",      "Nuernberg", "Budapest",  "Riga",
    "Havana",       "Manchester", "Warsaw",       "Barmen",    "Stockholm", "Copenhagen",
    "Scheveningen", "Cambridge",  "Buenos Aires", "Belgrade",  "Sofia",
};

}  // namespace

const NameSuggestions& OnlineNameSuggestions() {
    // Built on the first call and kept until the program ends, so a caller may store a pointer to
    // it, as SearchOnline does in its form. The language runs this initialiser once even if
    // several threads arrive together.
    static const NameSuggestions names = [] {
        NameSuggestions n;
        n.players.assign(std::begin(Players), std::end(Players));
        n.sites.assign(std::begin(Sites), std::end(Sites));
        return n;
    }();
    return names;
}

// One player "Tal,Mikhail" and one site "Riga" give 11 + 1 + 1 + 4 + 1 + 1 = 19 bytes. Names must
// be neither empty nor contain a zero byte, because a reader would take either for the end of a
// name or list.
std::string EncodeNameRuns(const NameSuggestions& names) {
    std::string bytes;
    for (const auto* list : {&names.players, &names.sites}) {
        for (const std::string& name : *list) {
            bytes += name;
            bytes.push_back('\0');
        }
        // Written for an empty list too, so a reader still finds where the second list begins; two
        // empty lists give two zero bytes.
        bytes.push_back('\0');
    }
    return bytes;
}

}  // namespace velmora::online
