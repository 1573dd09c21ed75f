// The options dialog's 40 x 25 brand-mark preview. The view gets a short HTML text
// without a base address of the file system, so it could load no local picture; the
// picture comes through a scheme of ours instead,
//   tavrin-brand:/home/ann/site/mark.gif
// whose handler serves picture files (by their extension) and nothing else.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineView;

namespace tavrin {

inline constexpr char kBrandScheme[] = "tavrin-brand";

// Registers the scheme with Qt WebEngine. REQUIRES: called before the QApplication is
// made. Calling it again does nothing.
void RegisterBrandScheme();

// The address under which the handler serves the picture at `path`.
QUrl BrandPictureUrl(const QString& path);

// The page that shows the picture at `path` (trimmed) at 40 x 25 without margins. The
// address is percent-encoded, so no path can break out of the attribute.
QString BrandPreviewHtml(const QString& path);

// Serves the picture files named by tavrin-brand addresses; any other file, and a file
// that cannot be read, fails as "not found".
class BrandSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit BrandSchemeHandler(QObject* parent = nullptr) : QWebEngineUrlSchemeHandler(parent) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Prepares `view` as the preview (white, no scroll bars, no text selection, no
// history) and installs the handler on its profile when that has none.
void SetUpBrandPreview(QWebEngineView* view);

// ShowBrandPreview: shows the picture at `path` in a view set up as above.
void ShowBrandPreview(QWebEngineView* view, const QString& path);

}  // namespace tavrin
