// The UI language index: 0 English, 1 German. One process-wide value, read by
// MessageText and by ResetProject, set at start-up and by the Language menu.
#pragma once

namespace tavrin {

constexpr int kEnglish = 0;
constexpr int kGerman = 1;

int UiLanguage();
// Values other than 0 and 1 are taken as English.
void SetUiLanguage(int index);

// The ISO 639-1 code of the UI language ("en" or "de"), for the toolkit's own texts.
const char* UiLanguageCode();

}  // namespace tavrin
