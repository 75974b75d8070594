// The browser of help pages: a text browser that shows local HTML files. A page that
// cannot be read, or that the form refused, gets a page of the browser's own. Links go
// to the form, which decides whether to follow them.

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

QString OwnPage(const QString& heading, const QString& detail) {
  return QStringLiteral("<html><body><h2>%1</h2><p>%2</p></body></html>")
      .arg(heading.toHtmlEscaped(), detail.toHtmlEscaped());
}

class WebBrowserBinding : public ControlBinding {
 public:
  WebBrowserBinding(WebBrowser& browser, QWidget& parent, BindingHost& host)
      : ControlBinding(browser, new QTextBrowser(&parent), host), Browser_(browser) {
    Viewer().setOpenLinks(false);
    connect(&Viewer(), &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
      const std::string target = ToCore(Viewer().source().resolved(link).toString());
      Act([this, target] {
        if (Browser_.BeforeNavigate) Browser_.BeforeNavigate(target);
      });
    });
  }

 private:
  QTextBrowser& Viewer() const { return *static_cast<QTextBrowser*>(Widget()); }

  void ShowContent(Changes) override {
    if (ShownLocation_ == Browser_.LocationURL() && ShownRefused_ == Browser_.Refused()) return;
    ShownLocation_ = Browser_.LocationURL();
    ShownRefused_ = Browser_.Refused();
    const QString location = ToQt(ShownLocation_);
    if (ShownRefused_) {
      Viewer().setHtml(OwnPage(QStringLiteral("This page is not shown"),
                               QStringLiteral("Only the pages of the help folder can be shown here: ") + location));
      return;
    }
    const QUrl url(location);
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
      Viewer().setHtml(OwnPage(QStringLiteral("The page cannot be found"),
                               QStringLiteral("There is no file at ") + location));
      return;
    }
    Viewer().setSource(url);
  }

  WebBrowser& Browser_;
  std::string ShownLocation_;
  bool ShownRefused_ = false;
};

}  // namespace

std::unique_ptr<ControlBinding> BindWebBrowser(WebBrowser& browser, QWidget& parent, BindingHost& host) {
  return std::make_unique<WebBrowserBinding>(browser, parent, host);
}

}  // namespace pentavore
