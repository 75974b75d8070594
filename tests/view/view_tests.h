#pragma once
// The view tests are Qt Test objects run one after the other by one main.

#include <QObject>
#include <QString>
#include <QTest>
#include <memory>

#include "shell/view/form_window.h"

namespace pentavore {

std::unique_ptr<QObject> MakeFormWindowTests();
std::unique_ptr<QObject> MakeControlBindingTests();
std::unique_ptr<QObject> MakeQtPlatformTests();
std::unique_ptr<QObject> MakeCpuWindowTests();
std::unique_ptr<QObject> MakeCacheWindowsTests();
std::unique_ptr<QObject> MakeDataMemoryWindowTests();
std::unique_ptr<QObject> MakeMainMemoryWindowTests();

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

// Where the tests leave pictures of the windows for a person to look at.
QString ScreenshotPath(const QString& fileName);

}  // namespace pentavore
