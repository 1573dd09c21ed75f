// The catalog's messages by name. Each value is the message's number in the catalog
// (src/i18n/message_catalog.cc); a number never changes meaning, so a new message gets
// a new number. A comment gives the English text where the name alone could mislead.
#pragma once

namespace tavrin {

enum class Msg : int {
  kNone = 0,  // no message; the catalog has no text for it

  kOutputLanguageNames = 3,  // the ten languages of the output, one per line
  kRestrictionsIntro = 4,
  kWizardDone = 5,  // "You have successfully created a Tavrin-project ..."
  kWindowAppearanceIntro = 6,
  kBarsIntro = 7,
  kBrandingIntro = 8,
  kStartPasswordIntro = 9,
  kExpiryDateIntro = 10,
  kOutputLanguageIntro = 11,
  kStartFileIntro = 12,
  kWizardIntro = 13,
  kWizardCancelHint = 14,
  kWizardNavigationHint = 15,
  kWizardHelpHint = 16,

  kFatalError = 17,  // "During the execution of Tavrin an error occurred: ..." (%s: version, point, message)
  kBrandingFileMissing = 19,
  kStartFileMissing = 20,
  kOverwriteQuestion = 21,  // "File '%s' already exists. ..."
  kSupportAddress = 23,
  kDisableSaveImage = 24,
  kCancel = 25,
  kExpiryDate = 26,
  kCurrentFileLabel = 27,
  kAsBlankTemplate = 28,
  kExecute = 29,
  kOutputFile = 30,
  kCreateOutputFile = 31,
  kExit = 32,
  kNotAProject = 33,
  kEnterEndPasswordFirst = 34,
  kEnterStartPasswordFirst = 35,
  kChooseOutputType = 36,
  kChooseOutputFile = 37,
  kChooseOutputFileFirst = 38,
  kChooseBrandingFileFirst = 39,
  kChooseStartFileFirst = 40,
  kBrandingLabel = 41,
  kWidthLabel = 42,
  kInfoTab = 43,  // the about box's tab caption
  kCopyrightNotice = 44,
  kProjectNotSaved = 45,
  kProjectNotLoaded = 46,
  kFileNotFound = 47,  // a caption: "File not found"
  kExpiresFromLabel = 48,
  kFileList = 49,
  kOutputAccessDenied = 50,
  kGermany = 51,
  kOutputNotCreated = 52,
  kOutputNotFound = 53,
  kOutputInUse = 54,
  kNewerProjectVersion = 55,
  kNamedFileNotFound = 56,  // "File '%s' could not be found."
  kDiskWriteProtected = 57,
  kDiskFull = 58,
  kProjectNotFound = 59,
  kViewerNeededForOutputs = 60,  // "This file is necessary to run '.TVX' files."
  kViewerNeededForHelp = 61,
  kDisablePrint = 63,
  kEmail = 64,
  kRestrictions = 65,
  kEndPassword = 66,
  kCreate = 67,
  kFiles = 68,
  kDisableExternalLinks = 69,
  kExtraCloseButton = 70,
  kErrorLabel = 72,
  kWindow = 73,
  kFixedWindowBorder = 74,
  kFinished = 75,
  kForLinux = 76,  // the platform, shown in the about box
  kImageFiles = 77,
  kOutputSizeLabel = 78,
  kCongratulations = 79,
  kHelp = 80,
  kHelpNotAvailable = 81,
  kHelpFileName = 82,  // "HELP.TVX" / "HILFE.TVX"
  kHeightLabel = 83,
  kHomePageAddress = 84,
  kInfo = 87,  // the about box's title
  kDisableCopy = 88,
  kExecutableOutputType = 89,
  kBars = 90,
  kMaximizedWindow = 91,
  kShowMenuBar = 92,
  kWithWindowBorder = 93,
  kWithWizard = 94,
  kSaveProjectQuestion = 95,
  kShowNavigationBar = 97,
  kNew = 98,
  kNewProject = 99,  // "New project ..."
  kDataOnlyOutputType = 100,
  kOpen = 101,
  kOk = 102,
  kOptions = 104,
  kPasswordProtection = 105,
  kProject = 106,
  kProjectOptions = 107,
  kProjectWizard = 108,
  kInvalidDrive = 113,
  kSave = 115,
  kSaveAs = 116,
  kSpecialSize = 117,
  kLanguage = 118,
  kStartAndOutputFile = 119,
  kStartFile = 120,
  kStartPassword = 121,
  kStartPage = 122,
  kShowStatusBar = 123,
  kDisableFindOnPage = 124,
  kDisableKeyCombinations = 125,
  kAbout = 126,
  kUntitled = 128,
  kViewerPreview = 129,
  kForward = 131,
  kHomePage = 133,  // the menu entry "Tavrin Home Page"
  kProjects = 134,
  kBrowse = 135,
  kViewerNotFound = 137,
  kWelcome = 138,
  kStandardWindow = 139,  // "Windows-standard": the window size the desktop chooses
  kBack = 140,
  kFullTextSearch = 141,
  kActivate = 142,
  kTargetFrame = 143,
  kFullTextSearchIntro = 144,
  kTargetFrameIntro = 145,
  kAddFileExtension = 146,
  kFileTypes = 147,
  kFileTypesIntro = 148,
  kAlwaysPackedTypes = 149,  // "Files with the extensions HTM, HTML, ... are added automatically"
  kChooseFileTypes = 150,
  kAdd = 151,
  kRemove = 152,
  kFileTypeListFull = 153,  // "The file-type-list is limited to 40 entries."
  kUiLanguageNames = 154,   // the program's own languages, one per line
  kDisablePrintScreenKey = 155,
  kOpenFilesWithoutAsking = 156,
  kShowLanguageMenu = 157,
  kLanguageMenuIntro = 158,
  kDisableFontSize = 159,
  kShowBranding = 160,
  kProjectNotReadyToBuild = 161,  // the unattended build of a project that lacks what a build needs
  kUnattendedUsage = 162,         // how Tavrin is started from a command line
  kNoProgramToOpen = 163,         // the desktop found no program for an address or a file
  kProgramNotStarted = 164,       // a program (the reader, an executable output) did not start
  kCannotOpenFromPreview = 180,   // a file or address clicked in the preview that the desktop could not open
  kPreviewStartsNoProgram = 181,  // a program clicked in the preview, which it does not start
};

// The message's number in the catalog.
constexpr int NumberOf(Msg message) { return static_cast<int>(message); }

}  // namespace tavrin
