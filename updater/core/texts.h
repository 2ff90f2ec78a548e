#pragma once

// The updater's fixed texts, in UTF-8.
namespace tervane::texts {

inline constexpr char kCaption[] = "TervaneUpdater";
inline constexpr char kApplicationTitle[] = "TervaneUpdater1";
inline constexpr char kStatusPrefix[] = "Olvek -  TervaneUpdater1 rel.  ";
inline constexpr char kNoVersionResource[] = "Updated at run-time";

inline constexpr char kReleaseCaption[] = "Release Attuale: ";
inline constexpr char kAvailableCaption[] = "Release Disponibile: ";
inline constexpr char kNoReleaseYet[] = ".....";
inline constexpr char kProtocol[] = "Protocollo";
inline constexpr char kCerca[] = "Cerca aggiornamenti";
inline constexpr char kScarica[] = "Scarica aggiornamenti";
inline constexpr char kInstalla[] = "Installazione in corso .....";
inline constexpr char kEffettuato[] = "Aggiornamento effettuato";
inline constexpr char kDownloadLine1[] = "Download in corso attendere la fine dell'operazione.";
inline constexpr char kDownloadLine2[] = "NON svolgere altre attività sul pc fino al termine.";
inline constexpr char kChiudi[] = "Chiudi";

inline constexpr char kNoReleaseRow[] = "record non trovato";
inline constexpr char kUpToDate[] = "Non sono disponibili aggiornamenti più recenti";

// When the update did not go through. Each message says what happened and
// what became of Tervane.
inline constexpr char kIncompleto[] = "Aggiornamento incompleto";
inline constexpr char kDownloadFailed[] = "Download dell'aggiornamento non riuscito: ";
inline constexpr char kTervaneUnchanged[] = "Tervane non è stato modificato e viene riavviato.";
inline constexpr char kSignatureRefused[] =
    "L'aggiornamento scaricato non ha una firma valida e non viene installato: ";
inline constexpr char kNoResponse[] = "il server non risponde";
inline constexpr char kHttpStatus[] = "il server ha risposto con lo stato HTTP ";
inline constexpr char kTruncated[] = "il file è arrivato incompleto";
inline constexpr char kCancelled[] = "download annullato";
inline constexpr char kCannotWrite[] = "impossibile scrivere il file nella cartella download";
inline constexpr char kArchiveUnreadable[] =
    "Aggiornamento incompleto: l'archivio dell'aggiornamento non può essere installato: ";
inline constexpr char kItemsNotInstalled[] =
    "Aggiornamento incompleto: questi elementi non sono stati installati:";
inline constexpr char kMoreItems[] = "... e altri ";
inline constexpr char kItemSkipped[] = "saltato (password non data)";
inline constexpr char kItemNotOverwritten[] = "file esistente non sostituito";
inline constexpr char kItemDiskFull[] = "spazio su disco esaurito";
inline constexpr char kItemNotReached[] = "non elaborato (installazione interrotta)";
inline constexpr char kTervaneRestarted[] = "Tervane viene riavviato.";

// The `cliente` of every log row, whatever the client code.
inline constexpr char kLogCliente[] = "zel tervaneupdater1";

}  // namespace tervane::texts
