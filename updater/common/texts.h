/*
 * Holds the updater's fixed texts as constant character arrays: window labels, the failures of
 * download, signature check, install, file swap and recovery, settings-file errors, and the lines
 * of the run's log. Many are fragments rather than sentences. A text ending in ": " or a space
 * takes a detail after it, and one starting with a space or ": " follows a name or path.
 * Before/After and From/To pairs go on either side of a value. Being inline constexpr arrays, each
 * has one definition in every unit that includes the header, and sizeof gives its length plus the
 * closing zero.
 */
#pragma once

// The updater's fixed texts, in UTF-8.
namespace tervane::texts {

inline constexpr char kCaption[] = "TervaneUpdater";
inline constexpr char kApplicationTitle[] = "TervaneUpdater1";
inline constexpr char kStatusPrefix[] = "Olvek -  TervaneUpdater1 rel.  ";
// In English, like the caption and title above it, while the texts from here on are Italian.
inline constexpr char kNoVersionResource[] = "Updated at run-time";
// Follows the status line while the last step that needed the database
// could not reach it.
inline constexpr char kStatusNoDatabase[] = "  -  database non raggiungibile";

// Both captions end in ": " so a release name joined after them reads as its value; kNoReleaseYet
// is a five-dot placeholder in such a place.
inline constexpr char kReleaseCaption[] = "Release Attuale: ";
inline constexpr char kAvailableCaption[] = "Release Disponibile: ";
inline constexpr char kNoReleaseYet[] = ".....";
inline constexpr char kProtocol[] = "Protocollo";
// The odd names kCerca, kScarica, kInstalla, kEffettuato and kChiudi are Italian words for the
// labels they hold.
inline constexpr char kCerca[] = "Cerca aggiornamenti";
inline constexpr char kScarica[] = "Scarica aggiornamenti";
inline constexpr char kInstalla[] = "Installazione in corso .....";
inline constexpr char kEffettuato[] = "Aggiornamento effettuato";
// The download notice is two constants, one per sentence, so each can stand on its own line.
inline constexpr char kDownloadLine1[] = "Download in corso attendere la fine dell'operazione.";
inline constexpr char kDownloadLine2[] = "NON svolgere altre attività sul pc fino al termine.";
inline constexpr char kChiudi[] = "Chiudi";

// The warning above the controls (bold; its second part underlined) and the
// notice of a missing installation (a heading, a paragraph, the contacts).
inline constexpr char kWarningTitle[] = "Attenzione!";
// Ends in "che " and kWarningUnderlined continues the same sentence, so the two read correctly
// only when joined in this order with nothing between them.
inline constexpr char kWarningText[] =
    "Prima di procedere assicurarsi di essere connessi ad internet e che ";
inline constexpr char kWarningUnderlined[] = "nessun altro utente stia utilizzando il programma.";
inline constexpr char kNoticeHeading[] = "Non è stata individuata un'installazione di Tervane";
// The runs of several spaces inside this text are part of it as written.
inline constexpr char kNoticeText[] =
    "Se il Tervane utilizzato è nella versione con DataBase sul web, bisogna che questo "
    "programma   (TervaneUpdater.exe)  venga salvato nella stessa cartella che contiene "
    "TerVane.exe (tipicamente la cartella: \"ProgrammaTervane\") e venga lanciato da   tale "
    "posizione.";
inline constexpr char kNoticeContacts[] = "Per ogni assistenza rivolgersi a:";
inline constexpr char kNoticeCompany[] = "Olvek";
inline constexpr char kNoticeService[] = "servizio assistenza Tervane";

// The same words appear inside kLogEndedNoReleaseRow's parentheses, so changing one leaves the
// window and the log out of step.
inline constexpr char kNoReleaseRow[] = "record non trovato";
inline constexpr char kUpToDate[] = "Non sono disponibili aggiornamenti più recenti";
// The rule it states, printable ASCII only, is the 0x20 to 0x7E range that isPrintableAscii
// accepts. It ends in a space so a detail can follow.
inline constexpr char kUnusableRelease[] =
    "Il database degli aggiornamenti offre una versione dal nome non valido (sono ammessi solo "
    "caratteri ASCII stampabili): non viene né scaricata né installata. ";

// When the update did not go through. Each message says what happened and
// what became of Tervane; the technical detail comes second.
inline constexpr char kNonInstallato[] = "Aggiornamento non installato";
// Unlike kNonInstallato, which says the update did not go in, this says it went in only in part.
inline constexpr char kIncompleto[] = "Aggiornamento incompleto";
// Ends in ": ", so a cause joined after it, such as kNoResponse or kTimedOut, completes the
// sentence.
inline constexpr char kDownloadFailed[] = "Download dell'aggiornamento non riuscito: ";
inline constexpr char kTervaneUnchanged[] = "Nessun file di Tervane è stato modificato.";
// The lower-case texts from here to kRedirectRefused have no capital and no full stop, so each
// reads as the cause completing a prefix like this one or kDownloadFailed.
inline constexpr char kSignatureRefused[] =
    "L'aggiornamento scaricato non ha una firma valida e non viene installato: ";
// Whole as it stands, while kManifestMalformed and the manifest texts after it end in ": " and
// take a detail such as the release names involved.
inline constexpr char kManifestUnreadable[] = "il manifesto firmato non può essere letto";
inline constexpr char kManifestMalformed[] = "il manifesto firmato non è valido: ";
inline constexpr char kManifestOtherRelease[] =
    "il manifesto firmato riguarda una versione diversa da quella offerta: ";
inline constexpr char kManifestNotNewer[] =
    "la versione firmata non è più recente di quella installata: ";
// Refers to a release verified earlier on this computer, the same record that
// kLogVerifiedRecordUnusable and kCannotWriteVerifiedRecord speak of.
inline constexpr char kManifestOlderThanVerified[] =
    "la versione firmata è più vecchia di una già verificata su questo computer: ";
inline constexpr char kManifestOtherProgram[] =
    "il manifesto firmato è per un altro cliente o programma: ";
// Names both the key kind and the encoding a public key must have: Ed25519, written as PEM.
inline constexpr char kPublicKeyNotEd25519[] =
    "la chiave pubblica non è una chiave Ed25519 in formato PEM";
inline constexpr char kSignatureMismatch[] = "la firma non corrisponde al manifesto";
inline constexpr char kSignatureMalformed[] = "firma mancante o non valida";
inline constexpr char kSignedTextTooLong[] = "il testo firmato è più lungo di qualsiasi manifesto";
// The three ...NotTheManifests texts cover a whole archive, its directory and one item fetched in
// part; only the item text ends in ": " and takes the item's name.
inline constexpr char kArchiveNotTheManifests[] =
    "dimensione o SHA-256 dell'archivio scaricato non corrispondono al manifesto firmato";
inline constexpr char kDirectoryNotTheManifests[] =
    "la directory dell'archivio scaricata in parte non corrisponde al manifesto firmato";
inline constexpr char kItemNotTheManifests[] =
    "un file scaricato in parte non corrisponde al manifesto firmato: ";
inline constexpr char kNoResponse[] = "il server non risponde";
// Ends in a space so the status code follows, e.g. "il server ha risposto con il codice HTTP 404".
inline constexpr char kHttpStatus[] = "il server ha risposto con il codice HTTP ";
inline constexpr char kTruncated[] = "il file ricevuto è incompleto";
inline constexpr char kCancelled[] = "download annullato";
inline constexpr char kCannotWrite[] = "impossibile scrivere il file nella cartella download";
inline constexpr char kTooLarge[] = "il file supera la dimensione massima ammessa";
// One text covers two cases: the total time was exceeded, or no more data arrives.
inline constexpr char kTimedOut[] =
    "il download ha superato il tempo massimo oppure non riceve più dati";
// These four have no subject and read after a file's name or path.
inline constexpr char kNotAFile[] = "non è un file regolare";
inline constexpr char kIsALink[] = "è un collegamento simbolico";
inline constexpr char kFileTooLarge[] = "il file è più grande del previsto";
inline constexpr char kFileShortRead[] = "il file si è accorciato durante la lettura";
inline constexpr char kRedirectRefused[] =
    "il server ha reindirizzato la richiesta a un indirizzo non ammesso";

// Why a downloaded release is not installed.
inline constexpr char kReleaseRefused[] = "L'aggiornamento non è stato installato: ";
inline constexpr char kArchiveMissing[] = "l'archivio scaricato non è stato trovato: ";
inline constexpr char kArchiveUnreadable[] = "l'archivio non può essere letto: ";
// A whole sentence with advice and no trailing separator, unlike kArchiveMissing and
// kArchiveUnreadable before it.
inline constexpr char kArchiveDamaged[] =
    "l'archivio scaricato è danneggiato o incompleto: riprovare più tardi o rivolgersi "
    "all'assistenza";
inline constexpr char kArchiveEmpty[] = "l'archivio non contiene alcun file";
// Explains damage as two files sharing the same bytes; the names follow the ": ".
inline constexpr char kOverlappingItems[] =
    "l'archivio è danneggiato (due file occupano gli stessi byte): ";
inline constexpr char kNameRefused[] = "l'archivio contiene un nome non ammesso: ";
inline constexpr char kItemNotSelected[] = "un file dell'archivio non può essere installato: ";
// A required amount goes after kNoRoom and an available one after kRoomAvailable. Neither text
// carries the separator between the two parts.
inline constexpr char kNoRoom[] = "spazio su disco insufficiente: servono ";
inline constexpr char kRoomAvailable[] = "disponibili ";
// Ends in "cartella ", so the folder's path follows.
inline constexpr char kCannotStage[] = "impossibile preparare i file nella cartella ";
inline constexpr char kDownloadNotAFolder[] =
    "la cartella download dell'installazione non può essere usata: ";
// Ends in ": ", so the reason the lock could not be had follows.
inline constexpr char kNoUpdateLock[] =
    "non è possibile garantire che un solo aggiornamento alla volta lavori "
    "sull'installazione: ";
inline constexpr char kCannotMakeDownload[] =
    "impossibile preparare la cartella download dell'installazione";
// Complete in itself; kLogDownloadSetAside records where such a folder was moved, under
// download/scartata-N.
inline constexpr char kCannotSetAsideDownload[] =
    "impossibile mettere da parte la cartella download, che non è di TervaneUpdater";
inline constexpr char kDownloadNotOwn[] =
    "la cartella download non è stata creata da questo utente solo per sé, o è un collegamento";
// A whole sentence telling the user to restart the updater, the only step that completes or
// cancels the pending swap as the text describes it.
inline constexpr char kSwapPending[] =
    "un aggiornamento precedente non è stato né completato né annullato: riavviare "
    "TervaneUpdater per completarlo o annullarlo; se il problema resta, rivolgersi "
    "all'assistenza";
// Ends in ": ", so what changed in the staging folder follows.
inline constexpr char kStagedChanged[] =
    "la cartella di preparazione è cambiata dopo l'estrazione: ";
inline constexpr char kDuplicateName[] = "l'archivio contiene due file con lo stesso nome: ";
// Each of these short lower-case phrases is the reason given for one file. kItemsFailed ends in
// ':' with no space, and kMoreItems takes a count, e.g. "... e altri 5".
inline constexpr char kItemNotAsListed[] = "contenuto diverso dal manifesto firmato";
inline constexpr char kItemsFailed[] = "questi file non hanno superato i controlli:";
inline constexpr char kMoreItems[] = "... e altri ";
inline constexpr char kItemSkipped[] = "saltato (password non inserita)";
inline constexpr char kItemNotOverwritten[] = "file esistente non sostituito";
inline constexpr char kItemDiskFull[] = "spazio su disco esaurito";
inline constexpr char kItemNotReached[] = "non elaborato (installazione interrotta)";
// The caption and buttons of the reader's questions.
inline constexpr char kConfirmCaption[] = "Conferma";
// The labels of the question buttons, in Italian: yes, no, stop, retry, ignore, no to all, yes to
// all.
inline constexpr char kButtonYes[] = "Sì";
inline constexpr char kButtonNo[] = "No";
inline constexpr char kButtonAbort[] = "Interrompi";
inline constexpr char kButtonRetry[] = "Riprova";
inline constexpr char kButtonIgnore[] = "Ignora";
inline constexpr char kButtonNoToAll[] = "No a tutti";
inline constexpr char kButtonYesToAll[] = "Sì a tutti";
// The reader's question about an item it could not extract: the item's
// name goes between the first two parts. Ignoring the item or stopping
// leaves Tervane as it is, since a release goes in whole or not at all.
inline constexpr char kItemFailedBefore[] = "Il file \"";
// kItemFailedBefore ends and this text begins with a quote, so the item's name is quoted, e.g. Il
// file "a.dll" dell'aggiornamento non può essere estratto. Then one of the two texts below
// follows.
inline constexpr char kItemFailedAfter[] = "\" dell'aggiornamento non può essere estratto. ";
// Names "Riprova", the same word as kButtonRetry; kItemFailedNoRetry mentions only Ignora and
// Interrompi, so it fits a question without a retry button.
inline constexpr char kItemFailedRetry[] =
    "Con \"Riprova\" si riprova; con \"Ignora\" o \"Interrompi\" l'aggiornamento non viene "
    "installato e nessun file di Tervane viene modificato.";
inline constexpr char kItemFailedNoRetry[] =
    "Con \"Ignora\" o \"Interrompi\" l'aggiornamento non viene installato e nessun file di "
    "Tervane viene modificato.";
// Ends in ':' so the copies left running are listed after it, each named with kProcessUser and a
// user, or kProcessUserUnknown.
inline constexpr char kOthersLeft[] =
    "Aggiornamento effettuato, ma copie di Tervane di altri utenti sono ancora in esecuzione e "
    "non sono state chiuse (chiedere a questi utenti di chiudere Tervane):";
// The user of a copy of Tervane left running, as its line names it.
inline constexpr char kProcessUser[] = "utente ";
inline constexpr char kProcessUserUnknown[] = "utente sconosciuto";
// Says this run ends without changing anything because another updater holds the installation.
inline constexpr char kAlreadyRunning[] =
    "Un aggiornamento di Tervane è già in corso su questa installazione (un altro "
    "TervaneUpdater è in esecuzione): attendere che finisca. Questo TervaneUpdater termina "
    "senza modificare nulla.";
inline constexpr char kNoInstallation[] =
    "Installazione di Tervane non trovata: l'aggiornamento non viene installato.";

// Why the staged release cannot be swapped in, or what stopped its swap;
// the path concerned goes before or between them.
inline constexpr char kStagingOtherDiskBefore[] = "la cartella di preparazione ";
// The staging path goes between the two parts: "la cartella di preparazione /x non è sullo stesso
// disco dell'installazione".
inline constexpr char kStagingOtherDiskAfter[] = " non è sullo stesso disco dell'installazione";
// These three begin with ": " so the path they concern goes before them.
inline constexpr char kInstalledNotAFolder[] = ": nell'installazione non è una cartella";
inline constexpr char kInstalledNotAFile[] = ": nell'installazione non è un file";
inline constexpr char kUnexpectedStagedEntry[] = ": file inatteso nella cartella di preparazione";
// Opens a parenthesis that it does not close; the cause and the closing bracket must come after
// it.
inline constexpr char kCannotReadStaging[] = "impossibile leggere la cartella di preparazione (";
inline constexpr char kNoFreeBackupName[] = ": nessun nome libero per la copia di riserva";
// Both journal texts end in a space so the journal's path follows.
inline constexpr char kCannotWriteJournal[] = "impossibile scrivere il registro delle operazioni ";
inline constexpr char kCannotCompleteJournal[] =
    "impossibile completare il registro delle operazioni ";
inline constexpr char kCannotMakeFolder[] = "impossibile creare la cartella ";
// From and to go on either side of kRenamedTo: "impossibile rinominare a in b".
inline constexpr char kCannotRename[] = "impossibile rinominare ";
inline constexpr char kRenamedTo[] = " in ";

// When the swap of the staged release fails.
inline constexpr char kRolledBack[] =
    "L'aggiornamento non è stato installato: la sostituzione dei file non è riuscita ed è "
    "stata ripristinata la versione precedente di Tervane.";
// Unlike kRolledBack, this tells the user that the earlier version was only partly restored and
// that the restore will be tried again at the next start.
inline constexpr char kSwapBroken[] =
    "Aggiornamento incompleto: la sostituzione dei file non è riuscita e la versione "
    "precedente non è stata ripristinata del tutto. Il ripristino verrà ritentato al "
    "prossimo avvio di TervaneUpdater.";
// explainedError builds its text as the sentence from sentenceFor, a line break, this prefix, then
// the masked error message.
inline constexpr char kDetail[] = "Dettaglio: ";

// When the updater runs as administrator over folders that other users may
// change: it neither updates nor starts Tervane.
inline constexpr char kUnsafeFolders[] =
    "TervaneUpdater è in esecuzione come amministratore e non usa file che altri utenti "
    "possono modificare, quindi non aggiorna né avvia Tervane: ";
// These three begin with a space so a folder name goes before them. Each opens a parenthesis for a
// uid, the permissions or a cause, which must be closed after it.
inline constexpr char kOwnedByOther[] = " appartiene a un altro utente (uid ";
inline constexpr char kWritableByOthers[] = " può essere modificata da altri utenti (permessi ";
inline constexpr char kCannotExamine[] = " non può essere esaminata (";
// The key, value and section it quotes, allow_writable_by_others = yes in [install], are plain
// text here; renaming the setting leaves this advice stale.
inline constexpr char kUnsafeFoldersFix[] =
    "Rimedio: rendere le cartelle di proprietà dell'amministratore e non scrivibili da altri "
    "utenti (chown root, chmod go-w), oppure accettare il rischio con "
    "allow_writable_by_others = yes nella sezione [install] di TervaneUpdater.ini.";
// Says the settings file has to belong to the administrator and not be writable by others, even
// when the folder risk is accepted.
inline constexpr char kUnsafeSettingsFix[] =
    "Rimedio: il file delle impostazioni deve essere dell'amministratore e non scrivibile da "
    "altri utenti (chown root, chmod go-w), anche quando si accetta il rischio per le cartelle.";
// Both log texts end in ": " so the folders concerned or the reason follow.
inline constexpr char kLogUnsafeAccepted[] =
    "Cartelle modificabili da altri utenti, rischio accettato (allow_writable_by_others): ";
inline constexpr char kLogNotStartedUnsafe[] = "Tervane non avviato: ";

// After an update that was interrupted in the middle of the swap.
// The release goes between the two parts. The run that swapped it in may
// have reported it already, and been stopped only in its clean-up: this is
// no second outcome of that update.
inline constexpr char kRecoveredCompleted[] = "L'aggiornamento alla versione ";
// The release goes between kRecoveredCompleted and this: "L'aggiornamento alla versione 2.1 era
// già installato per intero: completata la pulizia...".
inline constexpr char kRecoveredCompletedCleanUp[] =
    " era già installato per intero: completata la pulizia dei file temporanei che "
    "l'esecuzione precedente di TervaneUpdater non aveva rimosso.";
// The other outcome of recovery: the interrupted swap was undone and the previous version
// restored.
inline constexpr char kRecoveredRolledBack[] =
    "Un aggiornamento interrotto è stato annullato: è stata ripristinata la versione "
    "precedente di Tervane.";
// These journal texts end in ": " or read as a clause after one, so the journal's path or state
// can be joined to them.
inline constexpr char kJournalUnreadable[] = "registro delle operazioni illeggibile: ";
inline constexpr char kJournalNotTrusted[] =
    "registro delle operazioni non scritto da TervaneUpdater per questo utente, non seguito: ";
inline constexpr char kJournalSetAside[] = "messo da parte, nessun file rimosso";
inline constexpr char kRecoveryFailed[] =
    "Non è stato possibile né completare né annullare un aggiornamento interrotto: ";

// The first sentence of an error that ends a step; the error's own text
// follows as the detail.
inline constexpr char kDatabaseFailed[] =
    "Non è stato possibile consultare il database degli aggiornamenti: controllare la "
    "connessione a internet e riprovare con \"Cerca aggiornamenti\".";
// sentenceFor picks this text for a SettingsError and kDatabaseFailed for a DatabaseError; the
// checks run in that order, so an error of both kinds gets the database sentence.
inline constexpr char kSettingsUnusable[] =
    "Il file delle impostazioni di TervaneUpdater manca, non può essere letto o contiene "
    "errori: correggerlo e avviare di nuovo il programma.";
// What is wrong in the settings file, after its name and line.
inline constexpr char kSettingsUnreadable[] = "impossibile leggere il file delle impostazioni ";
inline constexpr char kSettingsLine[] = ", riga ";
inline constexpr char kSettingsUnclosedSection[] = "manca \"]\" nel nome della sezione";
inline constexpr char kSettingsNotKeyValue[] = "attesa una riga chiave = valore";
// The bounds go after each part: "atteso un numero intero da 1 a 60".
inline constexpr char kSettingsNumberFrom[] = "atteso un numero intero da ";
inline constexpr char kSettingsNumberTo[] = " a ";
// The allowed words go after kSettingsExpected and between kSettingsOr: "atteso yes o no".
inline constexpr char kSettingsExpected[] = "atteso ";
inline constexpr char kSettingsOr[] = " o ";
// A name of the settings file that the updater does not know, then the
// nearest one it knows: "chiave sconosciuta 'publickey' alla riga 12: forse
// 'public_key'?".
inline constexpr char kUnknownKey[] = "chiave sconosciuta ";
inline constexpr char kUnknownSection[] = "sezione sconosciuta ";
inline constexpr char kAtLine[] = " alla riga ";
inline constexpr char kPerhaps[] = ": forse ";
// Opens a '[' that it does not close, so the section name and ']' come after it.
inline constexpr char kInSection[] = " nella sezione [";
// sentenceFor returns this for a za::Exception that is neither a DatabaseError nor a
// SettingsError.
inline constexpr char kArchiveFailed[] =
    "L'archivio dell'aggiornamento è danneggiato o illeggibile: l'aggiornamento non è stato "
    "installato.";
// sentenceFor returns this for a std::system_error not caught by an earlier check.
inline constexpr char kFileOperationFailed[] =
    "Un'operazione sui file non è riuscita: controllare che la cartella di Tervane esista e "
    "sia accessibile.";
// Not a choice of sentenceFor; it names the DISPLAY and WAYLAND_DISPLAY variables and the
// --unattended option for running without a window.
inline constexpr char kNoDisplay[] =
    "TervaneUpdater: nessun display disponibile per la finestra (DISPLAY o WAYLAND_DISPLAY "
    "non impostati, o il display non risponde). Senza finestra il controllo e "
    "l'aggiornamento si fanno con: TervaneUpdater --unattended";
// What sentenceFor returns for any exception matching none of the four types it tests.
inline constexpr char kUnexpectedError[] =
    "Si è verificato un errore imprevisto: avviare di nuovo TervaneUpdater e, se l'errore "
    "si ripete, rivolgersi all'assistenza.";

// In place of a server's message that holds the database password.
inline constexpr char kMessageWithSecret[] =
    "errore del server (il messaggio non viene mostrato perché contiene la password del "
    "database)";

// The lines of the run's log file.
inline constexpr char kLogStart[] = "Avvio di TervaneUpdater ";
// The start line reads kLogStart, the version, then kLogRunId and the run's id, kLogUser and
// kLogComputer; kLogRunId opens a parenthesis it does not close.
inline constexpr char kLogRunId[] = " (esecuzione ";
inline constexpr char kLogUser[] = ", utente ";
inline constexpr char kLogComputer[] = ", computer ";
inline constexpr char kLogDatabase[] = "Database degli aggiornamenti: ";
// The step an error line belongs to.
inline constexpr char kStepStart[] = "avvio";
// Each step name is a lower-case phrase naming where an error line belongs.
inline constexpr char kStepLogRecord[] = "registrazione dell'avvio nel database";
inline constexpr char kStepCheck[] = "controllo degli aggiornamenti";
inline constexpr char kStepUpdate[] = "aggiornamento";
inline constexpr char kStepInstallation[] = "ricerca dell'installazione";
// The run's last line, then how it ended.
inline constexpr char kLogEnd[] = "Fine di TervaneUpdater: ";
// Each way a run ends is a lower-case phrase that reads after kLogEnd.
inline constexpr char kLogEndedWithoutUpdate[] = "chiuso senza aggiornare";
inline constexpr char kLogEndedNoReleaseRow[] =
    "nessun aggiornamento previsto (record non trovato)";
inline constexpr char kLogEndedUpToDate[] = "Tervane già aggiornato";
inline constexpr char kLogEndedAlreadyRunning[] = "un altro TervaneUpdater è in esecuzione";
inline constexpr char kLogInstallation[] = "Installazione di Tervane: ";
// Ends in ", " so the program's own release follows.
inline constexpr char kLogReleaseOfProgram[] =
    "Nessun registro della versione installata: vale la versione del programma, ";
// Ends in ": " so the reason follows, e.g. kRecordMalformed.
inline constexpr char kLogRecordUnusable[] =
    "Il registro della versione installata (TervaneUpdater.release) non è usabile: ";
inline constexpr char kRecordMalformed[] = "il contenuto non è una versione";
// Reasons for the verified-release record; kCannotWriteVerifiedRecord ends in a space for the
// path.
inline constexpr char kNoVerifiedRecordFolder[] =
    "nessuna cartella delle impostazioni dell'utente per la versione verificata";
inline constexpr char kCannotWriteVerifiedRecord[] =
    "impossibile scrivere la versione verificata in ";
inline constexpr char kLogVerifiedRecordUnusable[] =
    "Il registro della versione verificata non è usabile, le versioni più vecchie non sono "
    "escluse: ";
inline constexpr char kLogNoInstallation[] = "Installazione di Tervane non trovata";
inline constexpr char kLogFailed[] = "Errore";
// "Versione disponibile: X, installata: Y", with kLogInstalledRelease coming second.
inline constexpr char kLogReleaseRow[] = "Versione disponibile: ";
inline constexpr char kLogInstalledRelease[] = ", installata: ";
inline constexpr char kLogDownload[] = "Download di ";
// Then the size, kLogBytes, and the hex digest: "Scaricato aggiorna.zip: 1234 byte, SHA-256 "
// followed by the digest.
inline constexpr char kLogDownloaded[] = "Scaricato aggiorna.zip: ";
inline constexpr char kLogBytes[] = " byte, SHA-256 ";
// "3 file modificati su 300: 4,2 MB da scaricare invece di 157 MB".
inline constexpr char kChangedFilesOf[] = " file modificati su ";
// Both begin with a space, so the counts and sizes go before them.
inline constexpr char kToFetch[] = " da scaricare invece di ";
inline constexpr char kLogWholeDownload[] = "Download dell'intero archivio: ";
inline constexpr char kLogChangedItem[] = "Modificato: ";
inline constexpr char kLogPartsFetched[] = "Scaricati in parte: ";
// Begins with a space and ends in ", risparmiati ", so a byte count goes before it and the bytes
// saved after it.
inline constexpr char kLogBytesSaved[] = " byte, risparmiati ";
// Why a release fetched in part is downloaded whole after all (log only).
inline constexpr char kNoItemList[] = "elenco dei file non disponibile: ";
inline constexpr char kPartsRefused[] = "il server non invia parti dell'archivio";
inline constexpr char kPartsMismatched[] = "il server invia parti diverse da quelle chieste";
inline constexpr char kNoArchiveValidator[] = "il server non indica la versione dell'archivio";
inline constexpr char kOtherArchiveSize[] = "l'archivio sul server ha un'altra dimensione";
inline constexpr char kWholeArchiveSent[] = "il server ha inviato l'intero archivio";
inline constexpr char kDirectoryUnusable[] = "la directory dell'archivio non è utilizzabile: ";
inline constexpr char kListNotTheDirectory[] = "elenco dei file diverso dalla directory";
inline constexpr char kTooManyChanges[] = "da scaricare quasi tutto l'archivio";
inline constexpr char kLogSignatureVerified[] = "Firma del manifesto verificata";
// The log line when the settings hold no public key, so no signature was checked.
inline constexpr char kLogSignatureNotChecked[] =
    "Firma non controllata: nessuna chiave pubblica nelle impostazioni";
inline constexpr char kLogDownloadSetAside[] =
    "La cartella download non era di TervaneUpdater: spostata in download/scartata-N";
// Both name folders relative to the installation, download and download/staging.
inline constexpr char kLogStaged[] = "Versione preparata in download/staging";
inline constexpr char kLogTervaneEnded[] = "Tervane terminato per la sostituzione dei file";
inline constexpr char kLogSwapped[] = "File sostituiti: ";
inline constexpr char kLogStarted[] = "Tervane avviato: ";
inline constexpr char kLogNotStarted[] = "Tervane non avviato: programma non trovato: ";
// Ends in ": " so what is left running follows.
inline constexpr char kLogLeftRunning[] =
    "Tervane non avviato di nuovo: è in esecuzione e non è stato chiuso: ";
// What the user answered to the reader's questions while the release was
// staged: the item failure question, and each password request (whether a
// password was typed, never the password).
inline constexpr char kLogItemFailedCause[] = "\" non può essere estratto: ";
// kLogItemFailedCause begins with a closing quote, so the line before it opened one around the
// item's name; the answer follows kLogAnswer.
inline constexpr char kLogAnswer[] = "; risposta: ";
// Opens a quote for the item's name. kLogPasswordAgain begins with a space, and one of the three
// answers follows. No text here holds the password itself.
inline constexpr char kLogPasswordFor[] = "Password per \"";
inline constexpr char kLogPasswordAgain[] = " (la precedente era errata)";
inline constexpr char kLogPasswordGiven[] = "inserita";
inline constexpr char kLogPasswordNotGiven[] = "non inserita";
inline constexpr char kLogPasswordNotAsked[] =
    "non chiesta, perché una richiesta precedente è stata annullata";
// What the rollback of a failed or interrupted swap did: how many files
// goes between the two parts, their names follow.
inline constexpr char kLogPutBack[] = "Ripristino: ";
// The count goes between kLogPutBack and this, and the names follow: "Ripristino: 3 file rimessi
// come prima dell'aggiornamento: a, b, c".
inline constexpr char kLogPutBackFiles[] = " file rimessi come prima dell'aggiornamento: ";
inline constexpr char kLogNotPutBack[] = "Ripristino non riuscito per ";
// Same shape for the files not put back: "Ripristino non riuscito per 2 file: " followed by their
// names.
inline constexpr char kLogNotPutBackFiles[] = " file: ";
inline constexpr char kLogOutcome[] = "Esito: ";
// Ends in ", versione " so the installed release follows after kLogOutcome.
inline constexpr char kLogUpdated[] = "aggiornamento effettuato, versione ";

// The `cliente` of every log row, whatever the client code.
inline constexpr char kLogCliente[] = "zel tervaneupdater1";

}  // namespace tervane::texts
