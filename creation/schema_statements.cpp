// The eleven table definitions and their seed rows, line by line, exactly as
// the land-registry application expects them. Trailing blanks are part of the text.
#include "creation/schema_statements.h"

namespace parceldb {
namespace {
constexpr std::string_view alreszDefinition[] = {
    R"sql(CREATE TABLE `alresz` (                                            )sql",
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

constexpr std::string_view alreszSeedRow[] = {
    R"sql(INSERT INTO `alresz` (`IDa`,  `aKod`,  `aHkod`,  `aTkod`, `aMkod` ) VALUES   )sql",
    R"sql(                     (  1 ,  "91000",  "90000",  "10000", "30000" );         )sql",
};

constexpr std::string_view berloDefinition[] = {
    R"sql(CREATE TABLE `berlo` (                                             )sql",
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

constexpr std::string_view berloSeedRow[] = {
    R"sql(INSERT INTO `berlo` (`IDb`,   `bNeve`,   `bHelyseg`,           `bUtca`, `bIrszam`,      `bAdoszam` ) VALUES)sql",
    R"sql(                     (  1, "Demo Szövetkezet", "Bodzásliget",  "Fö u. 1.",    "9999", "12345678-2-03" )    )sql",
};

constexpr std::string_view muvagDefinition[] = {
    R"sql(CREATE TABLE `muvag` (                                             )sql",
    R"sql(  `IDm`    int(10)      unsigned NOT NULL auto_increment,          )sql",
    R"sql(  `mKod`   varchar(5)   collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `mMuvag` varchar(45)  collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `mMino`  varchar(5)   collate latin2_hungarian_ci default "",    )sql",
    R"sql(  `mDij`   double(10,2) default "0",                               )sql",
    R"sql(  PRIMARY KEY  (`IDm`),                                            )sql",
    R"sql(  UNIQUE KEY `ind_muvag_2` (`mKod`)                                )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

constexpr std::string_view muvagSeedRow[] = {
    R"sql(INSERT INTO `muvag` (`IDm`,   `mKod`, `mMuvag`, `mDij` ) VALUES   )sql",
    R"sql(                     (  1 ,  "30000", "Szántó", "800"  );         )sql",
};

constexpr std::string_view tformaDefinition[] = {
    R"sql(CREATE TABLE `tforma` (                                            )sql",
    R"sql(  `IDu`       int(10)     unsigned NOT NULL auto_increment,        )sql",
    R"sql(  `uKod`      varchar(5)  collate latin2_hungarian_ci default "",  )sql",
    R"sql(  `uTulforma` varchar(45) collate latin2_hungarian_ci default "",  )sql",
    R"sql(  PRIMARY KEY  (`IDu`),                                            )sql",
    R"sql(  UNIQUE KEY `ind_tforma_2` (`uKod`)                               )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

constexpr std::string_view tformaSeedRow[] = {
    R"sql(INSERT INTO `tforma` (`IDu`,  `uKod`,     `uTulforma` ) VALUES   )sql",
    R"sql(                     (   1 , "50000", "bérelt" );         )sql",
};

constexpr std::string_view varosDefinition[] = {
    R"sql(CREATE TABLE `varos` (                                             )sql",
    R"sql(  `IDv`      int(10)     unsigned NOT NULL auto_increment,         )sql",
    R"sql(  `vKod`     varchar(5)  collate latin2_hungarian_ci default "",   )sql",
    R"sql(  `vHelyseg` varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  PRIMARY KEY  (`IDv`),                                            )sql",
    R"sql(  KEY `ind_varos_2` (`vKod`)                                       )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci;)sql",
};

constexpr std::string_view varosSeedRow[] = {
    R"sql(INSERT INTO `varos` (`IDv`,     `vKod`,   `vHelyseg` ) VALUES   )sql",
    R"sql(                     (   1 ,   "40000", "Bodzásliget" );         )sql",
};

constexpr std::string_view tulajDefinition[] = {
    R"sql(CREATE TABLE `tulaj` (                                              )sql",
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

constexpr std::string_view tulajSeedRow[] = {
    R"sql(INSERT INTO `tulaj` (`IDn`,  `nkod`,    `nNev`, nSzido  ) VALUES   )sql",
    R"sql(                     (  1 , "20000", "Minta Péter", "1900.01.01" );         )sql",
};

constexpr std::string_view tablaDefinition[] = {
    R"sql(CREATE TABLE `tabla` (                                               )sql",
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

constexpr std::string_view tablaSeedRow[] = {
    R"sql(INSERT INTO `tabla` (`IDt`,  `tKod`, `tTabla`,     `tHrsz`,   `tMegnev`,    `tMkod`, `tAK`, `tHA`,     `tVkod`,   `tFkod`    ) VALUES   )sql",
    R"sql(                     (  1 , "10000",    "A-1",  "Hrsz-123" , "Táblanév",    "30000",  "20",   "1",     "50000",  "60000"     );         )sql",
};

constexpr std::string_view hasznDefinition[] = {
    R"sql(CREATE TABLE `haszn` (                                              )sql",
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

constexpr std::string_view hasznSeedRow[] = {
    R"sql(INSERT INTO `haszn` (`IDh`,  `hKod`,   `hNkod`,       `hTol`,        `hIg`, `hMegj` ) VALUES   )sql",
    R"sql(                     (  1 , "90000",  "20000" , "2000.01.01", "2010.12.31",     ""  );         )sql",
};

constexpr std::string_view kifizDefinition[] = {
    R"sql(CREATE TABLE `kifiz` (                                              )sql",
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

constexpr std::string_view kifizSeedRow[] = {
    R"sql(INSERT INTO `kifiz` (`IDk`,     `KKod`,    `KNkod`,    `kMegnev` ) VALUES   )sql",
    R"sql(                     (  1 , "20100000",    "20000", "Bérletidíj" );         )sql",
};

constexpr std::string_view fekvesDefinition[] = {
    R"sql(CREATE TABLE `fekves` (                                             )sql",
    R"sql(  `IDf` int(11) NOT NULL auto_increment,                            )sql",
    R"sql(  `fKod` varchar(5) collate latin2_hungarian_ci default "",       )sql",
    R"sql(  `fFekves` varchar(45) collate latin2_hungarian_ci default "",   )sql",
    R"sql(  PRIMARY KEY  (`IDf`)                                              )sql",
    R"sql() ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci; )sql",
};

constexpr std::string_view fekvesSeedRow[] = {
    R"sql(INSERT INTO `fekves` (`IDf`, `fKod`,       `fFekves` ) VALUES   )sql",
    R"sql(                     (  1 , "60000",    "külterület" );         )sql",
};

constexpr std::string_view munkDefinition[] = {
    R"sql(CREATE TABLE `munk` (                                              )sql",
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

}  // namespace

const std::array<TableStatements, kTableCount> kTableStatements{{
    {"alresz", alreszDefinition, alreszSeedRow},
    {"berlo", berloDefinition, berloSeedRow},
    {"muvag", muvagDefinition, muvagSeedRow},
    {"tforma", tformaDefinition, tformaSeedRow},
    {"varos", varosDefinition, varosSeedRow},
    {"tulaj", tulajDefinition, tulajSeedRow},
    {"tabla", tablaDefinition, tablaSeedRow},
    {"haszn", hasznDefinition, hasznSeedRow},
    {"kifiz", kifizDefinition, kifizSeedRow},
    {"fekves", fekvesDefinition, fekvesSeedRow},
    {"munk", munkDefinition, Statement{}},
}};

}  // namespace parceldb
