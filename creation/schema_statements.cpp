// The eleven tables, each described once: its name, its place among the
// drops, and the lines of its definition and of its seed row exactly as the
// land-registry application expects them (trailing blanks are part of the
// text). Every statement, shape and list of names is made from this.
#include "creation/schema_statements.h"

#include <algorithm>
#include <span>
#include <vector>

#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

// A definition's lines after its head line (`CREATE TABLE `name` (`, padded
// with blanks to the width of the closing line); a seed row's lines, its first
// without the `INSERT INTO `name` ` it begins with.
constexpr std::string_view kAlreszDefinition[] = {
    R"sql(  `IDa`     int(10) unsigned NOT NULL auto_increment,              )sql",
    R"sql(  `aKod`    varchar(5)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aHkod`   varchar(5)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aTkod`   varchar(5)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aMkod`   varchar(5)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aAK`     double(10,2) default "0.00",                           )sql",
    R"sql(  `aHA`     double(12,4) default "0.0000",                         )sql",
    R"sql(  `aDatum`  date default "0000-00-00",                             )sql",
    R"sql(  `aJog`    varchar(45)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aTeljes` varchar(10)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aVazlat` varchar(10)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `aSzoveg` varchar(200) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `a_hrsz` varchar(45)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `a_szerz` varchar(45)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  PRIMARY KEY  (`IDa`)                                             )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

// Continues the line that make() begins with INSERT INTO and the table's name. The columns left
// out take their defaults, so the row ends in 0.00, 0.0000, 0000-00-00 and six empty strings. The
// codes match other seed rows: 90000 is `hKod` in haszn, 10000 is `tKod` in tabla and 30000 is
// `mKod` in muvag, so a change there belongs here too.
constexpr std::string_view kAlreszSeedRow[] = {
    R"sql((`IDa`,  `aKod`,  `aHkod`,  `aTkod`, `aMkod` ) VALUES   )sql",
    R"sql(                     (  1 ,  "91000",  "90000",  "10000", "30000" );         )sql",
};

// The double quotes around defaults and seed values mark strings as long as the server's sql_mode
// lacks ANSI_QUOTES. The text columns repeat the collation of the closing line; the shape takes a
// column's collation from its own line, so a column added without `collate` would get a shape
// without one. In the closing line the first bracket is text: the raw literal ends at the bracket
// before `sql"`.
constexpr std::string_view kBerloDefinition[] = {
    R"sql(  `IDb`      int(10)     unsigned NOT NULL auto_increment,         )sql",
    R"sql(  `bNeve`    varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `bHelyseg` varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `bUtca`    varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `bIrszam`  varchar(4)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `bAdoszam` varchar(13) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `bSzeria`  varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `bVerzio`  varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  PRIMARY KEY  (`IDb`)                                             )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

// No semicolon ends this one; seedRowOf looks for the last bracket and does not need it.
// `bAdoszam` is filled to its 13 characters, while `bSzeria` and `bVerzio` are left to their empty
// defaults.
constexpr std::string_view kBerloSeedRow[] = {
    R"sql((`IDb`,   `bNeve`,   `bHelyseg`,           `bUtca`, `bIrszam`,      `bAdoszam` ) VALUES)sql",
    R"sql(                     (  1, "Demo Szövetkezet", "Bodzásliget",  "Fö u. 1.",    "9999", "12345678-2-03" )    )sql",
};

// `mKod` is unique and defaults to an empty string, not to NULL, so a second row without a code
// would be refused as a duplicate. The default "0" of `mDij` is described as 0.00, since its type
// has two decimals.
constexpr std::string_view kMuvagDefinition[] = {
    R"sql(  `IDm`    int(10)      unsigned NOT NULL auto_increment,          )sql",
    R"sql(  `mKod`   varchar(5)   collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `mMuvag` varchar(45)  collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `mMino`  varchar(5)   collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `mDij`   double(10,2) default "0",                               )sql",
    R"sql(  PRIMARY KEY  (`IDm`),                                            )sql",
    R"sql(  UNIQUE KEY `ind_muvag_2` (`mKod`)                                )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

// 30000 is the code that the seed rows of alresz and tabla hold in `aMkod` and `tMkod`. The "800"
// becomes a number in the table, described as 800.00.
constexpr std::string_view kMuvagSeedRow[] = {
    R"sql((`IDm`,   `mKod`, `mMuvag`, `mDij` ) VALUES   )sql",
    R"sql(                     (  1 ,  "30000", "Szántó", "800"  );         )sql",
};

// The PRIMARY KEY line needs its comma because another key follows; in the tables without a second
// key it ends without one.
constexpr std::string_view kTformaDefinition[] = {
    R"sql(  `IDu`       int(10)     unsigned NOT NULL auto_increment,        )sql",
    R"sql(  `uKod`      varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `uTulforma` varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  PRIMARY KEY  (`IDu`),                                            )sql",
    R"sql(  UNIQUE KEY `ind_tforma_2` (`uKod`)                               )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

// Names all the columns, so nothing comes from a default. The counter is set to 1 by hand, and
// rows inserted later without a number get higher ones.
constexpr std::string_view kTformaSeedRow[] = {
    R"sql((`IDu`,  `uKod`,     `uTulforma` ) VALUES   )sql",
    R"sql(                     (   1 , "50000", "bérelt" );         )sql",
};

// A plain KEY, not a UNIQUE one, so several rows may share a `vKod`. Its shape is `(vKod) BTREE`.
constexpr std::string_view kVarosDefinition[] = {
    R"sql(  `IDv`      int(10)     unsigned NOT NULL auto_increment,         )sql",
    R"sql(  `vKod`     varchar(5)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `vHelyseg` varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  PRIMARY KEY  (`IDv`),                                            )sql",
    R"sql(  KEY `ind_varos_2` (`vKod`)                                       )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

constexpr std::string_view kVarosSeedRow[] = {
    R"sql((`IDv`,     `vKod`,   `vHelyseg` ) VALUES   )sql",
    R"sql(                     (   1 ,   "40000", "Bodzásliget" );         )sql",
};

// The closing line has one blank after its semicolon, which makes it 68 characters wide, and
// make() pads the head line to the same width. Reading the shapes ignores such blanks. The default
// "0" of `nSzja` is described as 0.00: stored() treats a float with decimals like a double.
constexpr std::string_view kTulajDefinition[] = {
    R"sql(  `IDn`      int(10)     unsigned NOT NULL auto_increment,          )sql",
    R"sql(  `nKod`     varchar(5)  collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nNev`     varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nSzido`   date default "0000-00-00",                             )sql",
    R"sql(  `nAnyja`   varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nIrszam`  varchar(5)  collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nHely`    varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nUtca`    varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nLnev`    varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nAdoazon` varchar(10) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nSzja`    float(10,2) default "0",                               )sql",
    R"sql(  `nSzla`    varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nMin`     varchar(45) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `nSzemszam` varchar(13) collate latin2_hungarian_ci default "",    )sql",
    R"sql(  PRIMARY KEY  (`IDn`),                                             )sql",
    R"sql(  UNIQUE KEY `ind_tulaj_2` (`nKod`)                                 )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci; )sql",
};

// `nkod` stands for `nKod`, and `nSzido` has no backticks: the server ignores the case of column
// names, and seedRowOf matches them in the same way. The date is written with dots and kept as
// 1900-01-01. 20000 is the code that the seed rows of haszn and kifiz hold in `hNkod` and `KNkod`.
constexpr std::string_view kTulajSeedRow[] = {
    R"sql((`IDn`,  `nkod`,    `nNev`, nSzido  ) VALUES   )sql",
    R"sql(                     (  1 , "20000", "Minta Péter", "1900.01.01" );         )sql",
};

// The FKtabla keys are ordinary indexes. No FOREIGN KEY is declared, so the server does not check
// that the codes in `tMkod`, `tUkod` and `tVkod` exist in another table, and rows may share them.
// `tKod` is unique.
constexpr std::string_view kTablaDefinition[] = {
    R"sql(  `IDt`     int(10)      unsigned NOT NULL auto_increment,           )sql",
    R"sql(  `tKod`    varchar(5)   collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tTabla`  varchar(25)  collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tHrsz`   varchar(25)  collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tMegnev` varchar(25)  collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tMkod`   varchar(5)   collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tAK`     double(10,2) default "0.00",                             )sql",
    R"sql(  `tHA`     double(12,4) default "0.0000",                           )sql",
    R"sql(  `tMuvAK`  double(10,2) default "0.00",                             )sql",
    R"sql(  `tMuvHA`  double(12,4) default "0.0000",                           )sql",
    R"sql(  `tUkod`   varchar(5)   collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tVkod`   varchar(5)   collate latin2_hungarian_ci default "",     )sql",
    R"sql(  `tFkod`   varchar(5)   collate latin2_hungarian_ci default "",     )sql",
    R"sql(  PRIMARY KEY  (`IDt`),                                              )sql",
    R"sql(  UNIQUE KEY `ind_tabla_2` (`tKod`),                                 )sql",
    R"sql(  KEY `FKtabla1` (`tMkod`),                                          )sql",
    R"sql(  KEY `FKtabla2` (`tUkod`),                                          )sql",
    R"sql(  KEY `FKtabla3` (`tVkod`)                                           )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;  )sql",
};

// "20" and "1" are kept with the decimals of their types, as 20.00 in `tAK` and 1.0000 in `tHA`.
// `tMuvAK`, `tMuvHA` and `tUkod` are left to their defaults. In `tMkod`, 30000 is the seed code of
// muvag; in `tFkod`, 60000 is that of fekves.
constexpr std::string_view kTablaSeedRow[] = {
    R"sql((`IDt`,  `tKod`, `tTabla`,     `tHrsz`,   `tMegnev`,    `tMkod`, `tAK`, `tHA`,     `tVkod`,   `tFkod`    ) VALUES   )sql",
    R"sql(                     (  1 , "10000",    "A-1",  "Hrsz-123" , "Táblanév",    "30000",  "20",   "1",     "50000",  "60000"     );         )sql",
};

// The dates default to the zero date, as in the other tables. A server in strict mode with
// NO_ZERO_DATE refuses such a default, so the statement needs a session without that combination.
// `hKod` is unique, while `hNkod` and `hSzam` are indexed and may repeat.
constexpr std::string_view kHasznDefinition[] = {
    R"sql(  `IDh`   int(10)      unsigned NOT NULL auto_increment,            )sql",
    R"sql(  `hKod`  varchar(5)   collate latin2_hungarian_ci default "",      )sql",
    R"sql(  `hSzam` varchar(45)  collate latin2_hungarian_ci default "",      )sql",
    R"sql(  `hNkod` varchar(5)   collate latin2_hungarian_ci default "",      )sql",
    R"sql(  `hTol`  date default "0000-00-00",                                )sql",
    R"sql(  `hIg`   date default "0000-00-00",                                )sql",
    R"sql(  `hKelt` date default "0000-00-00",                                )sql",
    R"sql(  `hMegj` varchar(200) collate latin2_hungarian_ci default "",      )sql",
    R"sql(  PRIMARY KEY  (`IDh`),                                             )sql",
    R"sql(  UNIQUE KEY `ind_haszn_2` (`hKod`),                                )sql",
    R"sql(  KEY `FKhaszn2` (`hNkod`),                                         )sql",
    R"sql(  KEY `FKhaszn3` (`hSzam`)                                          )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci; )sql",
};

// 20000 is the `nKod` of tulaj's seed row. The dots become dashes, so 2010.12.31 is kept as
// 2010-12-31. The empty `hMegj` equals its default; `hKelt` is left out and gets the zero date.
constexpr std::string_view kHasznSeedRow[] = {
    R"sql((`IDh`,  `hKod`,   `hNkod`,       `hTol`,        `hIg`, `hMegj` ) VALUES   )sql",
    R"sql(                     (  1 , "90000",  "20000" , "2000.01.01", "2010.12.31",     ""  );         )sql",
};

// The counter is the one key here, so rows may share a `kKod`.
constexpr std::string_view kKifizDefinition[] = {
    R"sql(  `IDk`      int(10)      unsigned NOT NULL auto_increment,         )sql",
    R"sql(  `kKod`     varchar(8)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `kNkod`    varchar(5)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `kMegnev`  varchar(45)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `kMenny`   double(12,4) default "0.0000",                         )sql",
    R"sql(  `kMe`      varchar(5)   collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `kEar`     double(10,2) default "0.00",                           )sql",
    R"sql(  `kFt`      double(10,2) default "0.00",                           )sql",
    R"sql(  `kDatum`   date default "0000-00-00",                             )sql",
    R"sql(  `kfeladas` varchar(45)  collate latin2_hungarian_ci default "", )sql",
    R"sql(  PRIMARY KEY  (`IDk`)                                              )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci; )sql",
};

// `KKod` and `KNkod` name the columns `kKod` and `kNkod`, since case does not count. 20100000
// fills the 8 characters of its column.
constexpr std::string_view kKifizSeedRow[] = {
    R"sql((`IDk`,     `KKod`,    `KNkod`,    `kMegnev` ) VALUES   )sql",
    R"sql(                     (  1 , "20100000",    "20000", "Bérletidíj" );         )sql",
};

// `IDf` is `int(11)` and signed, unlike the counters of the other tables, so its shape reads
// `int(11) NOT NULL DEFAULT NULL auto_increment`.
constexpr std::string_view kFekvesDefinition[] = {
    R"sql(  `IDf` int(11) NOT NULL auto_increment,                            )sql",
    R"sql(  `fKod` varchar(5) collate latin2_hungarian_ci default "",       )sql",
    R"sql(  `fFekves` varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  PRIMARY KEY  (`IDf`)                                              )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci; )sql",
};

// 60000 is also the `tFkod` of tabla's seed row, so the two change together.
constexpr std::string_view kFekvesSeedRow[] = {
    R"sql((`IDf`, `fKod`,       `fFekves` ) VALUES   )sql",
    R"sql(                     (  1 , "60000",    "külterület" );         )sql",
};

// The `double` columns have no decimals in their type, so stored() leaves the default as 0 and
// adds no fraction. Runs of blanks between name, type and default count as one gap in wordsOf. No
// seed row goes with this table.
constexpr std::string_view kMunkDefinition[] = {
    R"sql(  `IDx`       int(10)     unsigned NOT NULL auto_increment,        )sql",
    R"sql(  `xDijFt`    double      default "0",                             )sql",
    R"sql(  `xaKod`     varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xaHkod`    varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xaTkod`    varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xaMkod`    varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xaAK`      double      default "0",                             )sql",
    R"sql(  `xaHA`      double      default "0",                             )sql",
    R"sql(  `xhKod`     varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xhSzam`    varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xhNkod`    varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xhTol`     date        default "0000-00-00",                    )sql",
    R"sql(  `xhIg`      date        default "0000-00-00",                    )sql",
    R"sql(  `xmKod`     varchar(2)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xmMuvag`   varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xmMino`    varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xmDij`     double      default "0",                             )sql",
    R"sql(  `xnKod`     varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnNev`     varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnSzido`   date        default "0000-00-00",                    )sql",
    R"sql(  `xnAnyja`   varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xkKod`     varchar(8)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xkNkod`    varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xkMegnev`  varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xkMenny`   double      default "0",                             )sql",
    R"sql(  `xkMe`      varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xkEar`     double      default "0",                             )sql",
    R"sql(  `xkFt`      double      default "0",                             )sql",
    R"sql(  `xkDatum`   date        default "0000-00-00",                    )sql",
    R"sql(  `xjel`      varchar(1)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnIrszam`  varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnHely`    varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnUtca`    varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnAdoazon` varchar(10) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnSzla`    varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `xnSzemszam`    varchar(13) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  PRIMARY KEY  (`IDx`)                                             )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

// Views of the constant text above; kTables fills the members by position, so their order matters.
struct TableText {
    std::string_view name;
    // Counted from 1. The turns give the order alresz, haszn, tabla, tulaj, varos, tforma, muvag,
    // kifiz, berlo, fekves, munk, which is not the order of creation.
    std::size_t dropTurn;
    // Must hold at least the closing line, since make() takes its back().
    std::span<const std::string_view> definitionBody;
    // Empty for a table that gets no row.
    std::span<const std::string_view> seedRowRest;
};

// In creation order.
constexpr TableText kTables[] = {
    {"alresz", 1, kAlreszDefinition, kAlreszSeedRow},
    {"berlo", 9, kBerloDefinition, kBerloSeedRow},
    {"muvag", 7, kMuvagDefinition, kMuvagSeedRow},
    {"tforma", 6, kTformaDefinition, kTformaSeedRow},
    {"varos", 5, kVarosDefinition, kVarosSeedRow},
    {"tulaj", 4, kTulajDefinition, kTulajSeedRow},
    {"tabla", 3, kTablaDefinition, kTablaSeedRow},
    {"haszn", 2, kHasznDefinition, kHasznSeedRow},
    {"kifiz", 8, kKifizDefinition, kKifizSeedRow},
    {"fekves", 10, kFekvesDefinition, kFekvesSeedRow},
    {"munk", 11, kMunkDefinition, {}},
};
// kTables takes its size from its entries, and the loops below run to kTableCount. This stops the
// build when the two differ.
static_assert(std::size(kTables) == kTableCount);

// Counts how many tables claim each turn from 1 to kTableCount. As there are as many tables as
// turns, one table for each turn also rules out a number outside the range. With berlo at 8
// instead of 9, turn 8 would count two tables and the result would be false.
constexpr bool eachDropTurnOnce() {
    for (std::size_t turn = 1; turn <= kTableCount; ++turn) {
        std::size_t tables = 0;
        for (const TableText& table : kTables) tables += table.dropTurn == turn ? 1 : 0;
        if (tables != 1) return false;
    }
    return true;
}
static_assert(eachDropTurnOnce());

// The lines that name the table, and the statements' lines in order. Built
// once, in place: the statements point into them.
struct MadeTable {
    // These three strings own the text that is put together at run time; the lists below hold
    // views of them.
    std::string drop;
    std::string definitionHead;
    std::string seedRowHead;
    // An array of one, so that the drop is a list of lines like the other statements.
    std::array<std::string_view, 1> dropLines;
    std::vector<std::string_view> definitionLines;
    std::vector<std::string_view> seedRowLines;
};

// Expects an untouched `made`, because lines are appended to its vectors. Each string gets its
// final text before a view of it is taken: a later assignment or resize could move the characters
// and leave the view pointing at freed memory.
void make(const TableText& table, MadeTable& made) {
    // The server runs the text in the versioned comment unless it is older than the number there.
    // With IF EXISTS, dropping a table that is not there is no error.
    made.drop = "drop table /*!32312 IF  EXISTS*/ " + quotedIdentifier(table.name);
    made.dropLines[0] = made.drop;
    made.definitionHead = "CREATE TABLE " + quotedIdentifier(table.name) + " (";
    made.definitionHead.resize(std::max(made.definitionHead.size(), table.definitionBody.back().size()), ' ');
    made.definitionLines.push_back(made.definitionHead);
    made.definitionLines.insert(made.definitionLines.end(), table.definitionBody.begin(), table.definitionBody.end());
    // Leaves `seedRowLines` empty, which is how shapeOf recognises a table without a row.
    if (table.seedRowRest.empty()) return;
    made.seedRowHead = "INSERT INTO " + quotedIdentifier(table.name) + " " + std::string(table.seedRowRest.front());
    made.seedRowLines.push_back(made.seedRowHead);
    // The first line is already part of `seedRowHead`, so the copy starts at the second.
    made.seedRowLines.insert(made.seedRowLines.end(), table.seedRowRest.begin() + 1, table.seedRowRest.end());
}

}  // namespace

// In creation order, the order of kTables. The first call builds the statements and later calls
// get the same array, so its spans may be kept for the life of the program.
const std::array<TableStatements, kTableCount>& tableStatements() {
    // Filled where it stays, never moved, within the guarded start of `statements`.
    static std::array<MadeTable, kTableCount> made;
    static const std::array<TableStatements, kTableCount> statements = [] {
        std::array<TableStatements, kTableCount> tables;
        for (std::size_t at = 0; at < kTableCount; ++at) {
            // Comes before the spans are taken, since the vectors still grow in here and may move
            // their contents.
            make(kTables[at], made[at]);
            tables[at] = {kTables[at].name, kTables[at].dropTurn, made[at].dropLines, made[at].definitionLines,
                          made[at].seedRowLines};
        }
        return tables;
    }();
    return statements;
}

// Takes the names straight from kTables at compile time, so asking for them does not build the
// statements.
const std::array<std::string_view, kTableCount>& tableNames() {
    static constexpr std::array<std::string_view, kTableCount> names = [] {
        std::array<std::string_view, kTableCount> tables;
        for (std::size_t at = 0; at < kTableCount; ++at) tables[at] = kTables[at].name;
        return tables;
    }();
    return names;
}

// The names as string literals in creation order, with commas between them and none at either end,
// fit for the brackets of an IN list.
std::string elevenNameLiterals() {
    std::string names;
    for (std::string_view name : tableNames()) names += (names.empty() ? "" : ",") + stringLiteral(name);
    return names;
}

}  // namespace parceldb
