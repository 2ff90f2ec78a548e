#pragma once

// The statements of the update database, with their named parameters.
namespace tervane::sql {

inline constexpr char kReleaseTable[] = "ultimaversione";

inline constexpr char kReleaseQuery[] =
    "select * from ultimaversione \n"
    "where cliente = :cliente and procedura = :procedura and programma = :programma";

inline constexpr char kLogInsert[] =
    "insert into newversiontest (controllato,cliente,utente,pc) "
    "values (:controllato,:cliente,:utente,:pc)";

}  // namespace tervane::sql
