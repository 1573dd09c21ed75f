/*
 * Holds the reader's interface texts and language names as compile-time tables, with one column
 * per language in a fixed index order. ViewerTextIn, ViewerLanguageNames and ViewerLanguageCode
 * index these tables directly. Each of them first maps any language index outside the known range
 * to 0, which is English. Static assertions check that the text rows sit exactly in the order of
 * the ViewerText enum. They also check that the page-size limit matches the size the PageTooLarge
 * texts state. As a result, a key or limit change that is not matched in the tables stops the
 * build.
 */
#include "reader/viewer_texts.h"

#include <array>
#include <iterator>

#include "platform/text.h"
#include "reader/entry_limits.h"

namespace tavrin {

namespace {

// One text per language, in index order: English, German, Spanish, Italian, French,
// Dutch, Esperanto, Portuguese (as written in Portugal), Afrikaans, Swedish.
using Translations = std::array<std::string_view, kViewerLanguageCount>;

// One table row. Lookups never read the key; it is there only so that RowsFollowTheKeys can prove
// each row sits at its enum value's index.
struct TextRow {
  // Must equal the row's index in kTexts. The static_assert below checks this.
  ViewerText key;
  // Indexed by language number, so every row must list the languages in the same order. Some texts
  // hold "%s", which the caller fills in.
  Translations texts;
};

// PageTooLarge names the limit in words.
static_assert(kMaxPageSize == uint64_t{64} * 1024 * 1024, "the texts of PageTooLarge say 64 MiB");

// French puts a no-break space before ":" and "?", so the sign never starts a line.
#define NBSP "\u00a0"

// One row per key, in the order of the enum.
constexpr TextRow kTexts[] = {
    {ViewerText::MenuFile,
     {"File", "Datei", "Archivo", "File", "Fichier", "Bestand", "Dosiero", "Ficheiro", "Lêer", "Arkiv"}},
    {ViewerText::MenuView,
     {"View", "Ansicht", "Ver", "Visualizza", "Affichage", "Beeld", "Vido", "Ver", "Aansig", "Visa"}},
    {ViewerText::MenuGo, {"Go", "Gehe zu", "Ir", "Vai", "Aller à", "Ga", "Iri", "Ir", "Gaan", "Gå"}},
    {ViewerText::MenuLanguage,
     {"Language", "Sprache", "Idioma", "Lingua", "Langue", "Taal", "Lingvo", "Idioma", "Taal", "Språk"}},
    {ViewerText::MenuHelp, {"Help", "Hilfe", "Ayuda", "Guida", "Aide", "Help", "Helpo", "Ajuda", "Hulp", "Hjälp"}},
    {ViewerText::ActionPrint,
     {"Print…", "Drucken…", "Imprimir…", "Stampa…", "Imprimer…", "Afdrukken…", "Presi…", "Imprimir…", "Druk…",
      "Skriv ut…"}},
    {ViewerText::ActionExit,
     {"Exit", "Beenden", "Salir", "Esci", "Quitter", "Afsluiten", "Eliri", "Sair", "Verlaat", "Avsluta"}},
    {ViewerText::ActionBack,
     {"Back", "Zurück", "Atrás", "Indietro", "Précédent", "Terug", "Reen", "Retroceder", "Terug", "Bakåt"}},
    {ViewerText::ActionForward,
     {"Forward", "Vorwärts", "Adelante", "Avanti", "Suivant", "Vooruit", "Antaŭen", "Avançar", "Vorentoe", "Framåt"}},
    {ViewerText::ActionHome,
     {"Home", "Startseite", "Inicio", "Pagina iniziale", "Accueil", "Startpagina", "Komenca paĝo", "Página inicial",
      "Tuisblad", "Startsida"}},
    {ViewerText::ActionFindInPage,
     {"Find on This Page…", "Auf dieser Seite suchen…", "Buscar en esta página…", "Trova in questa pagina…",
      "Rechercher dans cette page…", "Zoeken op deze pagina…", "Serĉi en ĉi tiu paĝo…", "Localizar nesta página…",
      "Soek op hierdie bladsy…", "Sök på den här sidan…"}},
    {ViewerText::ActionSearch,
     {"Search All Pages…", "Alle Seiten durchsuchen…", "Buscar en todas las páginas…", "Cerca in tutte le pagine…",
      "Rechercher dans toutes les pages…", "Alle pagina's doorzoeken…", "Serĉi en ĉiuj paĝoj…",
      "Pesquisar em todas as páginas…", "Deursoek alle bladsye…", "Sök på alla sidor…"}},
    {ViewerText::ActionZoomIn,
     {"Zoom In", "Vergrößern", "Ampliar", "Ingrandisci", "Zoom avant", "Inzoomen", "Zomi", "Ampliar", "Zoem in",
      "Zooma in"}},
    {ViewerText::ActionZoomOut,
     {"Zoom Out", "Verkleinern", "Reducir", "Riduci", "Zoom arrière", "Uitzoomen", "Malzomi", "Reduzir", "Zoem uit",
      "Zooma ut"}},
    {ViewerText::ActionZoomReset,
     {"Actual Size", "Originalgröße", "Tamaño original", "Dimensione originale", "Taille réelle", "Ware grootte",
      "Originala grando", "Tamanho original", "Werklike grootte", "Verklig storlek"}},
    {ViewerText::ActionCopy,
     {"Copy", "Kopieren", "Copiar", "Copia", "Copier", "Kopiëren", "Kopii", "Copiar", "Kopieer", "Kopiera"}},
    {ViewerText::ActionSelectAll,
     {"Select All", "Alles auswählen", "Seleccionar todo", "Seleziona tutto", "Tout sélectionner", "Alles selecteren",
      "Elekti ĉion", "Selecionar tudo", "Kies alles", "Markera allt"}},
    {ViewerText::ActionSaveImage,
     {"Save image as…", "Bild speichern unter…", "Guardar imagen como…", "Salva immagine con nome…",
      "Enregistrer l’image sous…", "Afbeelding opslaan als…", "Konservi bildon kiel…", "Guardar imagem como…",
      "Stoor prent as…", "Spara bild som…"}},
    {ViewerText::ActionAbout,
     {"About", "Über", "Acerca de", "Informazioni", "À propos", "Over", "Pri", "Acerca de", "Oor", "Om"}},
    {ViewerText::ActionClose,
     {"Close", "Schließen", "Cerrar", "Chiudi", "Fermer", "Sluiten", "Fermi", "Fechar", "Maak toe", "Stäng"}},
    {ViewerText::SearchPlaceholder,
     {"Search all pages…", "Alle Seiten durchsuchen…", "Buscar en todas las páginas…", "Cerca in tutte le pagine…",
      "Rechercher dans toutes les pages…", "Alle pagina's doorzoeken…", "Serĉi en ĉiuj paĝoj…",
      "Pesquisar em todas as páginas…", "Deursoek alle bladsye…", "Sök på alla sidor…"}},
    {ViewerText::SearchNoHits,
     {"No page contains these words.", "Keine Seite enthält diese Wörter.", "Ninguna página contiene estas palabras.",
      "Nessuna pagina contiene queste parole.", "Aucune page ne contient ces mots.",
      "Geen enkele pagina bevat deze woorden.", "Neniu paĝo enhavas ĉi tiujn vortojn.",
      "Nenhuma página contém estas palavras.", "Geen bladsy bevat hierdie woorde nie.",
      "Ingen sida innehåller de här orden."}},
    {ViewerText::SearchResultsTitle,
     {"Search Results", "Suchergebnisse", "Resultados de la búsqueda", "Risultati della ricerca",
      "Résultats de la recherche", "Zoekresultaten", "Serĉrezultoj", "Resultados da pesquisa", "Soekresultate",
      "Sökresultat"}},
    {ViewerText::SearchRunning,
     {"Searching…", "Suche läuft…", "Buscando…", "Ricerca in corso…", "Recherche en cours…", "Bezig met zoeken…",
      "Serĉante…", "A pesquisar…", "Besig om te soek…", "Söker…"}},
    {ViewerText::FindPlaceholder,
     {"Find on this page", "Auf dieser Seite suchen", "Buscar en esta página", "Trova in questa pagina",
      "Rechercher dans cette page", "Zoeken op deze pagina", "Serĉi en ĉi tiu paĝo", "Localizar nesta página",
      "Soek op hierdie bladsy", "Sök på den här sidan"}},
    {ViewerText::PasswordTitle,
     {"Password", "Passwort", "Contraseña", "Password", "Mot de passe", "Wachtwoord", "Pasvorto", "Palavra-passe",
      "Wagwoord", "Lösenord"}},
    {ViewerText::PasswordPrompt,
     {"Please enter the password:", "Bitte geben Sie das Passwort ein:", "Introduzca la contraseña:",
      "Inserire la password:", "Veuillez saisir le mot de passe" NBSP ":",
      "Voer het wachtwoord in:", "Bonvolu enigi la pasvorton:", "Introduza a palavra-passe:",
      "Tik asseblief die wagwoord in:", "Ange lösenordet:"}},
    {ViewerText::PasswordWrong,
     {"The password is wrong. Tries left: %s.", "Das Passwort ist falsch. Verbleibende Versuche: %s.",
      "La contraseña no es correcta. Intentos restantes: %s.", "La password non è corretta. Tentativi rimasti: %s.",
      "Le mot de passe est incorrect. Essais restants" NBSP ": %s.",
      "Het wachtwoord is onjuist. Resterende pogingen: %s.", "La pasvorto estas malĝusta. Restantaj provoj: %s.",
      "A palavra-passe está incorreta. Tentativas restantes: %s.", "Die wagwoord is verkeerd. Oorblywende pogings: %s.",
      "Lösenordet är fel. Försök kvar: %s."}},
    {ViewerText::PasswordGiveUp,
     {"The password was wrong three times. The document will close.",
      "Das Passwort war dreimal falsch. Das Dokument wird geschlossen.",
      "La contraseña ha sido incorrecta tres veces. El documento se cerrará.",
      "La password è stata errata tre volte. Il documento verrà chiuso.",
      "Le mot de passe a été incorrect trois fois. Le document va se fermer.",
      "Het wachtwoord was drie keer onjuist. Het document wordt gesloten.",
      "La pasvorto estis malĝusta trifoje. La dokumento fermiĝos.",
      "A palavra-passe esteve incorreta três vezes. O documento vai ser fechado.",
      "Die wagwoord was drie keer verkeerd. Die dokument gaan nou toe.",
      "Lösenordet var fel tre gånger. Dokumentet stängs."}},
    {ViewerText::EndPasswordPrompt,
     {"Please enter the password to close the document:",
      "Bitte geben Sie das Passwort ein, um das Dokument zu schließen:",
      "Introduzca la contraseña para cerrar el documento:", "Inserire la password per chiudere il documento:",
      "Veuillez saisir le mot de passe pour fermer le document" NBSP ":",
      "Voer het wachtwoord in om het document te sluiten:", "Bonvolu enigi la pasvorton por fermi la dokumenton:",
      "Introduza a palavra-passe para fechar o documento:",
      "Tik asseblief die wagwoord in om die dokument toe te maak:", "Ange lösenordet för att stänga dokumentet:"}},
    {ViewerText::ExpiredTitle,
     {"Document Expired", "Dokument abgelaufen", "Documento caducado", "Documento scaduto", "Document expiré",
      "Document verlopen", "Dokumento eksvalidiĝis", "Documento expirado", "Dokument het verval",
      "Dokumentet har gått ut"}},
    {ViewerText::ExternalLinkBlocked,
     {"External links are disabled in this document.", "Externe Links sind in diesem Dokument gesperrt.",
      "Los enlaces externos están desactivados en este documento.",
      "I collegamenti esterni sono disattivati in questo documento.",
      "Les liens externes sont désactivés dans ce document.", "Externe koppelingen zijn in dit document uitgeschakeld.",
      "Eksteraj ligiloj estas malŝaltitaj en ĉi tiu dokumento.",
      "As ligações externas estão desativadas neste documento.",
      "Eksterne skakels is in hierdie dokument gedeaktiveer.", "Externa länkar är avstängda i det här dokumentet."}},
    {ViewerText::OpenExternalQuestion,
     {"Open %s with the program registered for it?", "%s mit dem dafür eingerichteten Programm öffnen?",
      "¿Abrir %s con el programa asociado?", "Aprire %s con il programma associato?",
      "Ouvrir %s avec le programme associé" NBSP "?", "%s openen met het bijbehorende programma?",
      "Ĉu malfermi %s per la programo registrita por ĝi?", "Abrir %s com o programa associado?",
      "Maak %s oop met die program wat daarvoor geregistreer is?",
      "Öppna %s med programmet som är registrerat för det?"}},
    {ViewerText::OpenFileQuestion,
     {"Open the file %s with the program registered for it?",
      "Die Datei %s mit dem dafür eingerichteten Programm öffnen?", "¿Abrir el archivo %s con el programa asociado?",
      "Aprire il file %s con il programma associato?", "Ouvrir le fichier %s avec le programme associé" NBSP "?",
      "Het bestand %s openen met het bijbehorende programma?",
      "Ĉu malfermi la dosieron %s per la programo registrita por ĝi?", "Abrir o ficheiro %s com o programa associado?",
      "Maak die lêer %s oop met die program wat daarvoor geregistreer is?",
      "Öppna filen %s med programmet som är registrerat för den?"}},
    {ViewerText::FileNotFound,
     {"The file %s could not be found.", "Die Datei %s wurde nicht gefunden.", "No se encontró el archivo %s.",
      "Impossibile trovare il file %s.", "Le fichier %s est introuvable.", "Het bestand %s is niet gevonden.",
      "La dosiero %s ne troviĝis.", "O ficheiro %s não foi encontrado.", "Die lêer %s kon nie gevind word nie.",
      "Filen %s kunde inte hittas."}},
    {ViewerText::NotAnOutput,
     {"%s is not a Tavrin document or is damaged.", "%s ist kein Tavrin-Dokument oder ist beschädigt.",
      "%s no es un documento de Tavrin o está dañado.", "%s non è un documento Tavrin o è danneggiato.",
      "%s n’est pas un document Tavrin ou est endommagé.", "%s is geen Tavrin-document of is beschadigd.",
      "%s ne estas Tavrin-dokumento aŭ estas difektita.", "%s não é um documento Tavrin ou está danificado.",
      "%s is nie 'n Tavrin-dokument nie of is beskadig.", "%s är inget Tavrin-dokument eller är skadat."}},
    {ViewerText::CannotOpen,
     {"%s could not be opened.", "%s konnte nicht geöffnet werden.", "No se pudo abrir %s.", "Impossibile aprire %s.",
      "Impossible d’ouvrir %s.", "%s kan niet worden geopend.", "Ne eblis malfermi %s.", "Não foi possível abrir %s.",
      "%s kon nie oopgemaak word nie.", "%s kunde inte öppnas."}},
    {ViewerText::PageNotFound,
     {"This page is not part of the document.", "Diese Seite gehört nicht zum Dokument.",
      "Esta página no forma parte del documento.", "Questa pagina non fa parte del documento.",
      "Cette page ne fait pas partie du document.", "Deze pagina hoort niet bij het document.",
      "Ĉi tiu paĝo ne apartenas al la dokumento.", "Esta página não faz parte do documento.",
      "Hierdie bladsy is nie deel van die dokument nie.", "Den här sidan ingår inte i dokumentet."}},
    {ViewerText::PageTooLarge,
     {"The page %s is too large to show: a page may hold at most 64 MiB.",
      "Die Seite %s ist zu groß, um angezeigt zu werden: Eine Seite darf höchstens 64 MiB umfassen.",
      "La página %s es demasiado grande para mostrarla: una página puede ocupar como máximo 64 MiB.",
      "La pagina %s è troppo grande per essere visualizzata: una pagina può occupare al massimo 64 MiB.",
      "La page %s est trop volumineuse pour être affichée" NBSP ": une page ne peut pas dépasser 64" NBSP "Mio.",
      "De pagina %s is te groot om weer te geven: een pagina mag hoogstens 64 MiB groot zijn.",
      "La paĝo %s estas tro granda por esti montrata: paĝo rajtas okupi maksimume 64 MiB.",
      "A página %s é demasiado grande para ser apresentada: uma página pode ocupar no máximo 64 MiB.",
      "Die bladsy %s is te groot om gewys te word: 'n bladsy mag hoogstens 64 MiB groot wees.",
      "Sidan %s är för stor för att visas: en sida får vara högst 64 MiB."}},
    {ViewerText::NotAPage,
     {"%s is a file of the document, not a page: it opens from its link in the desktop's program.",
      "%s ist eine Datei des Dokuments, keine Seite: Sie wird über ihren Link im Programm des Desktops geöffnet.",
      "%s es un archivo del documento, no una página: se abre desde su enlace con el programa del escritorio.",
      "%s è un file del documento, non una pagina: si apre dal suo collegamento con il programma del desktop.",
      "%s est un fichier du document, pas une page" NBSP ": il s’ouvre depuis son lien dans le programme du bureau.",
      "%s is een bestand van het document, geen pagina: het opent via zijn koppeling in het programma van het bureaublad.",
      "%s estas dosiero de la dokumento, ne paĝo: ĝi malfermiĝas per sia ligilo en la programo de la labortablo.",
      "%s é um ficheiro do documento, não uma página: abre-se a partir da sua ligação no programa do ambiente de trabalho.",
      "%s is 'n lêer van die dokument, nie 'n bladsy nie: dit maak oop vanaf sy skakel in die werkskerm se program.",
      "%s är en fil i dokumentet, inte en sida: den öppnas från sin länk i skrivbordets program."}},
    {ViewerText::NoProgramToOpen,
     {"The desktop has no program that could open %s.", "Der Desktop hat kein Programm, das %s öffnen könnte.",
      "El escritorio no tiene ningún programa que pueda abrir %s.",
      "Il desktop non ha alcun programma in grado di aprire %s.", "Le bureau n’a aucun programme capable d’ouvrir %s.",
      "Het bureaublad heeft geen programma dat %s kan openen.",
      "La labortablo havas neniun programon, kiu povus malfermi %s.",
      "O ambiente de trabalho não tem nenhum programa capaz de abrir %s.",
      "Die werkskerm het geen program wat %s kan oopmaak nie.", "Skrivbordet har inget program som kan öppna %s."}},
    {ViewerText::PrintDisabled,
     {"Printing is disabled in this document.", "Drucken ist in diesem Dokument gesperrt.",
      "La impresión está desactivada en este documento.", "La stampa è disattivata in questo documento.",
      "L’impression est désactivée dans ce document.", "Afdrukken is in dit document uitgeschakeld.",
      "Presado estas malŝaltita en ĉi tiu dokumento.", "A impressão está desativada neste documento.",
      "Druk is in hierdie dokument gedeaktiveer.", "Utskrift är avstängd i det här dokumentet."}},
    {ViewerText::CopyDisabled,
     {"Copying is disabled in this document.", "Kopieren ist in diesem Dokument gesperrt.",
      "La copia está desactivada en este documento.", "La copia è disattivata in questo documento.",
      "La copie est désactivée dans ce document.", "Kopiëren is in dit document uitgeschakeld.",
      "Kopiado estas malŝaltita en ĉi tiu dokumento.", "A cópia está desativada neste documento.",
      "Kopiëring is in hierdie dokument gedeaktiveer.", "Kopiering är avstängd i det här dokumentet."}},
    {ViewerText::SaveImageDisabled,
     {"Saving images is disabled in this document.", "Das Speichern von Bildern ist in diesem Dokument gesperrt.",
      "Guardar imágenes está desactivado en este documento.",
      "Il salvataggio delle immagini è disattivato in questo documento.",
      "L’enregistrement des images est désactivé dans ce document.",
      "Afbeeldingen opslaan is in dit document uitgeschakeld.",
      "Konservado de bildoj estas malŝaltita en ĉi tiu dokumento.", "Guardar imagens está desativado neste documento.",
      "Die stoor van prente is in hierdie dokument gedeaktiveer.",
      "Att spara bilder är avstängt i det här dokumentet."}},
    {ViewerText::SaveImageFailed,
     {"The image could not be saved as %s.", "Das Bild konnte nicht als %s gespeichert werden.",
      "No se pudo guardar la imagen como %s.", "Impossibile salvare l’immagine come %s.",
      "L’image n’a pas pu être enregistrée sous %s.", "De afbeelding kon niet worden opgeslagen als %s.",
      "La bildo ne povis esti konservita kiel %s.", "Não foi possível guardar a imagem como %s.",
      "Die prent kon nie as %s gestoor word nie.", "Bilden kunde inte sparas som %s."}},
    {ViewerText::StatusReady,
     {"Ready", "Bereit", "Listo", "Pronto", "Prêt", "Gereed", "Preta", "Pronto", "Gereed", "Klar"}},
    {ViewerText::AboutText,
     {"Tavrin reader %s", "Tavrin-Betrachter %s", "Lector de Tavrin %s", "Lettore Tavrin %s", "Lecteur Tavrin %s",
      "Tavrin-lezer %s", "Tavrin-legilo %s", "Leitor Tavrin %s", "Tavrin-leser %s", "Tavrin-läsare %s"}},
    {ViewerText::DocumentCode,
     {"Document code: %s", "Dokumentkennung: %s", "Código del documento: %s", "Codice del documento: %s",
      "Code du document" NBSP ": %s", "Documentcode: %s", "Kodo de la dokumento: %s", "Código do documento: %s",
      "Dokumentkode: %s", "Dokumentkod: %s"}},
    {ViewerText::SearchButton,
     {"Search", "Suchen", "Buscar", "Cerca", "Rechercher", "Zoeken", "Serĉi", "Pesquisar", "Soek", "Sök"}},
    {ViewerText::SearchMoreResults,
     {"More results", "Weitere Ergebnisse", "Más resultados", "Altri risultati", "Plus de résultats", "Meer resultaten",
      "Pliaj rezultoj", "Mais resultados", "Meer resultate", "Fler resultat"}},
    {ViewerText::PasswordButton,
     {"Open", "Öffnen", "Abrir", "Apri", "Ouvrir", "Openen", "Malfermi", "Abrir", "Maak oop", "Öppna"}},
    {ViewerText::RestrictionsNotEnforced,
     {"The author of this document asks that its pages not be copied, printed or captured. A web browser cannot "
      "prevent this.",
      "Der Autor dieses Dokuments bittet darum, seine Seiten nicht zu kopieren, zu drucken oder aufzunehmen. Ein "
      "Webbrowser kann das nicht verhindern.",
      "El autor de este documento pide que sus páginas no se copien, impriman ni capturen. Un navegador web no puede "
      "impedirlo.",
      "L’autore di questo documento chiede di non copiare, stampare o catturare le sue pagine. Un browser web non può "
      "impedirlo.",
      "L’auteur de ce document demande que ses pages ne soient ni copiées, ni imprimées, ni capturées. Un navigateur "
      "web ne peut pas l’empêcher.",
      "De auteur van dit document vraagt de pagina's niet te kopiëren, af te drukken of vast te leggen. Een webbrowser "
      "kan dat niet verhinderen.",
      "La aŭtoro de ĉi tiu dokumento petas ne kopii, presi aŭ kapti ĝiajn paĝojn. Retumilo ne povas malhelpi tion.",
      "O autor deste documento pede que as suas páginas não sejam copiadas, impressas nem capturadas. Um navegador "
      "web não o pode impedir.",
      "Die outeur van hierdie dokument vra dat die bladsye nie gekopieer, gedruk of vasgelê word nie. 'n Webblaaier "
      "kan dit nie verhoed nie.",
      "Dokumentets författare ber att sidorna inte kopieras, skrivs ut eller fångas. En webbläsare kan inte förhindra "
      "det."}},
    {ViewerText::SearchIndexBuilding,
     {"Building the search index…", "Der Suchindex wird erstellt…", "Creando el índice de búsqueda…",
      "Creazione dell’indice di ricerca…", "Création de l’index de recherche…", "Zoekindex wordt opgebouwd…",
      "Konstruante la serĉindekson…", "A criar o índice de pesquisa…", "Besig om die soekindeks te bou…",
      "Skapar sökindexet…"}},
    {ViewerText::SearchExpired,
     {"This document has expired: its pages can no longer be searched.",
      "Dieses Dokument ist abgelaufen: Seine Seiten können nicht mehr durchsucht werden.",
      "Este documento ha caducado: ya no se pueden buscar sus páginas.",
      "Questo documento è scaduto: non è più possibile cercare nelle sue pagine.",
      "Ce document a expiré" NBSP ": il n’est plus possible de rechercher dans ses pages.",
      "Dit document is verlopen: de pagina's kunnen niet meer worden doorzocht.",
      "Ĉi tiu dokumento eksvalidiĝis: oni ne plu povas serĉi en ĝiaj paĝoj.",
      "Este documento expirou: já não é possível pesquisar as suas páginas.",
      "Hierdie dokument het verval: sy bladsye kan nie meer deursoek word nie.",
      "Dokumentet har gått ut: det går inte längre att söka på dess sidor."}},
    {ViewerText::LauncherRefused,
     {"%s is a program, a script or a launcher. The reader never opens such a file, so that no document can start "
      "a program on this computer.",
      "%s ist ein Programm, ein Skript oder ein Starter. Der Betrachter öffnet solche Dateien nie, damit kein Dokument "
      "ein Programm auf diesem Computer starten kann.",
      "%s es un programa, un script o un lanzador. El lector nunca abre archivos así, para que ningún documento pueda "
      "iniciar un programa en este equipo.",
      "%s è un programma, uno script o un lanciatore. Il lettore non apre mai file di questo tipo, così nessun "
      "documento può avviare un programma su questo computer.",
      "%s est un programme, un script ou un lanceur. Le lecteur n’ouvre jamais un tel fichier, afin qu’aucun document "
      "ne puisse lancer de programme sur cet ordinateur.",
      "%s is een programma, een script of een starter. De lezer opent zulke bestanden nooit, zodat geen document een "
      "programma op deze computer kan starten.",
      "%s estas programo, skripto aŭ lanĉilo. La legilo neniam malfermas tian dosieron, por ke neniu dokumento povu "
      "lanĉi programon en ĉi tiu komputilo.",
      "%s é um programa, um script ou um iniciador. O leitor nunca abre ficheiros destes, para que nenhum documento "
      "possa iniciar um programa neste computador.",
      "%s is 'n program, 'n skrip of 'n lanseerder. Die leser maak nooit so 'n lêer oop nie, sodat geen dokument 'n "
      "program op hierdie rekenaar kan begin nie.",
      "%s är ett program, ett skript eller en startfil. Läsaren öppnar aldrig sådana filer, så att inget dokument kan "
      "starta ett program på den här datorn."}},
    {ViewerText::DialogsDropped,
     {"This page keeps opening messages; they are no longer shown.",
      "Diese Seite öffnet ständig Meldungen; sie werden nicht mehr angezeigt.",
      "Esta página abre mensajes sin cesar; ya no se muestran.",
      "Questa pagina continua ad aprire messaggi; non vengono più mostrati.",
      "Cette page ouvre sans cesse des messages. Ils ne sont plus affichés.",
      "Deze pagina blijft meldingen openen; ze worden niet meer getoond.",
      "Ĉi tiu paĝo senĉese malfermas mesaĝojn; ili ne plu estas montrataj.",
      "Esta página abre mensagens sem parar; já não são mostradas.",
      "Hierdie bladsy hou aan om boodskappe oop te maak; hulle word nie meer gewys nie.",
      "Den här sidan öppnar meddelanden hela tiden; de visas inte längre."}},
};

#undef NBSP

// The language names, one row per menu language; row i, entry j is language j's name
// in language i. English and German are the catalog's Msg::kOutputLanguageNames.
constexpr std::array<Translations, kViewerLanguageCount> kLanguageNames = {{
    {"English", "German", "Spanish", "Italian", "French", "Dutch", "Esperanto", "Portuguese", "Afrikaans", "Swedish"},
    {"Englisch", "Deutsch", "Spanisch", "Italienisch", "Französisch", "Niederländisch", "Esperanto", "Portugiesisch",
     "Afrikaans", "Schwedisch"},
    {"Inglés", "Alemán", "Español", "Italiano", "Francés", "Neerlandés", "Esperanto", "Portugués", "Afrikáans",
     "Sueco"},
    {"Inglese", "Tedesco", "Spagnolo", "Italiano", "Francese", "Olandese", "Esperanto", "Portoghese", "Afrikaans",
     "Svedese"},
    {"Anglais", "Allemand", "Espagnol", "Italien", "Français", "Néerlandais", "Espéranto", "Portugais", "Afrikaans",
     "Suédois"},
    {"Engels", "Duits", "Spaans", "Italiaans", "Frans", "Nederlands", "Esperanto", "Portugees", "Afrikaans", "Zweeds"},
    {"Angla", "Germana", "Hispana", "Itala", "Franca", "Nederlanda", "Esperanto", "Portugala", "Afrikansa", "Sveda"},
    {"Inglês", "Alemão", "Espanhol", "Italiano", "Francês", "Neerlandês", "Esperanto", "Português", "Africânder",
     "Sueco"},
    {"Engels", "Duits", "Spaans", "Italiaans", "Frans", "Nederlands", "Esperanto", "Portugees", "Afrikaans", "Sweeds"},
    {"Engelska", "Tyska", "Spanska", "Italienska", "Franska", "Nederländska", "Esperanto", "Portugisiska", "Afrikaans",
     "Svenska"},
}};

// Runs at compile time. The table must have exactly one row per key, and row i must carry the key
// whose value is i. This rules out a missing row, a doubled row and a reordered row.
constexpr bool RowsFollowTheKeys() {
  // A row count that differs from kViewerTextCount fails at once, before the loop. This also keeps
  // the loop from indexing past the table's end.
  if (std::size(kTexts) != static_cast<size_t>(kViewerTextCount)) return false;
  // For example, if two rows were swapped, the row at index i would carry key i+1, and the check
  // would fail at that index.
  for (int i = 0; i < kViewerTextCount; ++i) {
    if (static_cast<int>(kTexts[i].key) != i) return false;
  }
  return true;
}
// The lookup indexes the table by key; a missing, doubled or misplaced row stops the build.
static_assert(RowsFollowTheKeys());

// Any index outside 0 to kViewerLanguageCount-1 becomes 0, which is English. With this, callers
// can pass unchecked values, such as one read from settings, without going out of bounds.
int KnownLanguageOrEnglish(int language) { return language >= 0 && language < kViewerLanguageCount ? language : 0; }

}  // namespace

// The enum value is the row index, which the static_assert above guarantees. A value outside the
// table gives an empty string rather than reading past the end.
std::string ViewerTextIn(ViewerText key, int language) {
  int row = static_cast<int>(key);
  if (row < 0 || row >= kViewerTextCount) return {};
  // Copies the text out of the static table. The result does not depend on the table's storage and
  // can be changed freely, for example when its "%s" is filled in.
  return std::string(kTexts[row].texts[KnownLanguageOrEnglish(language)]);
}

// The row picks the language the names are written in, and position j names language j. For
// example, language 1 gives "Englisch" first and "Deutsch" second. So the j-th menu item always
// selects language j, whatever language the menu is shown in.
std::vector<std::string> ViewerLanguageNames(int language) {
  const Translations& names = kLanguageNames[KnownLanguageOrEnglish(language)];
  // Copies the whole row, so the vector has one entry per language, in index order.
  return {names.begin(), names.end()};
}

// Reads the settings field that holds the language. The trimmed text must be one or two digits and
// less than kViewerLanguageCount. For example, " 7 " gives 7, while "12", "-1" or "x" give 0.
// Since only digits are accepted, the result is never negative.
int ViewerLanguageOf(std::string_view sprache_auswahl) {
  std::string digits = Trim(sprache_auswahl);
  // Rejecting more than two digits keeps std::stoi away from long digit strings before the range
  // check.
  if (!IsDecimalDigits(digits) || digits.size() > 2) return 0;
  int value = std::stoi(digits);
  return value < kViewerLanguageCount ? value : 0;
}

// Gives the language's code in the same index order as the tables. Index 0 is "en", index 1 is
// "de", and so on. An unknown index gives "en" through the same fallback as the texts.
const char* ViewerLanguageCode(int language) {
  static constexpr const char* kCodes[kViewerLanguageCount] = {"en", "de", "es", "it", "fr",
                                                               "nl", "eo", "pt", "af", "sv"};
  // The lookup cannot go past the array's end, because the index is always kept inside the table's
  // range first.
  return kCodes[KnownLanguageOrEnglish(language)];
}

}  // namespace tavrin
