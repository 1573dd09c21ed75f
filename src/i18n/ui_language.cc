/*
 * Keeps the UI language in one relaxed atomic, so any thread reads it without a lock;
 * UiLanguageCode derives its code from it.
 */
#include "i18n/ui_language.h"

#include <atomic>

namespace tavrin {

namespace {
std::atomic<int> g_ui_language{kEnglish};
}

int UiLanguage() { return g_ui_language.load(std::memory_order_relaxed); }

void SetUiLanguage(int index) { g_ui_language.store(index == kGerman ? kGerman : kEnglish, std::memory_order_relaxed); }

const char* UiLanguageCode() { return UiLanguage() == kGerman ? "de" : "en"; }

}  // namespace tavrin
