#include "ui_common/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace tavrin {

namespace {

// The catalogs that hold texts our windows show: the widgets and dialogs ("qtbase") and
// the web view's menus and messages ("qtwebengine").
constexpr const char* kCatalogs[] = {"qtbase", "qtwebengine"};

std::vector<std::unique_ptr<QTranslator>>& Installed() {
  static std::vector<std::unique_ptr<QTranslator>> installed;
  return installed;
}

}  // namespace

bool UseToolkitTranslations(const QString& code) {
  for (const auto& translator : Installed()) QCoreApplication::removeTranslator(translator.get());
  Installed().clear();
  if (code == QLatin1String("en")) return false;

  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool base_found = false;
  for (const char* catalog : kCatalogs) {
    auto translator = std::make_unique<QTranslator>();
    // Loading by locale tries the language with its usual region first ("pt" finds the
    // Brazilian catalog, the only Portuguese one Qt ships).
    if (!translator->load(QLocale(code), QLatin1String(catalog), QStringLiteral("_"), folder)) continue;
    if (catalog == kCatalogs[0]) base_found = true;
    QCoreApplication::installTranslator(translator.get());
    Installed().push_back(std::move(translator));
  }
  return base_found;
}

}  // namespace tavrin
