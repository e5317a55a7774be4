// Each of the eleven tables as the server describes it right after a run has
// made it: its columns and keys as information_schema reports them, and its
// seed row with every value QUOTE()d, in column order.
#include "creation/run_table_shapes.h"

namespace parceldb {
namespace {

constexpr ShapePart alreszColumns[] = {
    {"IDa", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"aKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aHkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aTkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aMkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aAK", R"(double(10,2) NULL DEFAULT 0.00)"},
    {"aHA", R"(double(12,4) NULL DEFAULT 0.0000)"},
    {"aDatum", R"(date NULL DEFAULT '0000-00-00')"},
    {"aJog", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aTeljes", R"(varchar(10) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aVazlat", R"(varchar(10) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"aSzoveg", R"(varchar(200) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"a_hrsz", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"a_szerz", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart alreszKeys[] = {
    {"PRIMARY", R"(UNIQUE (IDa) BTREE)"},
};
constexpr std::string_view alreszSeedRow = R"('1','91000','90000','10000','30000','0.00','0.0000','0000-00-00','','','','','','')";

constexpr ShapePart berloColumns[] = {
    {"IDb", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"bNeve", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"bHelyseg", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"bUtca", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"bIrszam", R"(varchar(4) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"bAdoszam", R"(varchar(13) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"bSzeria", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"bVerzio", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart berloKeys[] = {
    {"PRIMARY", R"(UNIQUE (IDb) BTREE)"},
};
constexpr std::string_view berloSeedRow = R"('1','Demo Szövetkezet','Bodzásliget','Fö u. 1.','9999','12345678-2-03','','')";

constexpr ShapePart muvagColumns[] = {
    {"IDm", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"mKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"mMuvag", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"mMino", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"mDij", R"(double(10,2) NULL DEFAULT 0.00)"},
};
constexpr ShapePart muvagKeys[] = {
    {"ind_muvag_2", R"(UNIQUE (mKod) BTREE)"},
    {"PRIMARY", R"(UNIQUE (IDm) BTREE)"},
};
constexpr std::string_view muvagSeedRow = R"('1','30000','Szántó','','800.00')";

constexpr ShapePart tformaColumns[] = {
    {"IDu", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"uKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"uTulforma", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart tformaKeys[] = {
    {"ind_tforma_2", R"(UNIQUE (uKod) BTREE)"},
    {"PRIMARY", R"(UNIQUE (IDu) BTREE)"},
};
constexpr std::string_view tformaSeedRow = R"('1','50000','bérelt')";

constexpr ShapePart varosColumns[] = {
    {"IDv", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"vKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"vHelyseg", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart varosKeys[] = {
    {"ind_varos_2", R"((vKod) BTREE)"},
    {"PRIMARY", R"(UNIQUE (IDv) BTREE)"},
};
constexpr std::string_view varosSeedRow = R"('1','40000','Bodzásliget')";

constexpr ShapePart tulajColumns[] = {
    {"IDn", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"nKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nNev", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nSzido", R"(date NULL DEFAULT '0000-00-00')"},
    {"nAnyja", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nIrszam", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nHely", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nUtca", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nLnev", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nAdoazon", R"(varchar(10) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nSzja", R"(float(10,2) NULL DEFAULT 0.00)"},
    {"nSzla", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nMin", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"nSzemszam", R"(varchar(13) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart tulajKeys[] = {
    {"ind_tulaj_2", R"(UNIQUE (nKod) BTREE)"},
    {"PRIMARY", R"(UNIQUE (IDn) BTREE)"},
};
constexpr std::string_view tulajSeedRow = R"('1','20000','Minta Péter','1900-01-01','','','','','','','0.00','','','')";

constexpr ShapePart tablaColumns[] = {
    {"IDt", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"tKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tTabla", R"(varchar(25) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tHrsz", R"(varchar(25) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tMegnev", R"(varchar(25) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tMkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tAK", R"(double(10,2) NULL DEFAULT 0.00)"},
    {"tHA", R"(double(12,4) NULL DEFAULT 0.0000)"},
    {"tMuvAK", R"(double(10,2) NULL DEFAULT 0.00)"},
    {"tMuvHA", R"(double(12,4) NULL DEFAULT 0.0000)"},
    {"tUkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tVkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"tFkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart tablaKeys[] = {
    {"FKtabla1", R"((tMkod) BTREE)"},
    {"FKtabla2", R"((tUkod) BTREE)"},
    {"FKtabla3", R"((tVkod) BTREE)"},
    {"ind_tabla_2", R"(UNIQUE (tKod) BTREE)"},
    {"PRIMARY", R"(UNIQUE (IDt) BTREE)"},
};
constexpr std::string_view tablaSeedRow = R"('1','10000','A-1','Hrsz-123','Táblanév','30000','20.00','1.0000','0.00','0.0000','','50000','60000')";

constexpr ShapePart hasznColumns[] = {
    {"IDh", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"hKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"hSzam", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"hNkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"hTol", R"(date NULL DEFAULT '0000-00-00')"},
    {"hIg", R"(date NULL DEFAULT '0000-00-00')"},
    {"hKelt", R"(date NULL DEFAULT '0000-00-00')"},
    {"hMegj", R"(varchar(200) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart hasznKeys[] = {
    {"FKhaszn2", R"((hNkod) BTREE)"},
    {"FKhaszn3", R"((hSzam) BTREE)"},
    {"ind_haszn_2", R"(UNIQUE (hKod) BTREE)"},
    {"PRIMARY", R"(UNIQUE (IDh) BTREE)"},
};
constexpr std::string_view hasznSeedRow = R"('1','90000','','20000','2000-01-01','2010-12-31','0000-00-00','')";

constexpr ShapePart kifizColumns[] = {
    {"IDk", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"kKod", R"(varchar(8) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"kNkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"kMegnev", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"kMenny", R"(double(12,4) NULL DEFAULT 0.0000)"},
    {"kMe", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"kEar", R"(double(10,2) NULL DEFAULT 0.00)"},
    {"kFt", R"(double(10,2) NULL DEFAULT 0.00)"},
    {"kDatum", R"(date NULL DEFAULT '0000-00-00')"},
    {"kfeladas", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart kifizKeys[] = {
    {"PRIMARY", R"(UNIQUE (IDk) BTREE)"},
};
constexpr std::string_view kifizSeedRow = R"('1','20100000','20000','Bérletidíj','0.0000','','0.00','0.00','0000-00-00','')";

constexpr ShapePart fekvesColumns[] = {
    {"IDf", R"(int(11) NOT NULL DEFAULT NULL auto_increment)"},
    {"fKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"fFekves", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart fekvesKeys[] = {
    {"PRIMARY", R"(UNIQUE (IDf) BTREE)"},
};
constexpr std::string_view fekvesSeedRow = R"('1','60000','külterület')";

constexpr ShapePart munkColumns[] = {
    {"IDx", R"(int(10) unsigned NOT NULL DEFAULT NULL auto_increment)"},
    {"xDijFt", R"(double NULL DEFAULT 0)"},
    {"xaKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xaHkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xaTkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xaMkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xaAK", R"(double NULL DEFAULT 0)"},
    {"xaHA", R"(double NULL DEFAULT 0)"},
    {"xhKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xhSzam", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xhNkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xhTol", R"(date NULL DEFAULT '0000-00-00')"},
    {"xhIg", R"(date NULL DEFAULT '0000-00-00')"},
    {"xmKod", R"(varchar(2) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xmMuvag", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xmMino", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xmDij", R"(double NULL DEFAULT 0)"},
    {"xnKod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnNev", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnSzido", R"(date NULL DEFAULT '0000-00-00')"},
    {"xnAnyja", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xkKod", R"(varchar(8) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xkNkod", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xkMegnev", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xkMenny", R"(double NULL DEFAULT 0)"},
    {"xkMe", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xkEar", R"(double NULL DEFAULT 0)"},
    {"xkFt", R"(double NULL DEFAULT 0)"},
    {"xkDatum", R"(date NULL DEFAULT '0000-00-00')"},
    {"xjel", R"(varchar(1) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnIrszam", R"(varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnHely", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnUtca", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnAdoazon", R"(varchar(10) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnSzla", R"(varchar(45) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
    {"xnSzemszam", R"(varchar(13) NULL DEFAULT '' COLLATE latin2_hungarian_ci)"},
};
constexpr ShapePart munkKeys[] = {
    {"PRIMARY", R"(UNIQUE (IDx) BTREE)"},
};

}  // namespace

const std::array<RunTableShape, kTableCount> kRunTableShapes{{
    {"alresz", alreszColumns, alreszKeys, alreszSeedRow},
    {"berlo", berloColumns, berloKeys, berloSeedRow},
    {"muvag", muvagColumns, muvagKeys, muvagSeedRow},
    {"tforma", tformaColumns, tformaKeys, tformaSeedRow},
    {"varos", varosColumns, varosKeys, varosSeedRow},
    {"tulaj", tulajColumns, tulajKeys, tulajSeedRow},
    {"tabla", tablaColumns, tablaKeys, tablaSeedRow},
    {"haszn", hasznColumns, hasznKeys, hasznSeedRow},
    {"kifiz", kifizColumns, kifizKeys, kifizSeedRow},
    {"fekves", fekvesColumns, fekvesKeys, fekvesSeedRow},
    {"munk", munkColumns, munkKeys, {}},
}};

}  // namespace parceldb
