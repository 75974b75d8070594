#pragma once
// The view tests are Qt Test objects run one after the other by one main.

#include <QObject>
#include <QString>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/view/application.h"
#include "shell/view/form_window.h"

namespace pentavore {

// Every view test file registers its Qt Test object with PENTAVORE_VIEW_TESTS(Class);
// the main runs them in the order they were registered.
using ViewTestFactory = std::unique_ptr<QObject> (*)();
std::vector<ViewTestFactory>& ViewTestFactories();
struct ViewTestRegistration {
  explicit ViewTestRegistration(ViewTestFactory make) { ViewTestFactories().push_back(make); }
};
#define PENTAVORE_VIEW_TESTS(Class)                                                        \
  namespace {                                                                              \
  const ::pentavore::ViewTestRegistration Class##Registration{                             \
      [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); }};                 \
  }

// The Qt widget of type W that shows a control: its own widget, or the one inside it
// (a composite control holds its field beside its caption).
template <typename W>
W* WidgetOf(const FormWindow& window, const Control& control) {
  QWidget* widget = window.WidgetOf(control);
  if (!widget) return nullptr;
  if (auto* exact = qobject_cast<W*>(widget)) return exact;
  return widget->findChild<W*>();
}

// Waits for the deferred refresh that the last changes scheduled.
inline bool Refreshed(const FormWindow& window) {
  return QTest::qWaitFor([&window] { return !window.RefreshPending(); });
}

// The format a rich-text box paints the character at Position in: the document's own,
// with what the box's highlighter lays over it.
inline QTextCharFormat PaintedFormat(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  QTextCharFormat format = block.charFormat();
  const int offset = position - block.position();
  for (const QTextLayout::FormatRange& range : block.layout()->formats())
    if (offset >= range.start && offset < range.start + range.length) format.merge(range.format);
  return format;
}

// The application started as a user starts it; its end of the run does not quit the
// test program, so each test can start and drop one of its own.
inline std::unique_ptr<Application> StartedApplication() {
  auto app = std::make_unique<Application>();
  app->Quit = [] {};
  app->Start();
  return app;
}

// Shows a form's window and waits until it is on the screen and refreshed; nullptr when
// it never shows.
inline FormWindow* ShownWindow(Application& app, Form& form) {
  form.Show();
  auto* window = qobject_cast<FormWindow*>(app.Host().WindowOf(form));
  if (!window || !QTest::qWaitForWindowExposed(window) || !Refreshed(*window)) return nullptr;
  return window;
}

// How many times Part stands in Text (a log line's ending, a console's digit).
inline int Occurrences(const std::string& Text, const std::string& Part) {
  int count = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++count;
  return count;
}

// Where the tests leave pictures of the windows for a person to look at.
QString ScreenshotPath(const QString& fileName);

}  // namespace pentavore
